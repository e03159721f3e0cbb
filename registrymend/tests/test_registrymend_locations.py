import os
import pathlib

import pytest

import registrymend
from registrymend_helpers import ID, entry

SEP = os.sep


def native(p):
    return p.replace("/", SEP)


def test_id():
    assert registrymend.ID == ID


def test_paths_defaults_without_the_environment(monkeypatch):
    monkeypatch.delenv("APPDATA", raising=False)
    monkeypatch.delenv("CommonProgramFiles", raising=False)
    common = "C:\\Program Files\\Common Files"
    assert registrymend._paths() == (
        native("Adobe/UXP/PluginsInfo/v1/premierepro.json"),
        os.path.join(common, native("Adobe/UXP/PluginsInfo/v1/premierepro.json")),
        native("Adobe/UXP/Plugins"),
        os.path.join(common, native("Adobe/UXP/Plugins")),
    )


def test_paths_take_truthy_arguments_exactly_and_read_the_environment_each_call(machine, tmp_path):
    folder = str(tmp_path / "roots" / ".." / "plugins")
    assert registrymend._paths("", None, folder, "") == (
        str(machine.user_info), str(machine.system_info), folder, str(machine.system_root))
    given = pathlib.Path("x")
    assert registrymend._paths(user_info=given)[0] is given
    os.environ["APPDATA"] = "elsewhere"
    assert registrymend._paths()[0] == native("elsewhere/Adobe/UXP/PluginsInfo/v1/premierepro.json")


@pytest.mark.parametrize("path, want", [
    ("$localPlugins/External/A", "U/External/A"),
    ("$systemPlugins/External/A", "S/External/A"),
    ("$LOCALPLUGINS/External/A", "$LOCALPLUGINS/External/A"),
    ("x/$localPlugins/A", "x/$localPlugins/A"),
    (None, ""),
    ("", ""),
    (0, ""),
    (5, "5"),
    (2.5, "2.5"),
])
def test_resolve(path, want):
    assert registrymend._resolve(path, "U", "S") == native(want)


def test_resolve_needs_a_string_root_only_where_it_puts_one():
    assert registrymend._resolve("plain/path", 5, None) == native("plain/path")
    with pytest.raises(TypeError):
        registrymend._resolve("$localPlugins/A", 5, "S")
    with pytest.raises(TypeError):
        registrymend._resolve("$systemPlugins/A", "U", None)


def test_valid(tmp_path, monkeypatch):
    root = tmp_path / "root"
    (root / "good").mkdir(parents=True)
    (root / "good" / "manifest.json").write_text("{}")
    (root / "dir" / "manifest.json").mkdir(parents=True)
    (root / "empty").mkdir()
    (root / "linked").mkdir()
    (root / "linked" / "manifest.json").symlink_to(root / "good" / "manifest.json")
    # The working folder holds a manifest: entries without a path still fail.
    monkeypatch.chdir(root / "good")
    (root / "good" / "5").mkdir()
    (root / "good" / "5" / "manifest.json").write_text("{}")
    cases = [
        ({}, False),
        ({"path": None}, False),
        ({"path": ""}, False),
        (entry("$localPlugins/good"), True),
        (entry("$localPlugins/linked"), True),
        (entry("$localPlugins/dir"), False),
        (entry("$localPlugins/empty"), False),
        (entry("$localPlugins/missing"), False),
        (entry(str(root / "good")), True),
        (entry("$systemPlugins/good"), False),
        ({"path": 5}, True),  # relative, against the working folder
        (entry("bad\0name"), False),
    ]
    for e, want in cases:
        assert registrymend._valid(e, str(root), str(tmp_path / "nowhere")) is want, e
