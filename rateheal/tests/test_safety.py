"""The proxy and its backup under kills, concurrent runs, full disks and
files that are not what they seem."""
import contextlib
import os
import random
import re
import shutil
import signal
import socket
import subprocess
import threading
import time

import pytest

import faults
import rateheal
from conftest import FFMPEG, PROGRAM, make_proxy, running, script

TEMPORARY = re.compile(r"\.(fix\.mp4|part)-\d+@.+-[A-Za-z0-9]{6}$")


@pytest.fixture(scope="module")
def media(tmp_path_factory):
    """A proxy of some megabytes, so that its copies take a moment, and the
    content that a repair to 23.976 gives it."""
    top = tmp_path_factory.mktemp("media")
    source = str(top / "clip.mp4")
    subprocess.run([FFMPEG, "-v", "error", "-f", "lavfi", "-i", "testsrc=size=320x240:rate=25:duration=2",
                    "-vf", "noise=alls=100:allf=t", "-c:v", "mpeg4", "-q:v", "2", source], check=True)
    repaired = str(top / "repaired.mp4")
    shutil.copy(source, repaired)
    started = time.monotonic()
    subprocess.run([PROGRAM, "fix", repaired, "23.976", "--bak", str(top / "bak")], check=True, capture_output=True)
    seconds = time.monotonic() - started
    return {"old": open(source, "rb").read(), "new": open(repaired, "rb").read(), "seconds": seconds}


def place(folder, data, name="clip.mp4"):
    folder.mkdir(parents=True, exist_ok=True)
    path = folder / name
    path.write_bytes(data)
    return str(path)


def content(path):
    return open(path, "rb").read() if os.path.exists(path) else None


def children_of_folder(folder, within=5.0):
    """Processes other than zombies whose command line names `folder`, once
    `within` seconds have given the dying ones their end."""
    deadline = time.monotonic() + within
    while True:
        found = []
        for pid in filter(str.isdigit, os.listdir("/proc")):
            try:
                cmdline = open(f"/proc/{pid}/cmdline", "rb").read().decode(errors="replace")
            except OSError:
                continue
            if str(folder) in cmdline and running(int(pid), within=0):
                found.append(cmdline)
        if not found or time.monotonic() > deadline:
            return found
        time.sleep(0.05)


def kill_when(child, folder, pattern, delay):
    """SIGKILLs `child` once a name matching `pattern` shows in `folder`, or
    after `delay` seconds."""
    deadline = time.monotonic() + delay
    while child.poll() is None and time.monotonic() < deadline:
        if pattern and folder.exists() and any(re.search(pattern, n) for n in os.listdir(folder)):
            break
    child.kill()
    child.wait()


def leftovers(*folders):
    return [n for f in folders if f.exists() for n in os.listdir(f) if TEMPORARY.search(n)]


# verb, folder to watch ("p" the proxy's, "b" the backup's), name that shows
# the kill point, or None for a random moment.
KILL_POINTS = [
    ("fix", "p", r"\.fix\.mp4-", "ffmpeg writing"),
    ("fix", "b", r"\.part-", "backup copy"),
    ("fix", "p", r"\.part-", "final copy"),
    ("fix", None, None, "random"),
    ("fix", None, None, "random"),
    ("fix", None, None, "random"),
    ("restore", "p", r"\.part-", "copy back"),
    ("restore", None, None, "random"),
]


