"""Kills, interrupts, failures and a full disk: a cleaned file is its old
bytes or its complete new content, and no child, work folder or temporary
outlives the run that made it (at the latest, the next run removes them)."""
import os
import pathlib
import signal
import subprocess
import time

import pytest

from conftest import BIN, children
from faults import small_disk
from interrupts import interrupt_when

PROGRAM = str(BIN / "denoise")


def start(media, out, work_temp, *extra, env=None):
    return subprocess.Popen([PROGRAM, str(media), "--end", "2", "--out-dir", str(out), "--tag", "k", *extra],
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, start_new_session=True,
                            env={**os.environ, "TMPDIR": str(work_temp), **(env or {})})


def finish(p, timeout=30):
    try:
        return p.communicate(timeout=timeout)
    except subprocess.TimeoutExpired:
        os.killpg(p.pid, signal.SIGKILL)
        raise


def clean_once(media, out, work_temp, *extra):
    p = start(media, out, work_temp, *extra)
    out_text, err = finish(p)
    assert p.returncode == 0, err
    return (out / "Oxtavel_clean_k_0.wav").read_bytes()


def processes_naming(text):
    """Processes whose command line mentions `text` (the test's folders)."""
    found = []
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                if text.encode() in pathlib.Path("/proc", entry, "cmdline").read_bytes():
                    found.append(int(entry))
            except OSError:
                pass
    return found


@pytest.fixture
def two_contents(media, tmp_path, work_temp):
    """The cleaned file at strength 0 (the old one) and at 70 (the new one)."""
    ref = tmp_path / "ref"
    return clean_once(media["two"], ref, work_temp, "--strength", "0"), clean_once(media["two"], ref, work_temp)


# Signals at points spread over a run of about 1.2 s: extraction, deep-filter,
# the measuring passes, the render and after.
KILLS = [(sig, delay) for sig in (signal.SIGKILL, signal.SIGTERM) for delay in (0.1, 0.5, 0.9, 1.3)]


@pytest.mark.parametrize("sig, delay", KILLS, ids=lambda v: str(v))
def test_killed_run_leaves_the_old_or_the_new_file_and_nothing_else(media, tmp_path, work_temp, two_contents,
                                                                    sig, delay):
    old, new = two_contents
    out = tmp_path / "out"
    clean_once(media["two"], out, work_temp, "--strength", "0")
    p = start(media["two"], out, work_temp)
    time.sleep(delay)
    os.kill(p.pid, sig)  # the program alone: its children must follow it
    stdout, stderr = finish(p)
    assert (out / "Oxtavel_clean_k_0.wav").read_bytes() in (old, new)
    if sig == signal.SIGTERM:
        # Interrupted, or finished before the signal came: it says which.
        assert (p.returncode, stdout, stderr) in ((-signal.SIGINT, "", "KeyboardInterrupt\n"), (0, stdout, ""))
        assert not [q for q in work_temp.iterdir() if q.name.startswith("oxdn_")]
    deadline = time.monotonic() + 5
    while processes_naming(str(tmp_path)) and time.monotonic() < deadline:
        time.sleep(0.05)
    assert processes_naming(str(tmp_path)) == []
    # The next run removes what a killed one left.
    assert clean_once(media["two"], out, work_temp) == new
    assert os.listdir(out) == ["Oxtavel_clean_k_0.wav"]
    assert not [q for q in work_temp.iterdir() if q.name.startswith("oxdn_")]


def test_two_runs_at_once_each_leave_a_complete_file(media, tmp_path, work_temp, two_contents):
    out = tmp_path / "out"
    runs = [start(media["two"], out, work_temp, "--strength", s) for s in ("0", "70")]
    assert [(finish(p)[1], p.returncode) for p in runs] == [("", 0), ("", 0)]
    assert (out / "Oxtavel_clean_k_0.wav").read_bytes() in two_contents
    assert os.listdir(out) == ["Oxtavel_clean_k_0.wav"]


