"""put and fix against targets that cannot be written, as an unprivileged user.

Root ignores file permissions, so each case runs in a child dropped to
nobody. Every case waits through put's 20 attempts (about 10 s), so all of
them start at once and each test waits for its own.
"""
import json
import os

import pytest

import rateheal
from conftest import make_proxy
from unprivileged import Nobody, needs_root

pytestmark = needs_root

CALL = """
import json, sys, rateheal
try:
    result = getattr(rateheal, sys.argv[1])(*json.loads(sys.argv[2]))
    print(json.dumps({"result": result}))
except Exception as e:
    print(json.dumps({"error": type(e).__name__, "text": str(e)}))
"""


def folder(root, name, mode):
    path = os.path.join(root, name)
    os.mkdir(path)
    os.chmod(path, mode)
    return path


def file(path, data, mode):
    with open(path, "wb") as f:
        f.write(data)
    os.chmod(path, mode)
    return path


class Case:
    def __init__(self, nobody, root, function, *args):
        self.root = root
        self.child = nobody.start(CALL, function, json.dumps(args))

    def outcome(self):
        return json.loads(Nobody.output(self.child))


@pytest.fixture(scope="module")
def cases():
    started = {}
    with Nobody(rateheal) as nobody:
        try:
            top = nobody.folder
            # Writable folder: a read-only target can still be moved aside.
            d = folder(top, "renamable", 0o777)
            file(os.path.join(d, "src"), b"new", 0o644)
            file(os.path.join(d, "dst"), b"old", 0o444)
            started["put_renamable"] = Case(nobody, d, "put", os.path.join(d, "src"), os.path.join(d, "dst"))

            # Sticky folder of root's: root's target can be neither written nor moved.
            d = folder(top, "locked", 0o1777)
            file(os.path.join(d, "src"), b"new", 0o644)
            file(os.path.join(d, "dst"), b"old", 0o644)
            started["put_locked"] = Case(nobody, d, "put", os.path.join(d, "src"), os.path.join(d, "dst"))

            for name, mode, proxy_mode in [("fix_renamable", 0o777, 0o444), ("fix_locked", 0o1777, 0o644)]:
                d = folder(top, name, mode)
                proxy = make_proxy(os.path.join(d, "clip.mp4"), audio=False)
                os.chmod(proxy, proxy_mode)
                bak = folder(top, name + "_bak", 0o777)
                started[name] = Case(nobody, d, "fix", proxy, 23.976, False, bak)
            yield started
        finally:
            for case in started.values():
                if case.child.poll() is None:
                    case.child.kill()
                    case.child.wait()

def listing(path):
    return sorted(os.listdir(path))


def test_put_moves_a_read_only_target_aside(cases):
    case = cases["put_renamable"]
    assert case.outcome() == {"result": None}
    assert open(os.path.join(case.root, "dst"), "rb").read() == b"new"
    assert listing(case.root) == ["dst", "src"]


def test_put_raises_the_renames_error_when_the_target_cannot_move(cases):
    case = cases["put_locked"]
    outcome = case.outcome()
    assert outcome["error"] == "PermissionError"
    assert open(os.path.join(case.root, "dst"), "rb").read() == b"old"
    assert listing(case.root) == ["dst", "src"]


def test_fix_replaces_a_read_only_proxy(cases):
    case = cases["fix_renamable"]
    backup = os.path.join(case.root + "_bak", "clip.mp4")
    assert case.outcome() == {"result": {"fixed": 1, "backup": backup}}
    assert listing(case.root) == ["clip.mp4"]
    assert os.path.getsize(backup) > 0


def test_fix_keeps_the_backup_when_the_proxy_cannot_be_replaced(cases):
    case = cases["fix_locked"]
    proxy = os.path.join(case.root, "clip.mp4")
    backup = os.path.join(case.root + "_bak", "clip.mp4")
    assert case.outcome()["error"] == "PermissionError"
    assert listing(case.root) == ["clip.mp4"]
    assert open(backup, "rb").read() == open(proxy, "rb").read()
