"""The modules on the platform layer load the library that lies beside them:
so all modules of a process share one desktop, and a moved install still
works."""
import importlib
import os

import pytest


@pytest.mark.parametrize("name", ["hostcontrol", "effectswitch", "registrymend"])
def test_each_module_loads_the_library_beside_it(name):
    module = importlib.import_module(name)
    with open("/proc/self/maps") as maps:
        loaded = {line.split()[-1] for line in maps if line.rstrip().endswith("/libox_platform.so")}
    beside = os.path.join(os.path.dirname(os.path.realpath(module.__file__)), "libox_platform.so")
    assert loaded == {beside}
