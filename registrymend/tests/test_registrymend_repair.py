import json
import os
import textwrap

import pytest

import registrymend
from registrymend_helpers import ID, entry
from unprivileged import needs_root

ZERO = {"orphans": 0, "duplicate": 0, "folders": 0}


def compact(doc):
    return json.dumps(doc, separators=(",", ":")).encode()


def user_copies(m):
    """Per-user External folder: a copy, a name without "_", a plain file
    named like a copy and another plug-in."""
    m.copy(m.user_root, ID + "_1.0.0")
    m.copy(m.user_root, ID)
    (m.user_root / "External" / (ID + "_file")).write_text("")
    m.copy(m.user_root, "com.other.plugin_1")
    return {ID, ID + "_file", "com.other.plugin_1"}


def listed(m):
    return set(os.listdir(m.user_root / "External"))


def test_orphans_are_dropped_and_the_old_registry_backed_up(machine, tasklist):
    good = machine.copy(machine.user_root, ID + "_2")
    other = entry("$localPlugins/External/nowhere", "com.other.plugin")
    doc = {"version": 3, "plugins": [entry("$localPlugins/External/gone"), entry(good), other]}
    old = machine.write(machine.user_info, doc)
    os.utime(machine.user_info, ns=(1_600_000_000_123_456_789, 1_500_000_000_987_654_321))

    assert registrymend.repair() == {"orphans": 1, "duplicate": 0, "folders": 0}

    assert machine.user_info.read_bytes() == compact({"version": 3, "plugins": [entry(good), other]})
    backup = machine.user_info.with_name("premierepro.json.oxtavel-backup")
    assert backup.read_bytes() == old
    assert backup.stat().st_mtime_ns == 1_500_000_000_987_654_321
    assert machine.side_files() == ["premierepro.json.oxtavel-backup"]
    assert tasklist.args() is not None  # the editor was probed


def test_a_valid_system_entry_makes_user_entries_and_copies_redundant(machine, tasklist):
    kept_names = user_copies(machine)
    good = machine.copy(machine.user_root, ID + "_1.0.0")
    other = entry("$localPlugins/External/com.other.plugin_1", "com.other.plugin")
    machine.write(machine.user_info, {"plugins": [entry("$localPlugins/External/gone"), entry(good), other]})
    machine.write(machine.system_info, {"plugins": [entry(machine.copy(machine.system_root, ID + "_1.0.0"))]})

    assert registrymend.repair() == {"orphans": 1, "duplicate": 1, "folders": 2}
    assert json.loads(machine.user_info.read_bytes()) == {"plugins": [other]}
    assert listed(machine) == kept_names

    # Nothing left to drop; the plain file is still listed and counted again.
    before = machine.user_info.read_bytes()
    assert registrymend.repair() == {"orphans": 0, "duplicate": 0, "folders": 1}
    assert machine.user_info.read_bytes() == before


def test_nothing_to_drop_leaves_the_registry_alone(machine, tasklist):
    user_copies(machine)
    good = machine.copy(machine.user_root, ID + "_1.0.0")
    old = machine.write(machine.user_info, {"plugins": [entry(good)]})

    assert registrymend.repair() == ZERO
    assert machine.user_info.read_bytes() == old
    assert machine.side_files() == []

    # With a valid system entry the only user entry goes, and the copies with it.
    machine.write(machine.user_info, {"plugins": [entry(good, "com.drasmel.OXTAVEL")]})
    old = machine.user_info.read_bytes()
    mtime = machine.user_info.stat().st_mtime_ns
    machine.write(machine.system_info, {"plugins": [entry(machine.copy(machine.system_root, ID + "_1"))]})
    assert registrymend.repair() == {"orphans": 0, "duplicate": 0, "folders": 2}
    assert machine.user_info.read_bytes() == old
    assert machine.user_info.stat().st_mtime_ns == mtime
    assert machine.side_files() == []