def test_failed_second_run_keeps_the_first_runs_file(media, tmp_path, work_temp, two_contents):
    old, _ = two_contents
    out = tmp_path / "out"
    clean_once(media["two"], out, work_temp, "--strength", "0")
    p = start(media["two"], out, work_temp, env={"OX_DEEP_FILTER_FAIL": "no model"})
    _, err = finish(p)
    assert (p.returncode, err) == (1, "RuntimeError: deep-filter failed: no model\n\n")
    assert (out / "Oxtavel_clean_k_0.wav").read_bytes() == old
    assert os.listdir(out) == ["Oxtavel_clean_k_0.wav"]


def test_interrupt_ends_a_hanging_deep_filter_at_once(media, tmp_path, work_temp, df_log):
    # The signal reaches the program alone, not its children.
    p = start(media["two"], tmp_path / "out", work_temp, "--streams", "0,1", env={"OX_DEEP_FILTER_HANG": "1"})
    deadline = time.monotonic() + 30
    while len(df_log()) < 2 and time.monotonic() < deadline:
        time.sleep(0.05)
    os.kill(p.pid, signal.SIGINT)
    begun = time.monotonic()
    assert finish(p, timeout=10) == ("", "KeyboardInterrupt\n")
    assert p.returncode == -signal.SIGINT and time.monotonic() - begun < 5
    assert processes_naming(str(tmp_path)) == []
    assert not [q for q in work_temp.iterdir() if q.name.startswith("oxdn_")]


def test_host_interrupt_ends_a_hanging_deep_filter_at_once(denoise, media, tmp_path, monkeypatch, df_log,
                                                           leaves_nothing):
    # Two streams on two workers, each waiting on its deep-filter.
    monkeypatch.setenv("OX_DEEP_FILTER_HANG", "1")

    interrupter = interrupt_when(lambda: len(df_log()) >= 2, timeout=30)
    begun = time.monotonic()
    with pytest.raises(KeyboardInterrupt):
        denoise.clean(media["two"], 0, 1, 70, tmp_path / "out", "h", [0, 1])
    assert time.monotonic() - begun < 30
    interrupter.join()
    assert children() == []
    # The next call runs as usual.
    monkeypatch.delenv("OX_DEEP_FILTER_HANG")
    assert len(denoise.clean(media["two"], 0, 1, 0, tmp_path / "out", "h", [0])) == 1


def test_media_that_is_no_regular_file_is_refused(denoise, tmp_path, work_temp):
    fifo = tmp_path / "fifo.wav"
    os.mkfifo(fifo)
    with pytest.raises(OSError, match=r"^\[Errno 22\] Not a regular file: ") as e:
        denoise.clean(fifo, 0, 1, 70, tmp_path / "out", "f")
    assert e.value.filename == str(fifo)
    with pytest.raises(IsADirectoryError):
        denoise.clean(tmp_path, 0, 1, 70, tmp_path / "out", "f")
    assert denoise.count_streams(fifo) == 0
    p = start(fifo, tmp_path / "out", work_temp)
    assert finish(p, timeout=30) == ("", f"OSError: [Errno 22] Not a regular file: '{fifo}'\n")
    assert p.returncode == 1


@pytest.fixture
def disk(tmp_path):
    with small_disk(tmp_path / "disk") as folder:
        yield folder


def test_full_disk_keeps_the_earlier_file(media, disk, work_temp, two_contents):
    old, _ = two_contents
    clean_once(media["two"], disk, work_temp, "--strength", "0")
    # Leave less room than a cleaned file needs.
    filler = os.statvfs(disk).f_bavail * os.statvfs(disk).f_frsize - 100_000
    (disk / "filler").write_bytes(b"x" * filler)
    p = start(media["two"], disk, work_temp)
    _, err = finish(p)
    assert (p.returncode, err.splitlines()[-1]) == (1, f"RuntimeError: could not write {disk}/Oxtavel_clean_k_0.wav")
    assert (disk / "Oxtavel_clean_k_0.wav").read_bytes() == old
    assert sorted(os.listdir(disk)) == ["Oxtavel_clean_k_0.wav", "filler"]
