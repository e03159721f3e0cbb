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


def test_site_is_fixed_at_import(monkeypatch):
    import homepage
    before = homepage.SITE
    monkeypatch.setenv("OXTAV_SITE", "https://later.test")
    assert homepage.SITE == before


def test_module_uses_multi_phase_initialisation():
    import importlib.util
    import homepage
    spec = importlib.util.find_spec("homepage")
    # A multi-phase module can be created twice from its definition; each
    # creation runs the body anew.
    again = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(again)
    assert again is not homepage and again.SITE == homepage.SITE