@pytest.mark.parametrize("verb, watched, pattern, point", KILL_POINTS)
def test_a_killed_run_leaves_each_file_whole_and_the_next_run_clears_up(tmp_path, media, verb, watched, pattern,
                                                                       point):
    proxies, backups = tmp_path / "p", tmp_path / "b"
    if verb == "fix":
        proxy, bak = place(proxies, media["old"]), str(backups / "clip.mp4")
        args = ["fix", proxy, "23.976", "--bak", str(backups)]
        proxy_may_be, bak_may_be = (media["old"], media["new"]), (None, media["old"])
    else:
        proxy, bak = place(proxies, media["new"]), place(backups, media["old"])
        args = ["restore", proxy, bak]
        proxy_may_be, bak_may_be = (media["new"], media["old"]), (media["old"], None)
    folders = {"p": proxies, "b": backups}
    child = subprocess.Popen([PROGRAM, *args], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    delay = media["seconds"] * (random.random() if pattern is None else 2)
    kill_when(child, folders.get(watched), pattern, delay)

    assert content(proxy) in proxy_may_be
    assert content(bak) in bak_may_be
    if verb == "fix" and content(proxy) == media["new"]:
        assert content(bak) == media["old"]  # the backup comes first
    if verb == "restore" and content(bak) is None:
        assert content(proxy) == media["old"]  # the backup goes last
    assert children_of_folder(tmp_path) == []

    # The next run removes what the killed one left, before anything else.
    again = subprocess.run([PROGRAM, *args], capture_output=True, text=True)
    assert again.returncode == 0 or again.stderr == "backup missing\n", again.stderr
    assert leftovers(proxies, backups) == []
    assert content(proxy) in proxy_may_be


def test_two_runs_at_once_never_tear_the_proxy_nor_claim_a_false_backup(tmp_path, media):
    for _ in range(3):
        proxies, backups = tmp_path / "p", tmp_path / "b"
        shutil.rmtree(tmp_path)
        proxy = place(proxies, media["old"])
        runs = [subprocess.Popen([PROGRAM, "fix", proxy, "23.976", "--bak", str(backups)],
                                 stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True) for _ in range(2)]
        outcomes = [(r.wait(), *r.communicate()) for r in runs]
        for status, out, err in outcomes:
            assert (status, out) in [(0, '{"fixed": 0}\n'), (0, f'{{"fixed": 1, "backup": "{backups}/clip.mp4"}}\n'),
                                     (1, "")], err
            if status:
                assert err.endswith("proxy changed during the repair\n")
        assert any(out.startswith('{"fixed": 1') for _, out, _ in outcomes)
        assert content(proxy) == media["new"]
        assert content(str(backups / "clip.mp4")) == media["old"]
        assert leftovers(proxies, backups) == []


# How the file renamed over the proxy while ffmpeg runs differs from it: in
# its bytes (its time the same) or in its time (its bytes the same); and the
# backup that an earlier repair left, if any.
@pytest.mark.parametrize("differs, earlier", [("bytes", None), ("time", b"earlier backup")])
def test_a_proxy_replaced_during_the_repair_is_left_to_its_replacement(tmp_path, tools, monkeypatch, differs,
                                                                       earlier):
    script(tools / "ffmpeg.exe", f'sleep 0.5; exec {FFMPEG} "$@"\n')  # the first progress line comes first
    proxies, backups = tmp_path / "p", tmp_path / "b"
    proxies.mkdir()
    proxy = make_proxy(proxies / "clip.mp4", audio=False)
    other = tmp_path / "other.mp4"
    if differs == "bytes":
        make_proxy(other, audio=False, seconds=1)
    else:
        shutil.copy(proxy, other)
    proxy_time = os.stat(proxy).st_mtime_ns
    os.utime(other, ns=(proxy_time, proxy_time + (10**9 if differs == "time" else 0)))
    replacement = (other.read_bytes(), os.stat(other).st_mtime_ns)
    bak = place(backups, earlier) if earlier else str(backups / "clip.mp4")

    class Replacing:
        """Standard error whose first progress line, written once the repair
        has looked at the proxy, has another run replace it."""

        def write(self, text):
            if other.exists():
                os.replace(other, proxy)

        def flush(self):
            pass

    monkeypatch.setattr("sys.stderr", Replacing())
    with pytest.raises(RuntimeError, match="^proxy changed during the repair$"):
        rateheal.fix(proxy, 23.976, False, str(backups))
    assert (content(proxy), os.stat(proxy).st_mtime_ns) == replacement
    assert content(bak) == earlier
    assert sorted(os.listdir(proxies)) == ["clip.mp4"]
    assert sorted(os.listdir(backups)) == (["clip.mp4"] if earlier else [])


@pytest.fixture
def small_disk(tmp_path):
    """Mounts a folder on a tmpfs of the size asked for, for the test."""
    with contextlib.ExitStack() as mounted:
        yield lambda name, size: mounted.enter_context(faults.small_disk(tmp_path / name, size))


def pages(n):
    return (n + faults.PAGE - 1) // faults.PAGE * faults.PAGE


def test_a_full_disk_during_the_backup_keeps_the_earlier_backup(tmp_path, media, small_disk):
    backups = small_disk("b", pages(len(media["old"])) + pages(len(media["old"]) // 2))
    earlier = bytes(reversed(media["old"]))
    bak = place(backups, earlier)
    proxy = place(tmp_path / "p", media["old"])
    with pytest.raises(OSError) as info:
        rateheal.fix(proxy, 23.976, False, str(backups))
    assert info.value.errno == 28
    assert content(bak) == earlier
    assert content(proxy) == media["old"]
    assert sorted(os.listdir(backups)) == ["clip.mp4"] and sorted(os.listdir(tmp_path / "p")) == ["clip.mp4"]


def test_a_full_disk_during_the_final_copy_keeps_the_proxy(tmp_path, media, small_disk):
    # Room for the proxy and ffmpeg's output, not for the copy that would replace it.
    proxies = small_disk("p", pages(len(media["old"])) + pages(len(media["new"])) + pages(len(media["new"]) // 2))
    proxy = place(proxies, media["old"])
    with pytest.raises(OSError) as info:
        rateheal.fix(proxy, 23.976, False, str(tmp_path / "b"))
    assert info.value.errno == 28
    assert content(proxy) == media["old"]
    assert content(str(tmp_path / "b" / "clip.mp4")) == media["old"]
    assert sorted(os.listdir(proxies)) == ["clip.mp4"]


def test_a_full_disk_during_the_restore_keeps_the_proxy_and_the_backup(tmp_path, media, small_disk):
    # Room for the proxy, not for the copy of the backup that would replace it.
    proxies = small_disk("p", pages(len(media["new"])) + pages(len(media["old"]) // 2))
    proxy = place(proxies, media["new"])
    bak = place(tmp_path / "b", media["old"])
    with pytest.raises(OSError) as info:
        rateheal.restore(proxy, bak)
    assert info.value.errno == 28
    assert content(proxy) == media["new"]
    assert content(bak) == media["old"]
    assert sorted(os.listdir(proxies)) == ["clip.mp4"] and sorted(os.listdir(tmp_path / "b")) == ["clip.mp4"]


def test_a_medium_that_is_no_regular_file_is_refused_at_once(tmp_path):
    fifo = str(tmp_path / "clip.mp4")
    os.mkfifo(fifo)
    done = subprocess.run([PROGRAM, "probe", fifo], capture_output=True, text=True, timeout=30)
    assert (done.returncode, done.stderr) == (1, f"[Errno 22] Not a regular file: '{fifo}'\n")
    for call in (lambda: rateheal.probe(fifo), lambda: rateheal.fix(fifo, 23.976, False),
                 lambda: rateheal.restore(str(tmp_path / "proxy"), fifo)):
        with pytest.raises(OSError) as info:
            call()
        assert info.value.errno == 22
    with pytest.raises(IsADirectoryError):
        rateheal.probe(str(tmp_path))
    assert sorted(os.listdir(tmp_path)) == ["clip.mp4"]


def test_a_read_only_proxy_stays_read_only_and_a_planted_link_is_not_followed(tmp_path, media):
    proxy = place(tmp_path / "p", media["old"])
    os.chmod(proxy, 0o444)
    aim = tmp_path / "elsewhere.mp4"
    os.symlink(aim, proxy + ".fix.mp4")  # where earlier versions wrote ffmpeg's output
    backup = rateheal.fix(proxy, 23.976, False)["backup"]
    assert content(proxy) == media["new"] and os.stat(proxy).st_mode & 0o777 == 0o444
    assert not aim.exists() and os.path.islink(proxy + ".fix.mp4")
    assert rateheal.restore(proxy, backup) == {"restored": 1}
    assert content(proxy) == media["old"] and os.stat(proxy).st_mode & 0o777 == 0o444


def test_only_leftovers_of_ended_runs_of_this_machine_are_removed(tmp_path, media):
    ended = subprocess.Popen(["true"])
    ended.wait()
    host = socket.gethostname()
    proxy = place(tmp_path / "p", media["old"])
    names = {f"clip.mp4.fix.mp4-{ended.pid}@{host}-aB3dE9": False,
             f"clip.mp4.part-{ended.pid}@{host}-Zz09az": False,
             f"clip.mp4.part-{os.getpid()}@{host}-aaaaaa": True,       # a live run
             f"clip.mp4.part-{ended.pid}@other-{host}-aaaaaa": True,   # another machine's
             f"other.mp4.part-{ended.pid}@{host}-aaaaaa": True,        # another target's
             f"clip.mp4.part-{ended.pid}@{host}-aaa": True}            # not a temporary name
    for name in names:
        (tmp_path / "p" / name).write_bytes(b"x")
    assert rateheal.fix(proxy, 25, False) == {"fixed": 0}
    assert sorted(os.listdir(tmp_path / "p")) == sorted(["clip.mp4"] + [n for n, kept in names.items() if kept])


def test_an_interrupt_ends_a_blocked_child_at_once_inside_the_host(tmp_path):
    timer = threading.Timer(0.5, os.kill, (os.getpid(), signal.SIGINT))
    started = time.monotonic()
    timer.start()
    with pytest.raises(KeyboardInterrupt):
        rateheal.run(["sleep", "60"])
    assert time.monotonic() - started < 10
    assert rateheal.run(["echo", "again"]) == "again\n"
