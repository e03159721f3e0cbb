"""The registry and its backup under kills, concurrent runs, a full disk and
planted links or FIFOs: each is its old bytes or its complete new content."""
import json
import os
import signal
import subprocess
import sys
import time

import pytest

import caught
import faults
import registrymend
from registrymend_helpers import ID, entry

ZERO = {"orphans": 0, "duplicate": 0, "folders": 0}
OTHERS = 20000  # entries of other plug-ins: a repair of some tens of milliseconds


def registry_in(folder, others=OTHERS):
    """A registry with one orphan entry among others; returns its path and the
    bytes a repair writes."""
    doc = {"plugins": [entry(f"/nowhere/{i}", "com.other.plugin") for i in range(others)]}
    registry = folder / "premierepro.json"
    registry.write_text(json.dumps({"plugins": doc["plugins"] + [entry("/nowhere/gone")]}, indent=1))
    return registry, json.dumps(doc, separators=(",", ":")).encode()


def repair_code(registry):
    nowhere = str(registry.parent / "nowhere")
    return (f"import registrymend; print(registrymend.repair({str(registry)!r}, {nowhere!r}, {nowhere!r}, "
            f"{nowhere!r}, False), flush=True)")


def temporaries(folder):
    return sorted(p.name for p in folder.iterdir() if ".oxtavel-tmp" in p.name)


def start_repair(registry):
    return subprocess.Popen([sys.executable, "-c", repair_code(registry)], stdout=subprocess.PIPE, text=True)


@pytest.fixture(scope="module")
def repair_time(tmp_path_factory):
    registry, _ = registry_in(tmp_path_factory.mktemp("timed"))
    begun = time.monotonic()
    assert start_repair(registry).wait() == 0
    return time.monotonic() - begun


@pytest.mark.parametrize("when", [0.5, 0.7, 0.8, 0.9, 0.95, 1.0])
def test_a_killed_repair_leaves_registry_and_backup_whole(tmp_path, repair_time, when):
    registry, new = registry_in(tmp_path)
    old = registry.read_bytes()
    backup = tmp_path / "premierepro.json.oxtavel-backup"
    backup.write_bytes(b"earlier backup")
    child = start_repair(registry)
    time.sleep(when * repair_time)
    child.kill()
    child.wait()
    assert registry.read_bytes() in (old, new)
    assert backup.read_bytes() in (b"earlier backup", old)
    if registry.read_bytes() == new:
        assert backup.read_bytes() == old
    assert len(temporaries(tmp_path)) <= 1
    # The next run removes what the killed one left and leaves none of its own.
    registry.write_bytes(old)
    assert start_repair(registry).communicate()[0].strip() == str({"orphans": 1, "duplicate": 0, "folders": 0})
    assert registry.read_bytes() == new and backup.read_bytes() == old and temporaries(tmp_path) == []


def test_the_next_repair_removes_a_killed_ones_temporaries_and_keeps_a_live_ones(tmp_path):
    registry, new = registry_in(tmp_path)
    repair = [sys.executable, "-c", repair_code(registry)]
    # Each is caught before its registry is replaced.
    live, kept = caught.at_temporary(repair, tmp_path, ".oxtavel-tmp", signal.SIGSTOP)
    try:
        caught.at_temporary(repair, tmp_path, ".oxtavel-tmp", signal.SIGKILL)
        assert len(temporaries(tmp_path)) == 2
        assert start_repair(registry).communicate()[0].strip() == str({"orphans": 1, "duplicate": 0, "folders": 0})
        assert temporaries(tmp_path) == [kept.name]
    finally:
        live.send_signal(signal.SIGCONT)
    assert live.wait() == 0
    assert registry.read_bytes() == new and temporaries(tmp_path) == []


def test_two_repairs_at_once_both_report_what_they_wrote(tmp_path):
    registry, new = registry_in(tmp_path)
    old = registry.read_bytes()
    for _ in range(3):
        registry.write_bytes(old)
        runs = [start_repair(registry) for _ in range(2)]
        outs = [r.communicate()[0].strip() for r in runs]
        assert registry.read_bytes() == new
        # The backup is the registry file as a run found it when it copied it.
        assert (tmp_path / "premierepro.json.oxtavel-backup").read_bytes() in (old, new)
        # Each run that found the orphan wrote a complete registry of its own.
        assert set(outs) <= {str({"orphans": 1, "duplicate": 0, "folders": 0}), str(ZERO)}
        assert temporaries(tmp_path) == []


@pytest.mark.parametrize("spare_pages, backup_written", [
    (0, False),  # the backup cannot be written
    (3, True),   # the backup is, the new registry then cannot be
])
def test_a_full_disk_keeps_registry_and_earlier_backup(tmp_path, spare_pages, backup_written):
    with faults.small_disk(tmp_path / "disk") as disk:
        registry, _ = registry_in(disk, others=150)
        old = registry.read_bytes()
        assert 2 * faults.PAGE < len(old) <= 3 * faults.PAGE  # the backup's three pages
        backup = disk / "premierepro.json.oxtavel-backup"
        backup.write_bytes(b"earlier backup")
        faults.fill(disk, spare_pages)
        nowhere = str(disk / "nowhere")
        assert registrymend.repair(str(registry), nowhere, nowhere, nowhere, False) == ZERO
        assert registry.read_bytes() == old
        assert backup.read_bytes() == (old if backup_written else b"earlier backup")
        assert temporaries(disk) == []


def test_planted_links_are_replaced_or_left_never_written_through(tmp_path):
    registry, new = registry_in(tmp_path, others=2)
    old = registry.read_bytes()
    victims = {name: tmp_path / f"victim-{name}" for name in ("backup", "tmp")}
    for name, victim in victims.items():
        victim.write_bytes(b"precious")
        (tmp_path / f"premierepro.json.oxtavel-{name}").symlink_to(victim)
    nowhere = str(tmp_path / "nowhere")
    assert registrymend.repair(str(registry), nowhere, nowhere, nowhere, False)["orphans"] == 1
    assert all(v.read_bytes() == b"precious" for v in victims.values())
    assert registry.read_bytes() == new
    backup = tmp_path / "premierepro.json.oxtavel-backup"
    assert not backup.is_symlink() and backup.read_bytes() == old
    assert (tmp_path / "premierepro.json.oxtavel-tmp").is_symlink()  # not the run's own: left


@pytest.mark.parametrize("fifo_at", ["premierepro.json", "premierepro.json.oxtavel-tmp"])
def test_a_fifo_never_stalls_a_repair(tmp_path, fifo_at):
    registry, new = registry_in(tmp_path, others=2)
    if fifo_at == registry.name:
        registry.unlink()
    faults.fifo(tmp_path / fifo_at)
    out = subprocess.run([sys.executable, "-c", repair_code(registry)], capture_output=True, text=True, timeout=30)
    if fifo_at == registry.name:  # a registry that is no regular file cannot be read
        assert out.stdout.strip() == str(ZERO)
        assert sorted(os.listdir(tmp_path)) == ["premierepro.json"]
    else:
        assert json.loads(out.stdout.replace("'", '"'))["orphans"] == 1 and registry.read_bytes() == new
