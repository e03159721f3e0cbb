import os
import subprocess
import sys

import pytest


def site_with(env_value):
    env = {k: v for k, v in os.environ.items() if k != "OXTAV_SITE"}
    if env_value is not None:
        env["OXTAV_SITE"] = env_value
    out = subprocess.run([sys.executable, "-c", "import homepage; print(repr(homepage.SITE))"],
                         env=env, capture_output=True, text=True, check=True)
    return eval(out.stdout)


@pytest.mark.parametrize("value, site", [
    (None, "https://oxtavel.com"),
    ("", "https://oxtavel.com"),
    (" ", " "),
    ("https://example.test/", "https://example.test/"),
    ("not an address", "not an address"),
])
def test_site_comes_from_the_environment_unchanged(value, site):
    assert site_with(value) == site


NEW_INSTANCE = """
import importlib.util, os, homepage
os.environ["OXTAV_SITE"] = "https://later.test"
module_spec = importlib.util.find_spec("homepage")
again = importlib.util.module_from_spec(module_spec)
module_spec.loader.exec_module(again)
print(repr((homepage.SITE, again.SITE, again is homepage)))
"""


def test_site_is_fixed_when_the_module_body_runs():
    # A multi-phase module can be created twice from its definition: the
    # first keeps the value read at import, the second reads the environment
    # as it is by then.
    env = dict(os.environ, OXTAV_SITE="https://first.test")
    out = subprocess.run([sys.executable, "-c", NEW_INSTANCE], env=env, capture_output=True, text=True, check=True)
    assert eval(out.stdout) == ("https://first.test", "https://later.test", False)