@pytest.mark.parametrize("system_plugins, duplicate, folders", [
    (lambda m: [5, "x", None, entry(m.copy(m.system_root, ID + "_1"))], 1, 2),
    (lambda m: [{"pluginId": ID}, entry(m.copy(m.system_root, ID + "_1", manifest=False))], 0, 0),
    (lambda m: [entry(m.copy(m.system_root, ID + "_1"), "com.drasmel.Oxtavel")], 0, 0),
    (lambda m: [entry("$systemPlugins/External/" + ID + "_user")], 0, 0),
    # "$localPlugins" in the system registry stands for the per-user root; the
    # copy it names is the system copy and stays.
    (lambda m: [entry("$localPlugins/External/" + ID + "_user")], 1, 1),
    (lambda m: [entry(m.copy(m.user_root, ID + "_user/inner"))], 1, 1),
])
def test_which_system_entries_count(machine, tasklist, system_plugins, duplicate, folders):
    good = machine.copy(machine.user_root, ID + "_user")
    machine.copy(machine.user_root, ID + "_old")
    machine.write(machine.user_info, {"plugins": [entry(good)]})
    machine.write(machine.system_info, {"plugins": system_plugins(machine)})
    assert registrymend.repair() == {"orphans": 0, "duplicate": duplicate, "folders": folders}
    assert (machine.user_root / "External" / (ID + "_user") / "manifest.json").exists() is (folders != 2)


def test_the_rewrite_is_the_hosts_compact_form(machine, tasklist):
    text = ('\ufeff{\n  "name": "caf\u00e9 \U0001F600 a/b \\"q\\" \\u0001",\n  "n": 1,\n'
            '  "plugins": [\n    {"pluginId": "%s", "path": "$localPlugins/External/gone"},\n'
            '    7, "s", null, [], {"pluginId": 1},\n'
            '    {"path": 5, "pluginId": "%s"}\n  ],\n'
            '  "big": 123456789012345678901234567890, "f": [1.0, 1e-05, 1E+16, 0.1, -0.0, 2.5e300],\n'
            '  "n": {"z": true, "a": false}\n}\n') % (ID, ID)
    machine.write(machine.user_info, text)

    assert registrymend.repair()["orphans"] == 2

    doc = json.loads(text.lstrip("\ufeff"))
    doc["plugins"] = [7, "s", None, [], {"pluginId": 1}]
    data = machine.user_info.read_bytes()
    assert data == compact(doc)
    assert data.startswith(b'{"name":"caf\\u00e9 \\ud83d\\ude00 a/b \\"q\\" \\u0001","n":{"z":true')
    assert b"\n" not in data


def test_numbers_a_float_cannot_hold_keep_their_text(machine, tasklist):
    numbers = "[1e400,-1E+400,1e-400,-1e-400,2.5e-330,1.5,1e-320,123456789012345678901234567890]"
    machine.write(machine.user_info, '{"plugins": [{"pluginId": "%s", "path": "gone"}, {"n": %s}], "max": 1e999}'
                  % (ID, numbers))
    assert registrymend._read(str(machine.user_info))["max"] == float("inf")

    assert registrymend.repair()["orphans"] == 1
    assert machine.user_info.read_text() == '{"plugins":[{"n":%s}],"max":1e999}' % numbers


@pytest.mark.parametrize("content", [
    None,
    b'{"plugins": [], "deep": ' + b"[" * 20000 + b"]" * 20000 + b"}",
    b"\xff\xfe{}",
    b'{"plugins": [',
    b'[{"pluginId": "com.drasmel.oxtavel"}]',
    b'{"plugins": {"0": {"pluginId": "com.drasmel.oxtavel"}}}',
    "folder",
])
def test_an_unreadable_registry_changes_nothing(machine, tasklist, content):
    kept = user_copies(machine) | {ID + "_1.0.0"}
    machine.write(machine.system_info, {"plugins": [entry(machine.copy(machine.system_root, ID + "_1"))]})
    if content == "folder":
        machine.user_info.mkdir(parents=True)
    elif content is not None:
        machine.write(machine.user_info, content)

    assert registrymend.repair() == ZERO
    assert listed(machine) == kept
    if isinstance(content, bytes):
        assert machine.user_info.read_bytes() == content
        assert machine.side_files() == []


