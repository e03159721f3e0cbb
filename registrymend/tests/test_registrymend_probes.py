import time

import pytest

import registrymend
from registrymend_helpers import ID
from unprivileged import needs_root


@pytest.mark.parametrize("make, want", [
    ([], False),
    ([("d", ID)], False),                                # no "_"
    ([("f", ID + "_1.0")], False),                       # a file
    ([("d", ID + "_1.0")], False),                       # no manifest
    ([("d", ID.upper() + "_1.0"), ("m", ID.upper() + "_1.0")], False),
    ([("d", "other"), ("m", "other"), ("d", ID + "_2"), ("d", ID + "_1"), ("m", ID + "_1")], True),
    ([("d", ID + "_"), ("m", ID + "_")], True),
])
def test_system_copy_exists(tmp_path, make, want):
    external = tmp_path / "External"
    external.mkdir()
    for kind, name in make:
        if kind == "d":
            (external / name).mkdir()
        elif kind == "f":
            (external / name).write_text("")
        else:
            (external / name / "manifest.json").write_text("{}")
    assert registrymend.system_copy_exists(str(tmp_path)) is want


def test_system_copy_exists_without_an_external_folder(tmp_path, machine):
    assert registrymend.system_copy_exists(str(tmp_path / "missing")) is False
    (tmp_path / "External").write_text("")
    assert registrymend.system_copy_exists(str(tmp_path)) is False
    # No argument: the default root under CommonProgramFiles.
    (machine.system_root / "External" / (ID + "_1")).mkdir(parents=True)
    assert registrymend.system_copy_exists() is False
    (machine.system_root / "External" / (ID + "_1") / "manifest.json").write_text("{}")
    assert registrymend.system_copy_exists() is True


@needs_root
def test_is_admin_is_whether_the_user_is_root(nobody):
    assert registrymend.is_admin() is True
    assert nobody.run("import registrymend; print(registrymend.is_admin())").strip() == "False"


@pytest.mark.parametrize("output, want", [
    ("Adobe Premiere Pro.exe             4242 Console    1    812,000 K\r\n", True),
    ("INFO: No tasks are running which match the specified criteria.\r\n", False),
    ("adobe premiere pro.exe             4242 Console    1    812,000 K\r\n", False),
    ("", False),
])
def test_premiere_running_reads_tasklist(tasklist, output, want):
    tasklist.shows(output)
    assert registrymend.premiere_running() is want
    assert tasklist.args() == ["/FI", "IMAGENAME eq Adobe Premiere Pro.exe", "/NH"]


def test_premiere_running_is_false_without_tasklist(monkeypatch, tmp_path):
    monkeypatch.setenv("PATH", str(tmp_path))
    assert registrymend.premiere_running() is False


def test_a_hanging_tasklist_is_ended_after_ten_seconds(tasklist):
    tasklist.shows("Adobe Premiere Pro.exe")
    tasklist.hangs(60)
    start = time.monotonic()
    assert registrymend.premiere_running() is False
    assert time.monotonic() - start < 30