def test_a_running_editor_stops_the_repair_unless_told_otherwise(machine, tasklist):
    tasklist.shows("Adobe Premiere Pro.exe     4242 Console   1   812,000 K\r\n")
    old = machine.write(machine.user_info, {"plugins": [entry("$localPlugins/External/gone")]})

    assert registrymend.repair() == ZERO
    assert machine.user_info.read_bytes() == old and machine.side_files() == []

    tasklist.args_file.unlink()
    assert registrymend.repair(skip_if_running=False) == {"orphans": 1, "duplicate": 0, "folders": 0}
    assert tasklist.args() is None


def test_arguments_override_the_environment(machine, tmp_path, tasklist):
    os.environ["APPDATA"] = str(tmp_path / "unused")
    root = tmp_path / "plugins"
    (root / "External" / (ID + "_1")).mkdir(parents=True)
    (root / "External" / (ID + "_1") / "manifest.json").write_text("{}")
    reg = tmp_path / "user.json"
    reg.write_text(json.dumps({"plugins": [entry("$localPlugins/External/" + ID + "_1")]}))
    sysreg = tmp_path / "system.json"
    sysreg.write_text(json.dumps({"plugins": [entry("$systemPlugins/External/" + ID + "_1")]}))

    # One root for both: the per-user copy is the system copy and stays.
    assert registrymend.repair(str(reg), str(sysreg), str(root), str(root)) == {
        "orphans": 0, "duplicate": 1, "folders": 0}
    assert json.loads(reg.read_text()) == {"plugins": []}
    assert (root / "External" / (ID + "_1") / "manifest.json").exists()
    with pytest.raises(TypeError):
        registrymend.repair(user_root=5)


@pytest.mark.parametrize("folder_mode, side_files", [
    # Files may be added, but another user's registry may not be replaced.
    (0o1777, ["premierepro.json.oxtavel-backup", "premierepro.json.oxtavel-tmp"]),
    # Nothing may be added: the backup already fails.
    (0o755, []),
])
@needs_root
def test_a_registry_the_user_may_not_replace(nobody, folder_mode, side_files):
    folder = os.path.join(nobody.folder, "v1")
    os.mkdir(folder)
    registry = os.path.join(folder, "premierepro.json")
    old = json.dumps({"plugins": [entry("$localPlugins/External/gone")]}).encode()
    with open(registry, "wb") as f:
        f.write(old)
    os.chmod(registry, 0o444)
    os.chmod(folder, folder_mode)
    nowhere = os.path.join(nobody.folder, "nowhere")

    out = nobody.run(
        f"import registrymend; print(registrymend.repair({registry!r}, {nowhere!r}, {nowhere!r}, {nowhere!r}, False))")

    assert out.strip() == str(ZERO)
    with open(registry, "rb") as f:
        assert f.read() == old
    assert sorted(n for n in os.listdir(folder) if n != "premierepro.json") == side_files
    if side_files:
        with open(registry + ".oxtavel-backup", "rb") as f:
            assert f.read() == old


@needs_root
def test_a_read_only_backup_does_not_block_the_next_repair(nobody):
    folder = os.path.join(nobody.folder, "v1")
    os.mkdir(folder)
    os.chown(folder, nobody.user.pw_uid, nobody.user.pw_gid)
    code = textwrap.dedent(f"""
        import json, os, registrymend
        reg, nowhere = {os.path.join(folder, "premierepro.json")!r}, {os.path.join(nobody.folder, "nowhere")!r}
        def repair_of(path):
            with open(reg, "w") as f:
                json.dump({{"plugins": [{{"pluginId": registrymend.ID, "path": path}}]}}, f)
            os.chmod(reg, 0o444)
            return registrymend.repair(reg, nowhere, nowhere, nowhere, False)["orphans"]
        print(repair_of("gone"), repair_of("gone again"))
        with open(reg + ".oxtavel-backup") as f:
            print(json.load(f)["plugins"][0]["path"])
        """)
    assert nobody.run(code).split("\n") == ["1 1", "gone again", ""]
