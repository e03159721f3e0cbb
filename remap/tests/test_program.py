import gzip
import json
import os
import re
import signal
import subprocess
import time

import pytest

import caught
import faults
import remap
from sample_project import CLIP, FRAME, write_project

PROGRAM = os.path.join(os.environ.get("OX_BIN_DIR", "build/bin"), "remap")
RAMP = [[0, 0], [1, 0.25], [3, 1]]


def run(*args):
    return subprocess.run([PROGRAM, *map(str, args)], capture_output=True, text=True)


@pytest.fixture
def request_file(tmp_path):
    src = tmp_path / "saved.prproj"
    write_project(src, clips=3)

    def make(content=None, **changes):
        body = {"src": str(src), "dst": str(tmp_path / "copy.prproj"), "start": CLIP, "end": 2 * CLIP,
                "pts": RAMP, "frameTicks": FRAME, "seq": "seq-main"}
        body.update(changes)
        body = {k: v for k, v in body.items() if v is not ...}
        path = tmp_path / "request.json"
        path.write_bytes(content if content is not None else json.dumps(body).encode())
        return path
    return make


def test_program_prints_the_result_line(request_file, tmp_path):
    out = run(request_file())
    assert out.returncode == 0 and out.stderr == ""
    assert out.stdout == '{"ticks": 762048000000, "seconds": 3.0, "delta": 254016000000, "srcLen": 4.0, "rows": 3}\n'
    assert remap.read_curve(str(tmp_path / "copy.prproj"), CLIP, CLIP + 762048000000, "seq-main")["has"]


def test_program_same_result_as_the_module(request_file, tmp_path):
    out = run(request_file(seq=..., extra=1, src_len=99, name="x", start=float(CLIP), end=2.0e0 * CLIP))
    direct = remap.apply(str(tmp_path / "saved.prproj"), str(tmp_path / "d2"), float(CLIP), 2.0 * CLIP, RAMP, FRAME)
    assert json.loads(out.stdout) == direct
    assert '"delta": 254016000000.0' in out.stdout   # a float start makes a float delta


def test_start_written_as_exponent_finds_the_clip(request_file):
    path = request_file()
    path.write_text(path.read_text().replace(f'"start": {CLIP}', '"start": 5.08032e11'))
    assert run(path).returncode == 0


@pytest.mark.parametrize("make, report", [
    (lambda f: [], "IndexError: list index out of range"),
    (lambda f: ["/no/such/request.json"], "FileNotFoundError: [Errno 2] No such file or directory: '/no/such/request.json'"),
    (lambda f: [f(content=b"{not json")], "json.decoder.JSONDecodeError: Expecting property name enclosed in double quotes: line 1 column 2 (char 1)"),
    (lambda f: [f(content=b'{"src": "\xff"}')], "UnicodeDecodeError: 'utf-8' codec can't decode byte 0xff in position 9: invalid start byte"),
    (lambda f: [f(content=b"[1, 2]")], "TypeError: list indices must be integers or slices, not str"),
    (lambda f: [f(content=b'\xef\xbb\xbf{"src": "a"}')],
     "json.decoder.JSONDecodeError: Unexpected UTF-8 BOM (decode using utf-8-sig): line 1 column 1 (char 0)"),
    (lambda f: [f(pts=...)], "KeyError: 'pts'"),
    (lambda f: [f(src=..., dst=...)], "KeyError: 'src'"),
    (lambda f: [f(pts=[[0, 0]])], "ValueError: bad curve"),
    (lambda f: [f(pts=[[0, 0], [1]])], "IndexError: list index out of range"),
    (lambda f: [f(start=1)], "ValueError: the clip was not found in the saved project (save the project and try again)"),
    (lambda f: [f(start=2 ** 70)], "ValueError: the clip was not found in the saved project (save the project and try again)"),
    (lambda f: [f(src="/no/such.prproj")], "FileNotFoundError: [Errno 2] No such file or directory: '/no/such.prproj'"),
    # The project is read and the clip looked up before the curve and the frame duration are used.
    (lambda f: [f(src="/no/such.prproj", pts=5, frameTicks="x")],
     "FileNotFoundError: [Errno 2] No such file or directory: '/no/such.prproj'"),
    (lambda f: [f(start=1, pts=5)], "ValueError: the clip was not found in the saved project (save the project and try again)"),
    (lambda f: [f(pts=[[0, 0]], frameTicks="x")], "ValueError: bad curve"),
    (lambda f: [f(frameTicks="x")], "TypeError: unsupported operand type(s) for /: 'float' and 'str'"),
    (lambda f: [f(frameTicks=-FRAME)], "ValueError: frame_ticks must be positive"),
])
def test_program_errors(request_file, tmp_path, make, report):
    out = run(*make(request_file))
    assert out.returncode == 1 and out.stdout == ""
    assert out.stderr.rstrip("\n").splitlines()[-1] == report
    assert not (tmp_path / "copy.prproj").exists() and not (tmp_path / "copy.prproj.part").exists()


def test_program_nan_in_curve(request_file):
    path = request_file()
    path.write_text(path.read_text().replace("[1, 0.25]", "[1, NaN]"))
    out = run(path)
    assert out.returncode == 1 and out.stderr.strip() == "ValueError: bad curve"


@pytest.fixture(scope="module")
def big_project(tmp_path_factory):
    src = tmp_path_factory.mktemp("big") / "big.prproj"
    write_project(src, clips=20000)  # a run of most of a second
    return src


def wait_for_interrupt_handler(pid):
    """Waits until the process catches SIGINT, as /proc tells."""
    deadline = time.monotonic() + 10
    while time.monotonic() < deadline:
        with open(f"/proc/{pid}/status") as status:
            caught = next(line for line in status if line.startswith("SigCgt:"))
        if int(caught.split()[1], 16) & (1 << (signal.SIGINT - 1)):
            return
        time.sleep(0.001)
    pytest.fail("the program never set up its interrupt handler")


def big_request(tmp_path, src, pts=RAMP):
    request = tmp_path / f"request-{len(pts)}.json"
    request.write_text(json.dumps({"src": str(src), "dst": str(tmp_path / "copy.prproj"), "start": CLIP,
                                   "end": 2 * CLIP, "pts": pts, "frameTicks": FRAME, "seq": "seq-main"}))
    return request


def temporaries(folder):
    return sorted(p.name for p in folder.iterdir() if ".part" in p.name)


@pytest.fixture(scope="module")
def big_run(big_project, tmp_path_factory):
    """How long a run takes, and the copy it writes."""
    folder = tmp_path_factory.mktemp("timed")
    begun = time.monotonic()
    assert run(big_request(folder, big_project)).returncode == 0
    return time.monotonic() - begun, (folder / "copy.prproj").read_bytes()


@pytest.mark.skipif(not os.path.exists("/proc/self/status"), reason="needs /proc")
@pytest.mark.parametrize("how", [signal.SIGINT, signal.SIGTERM, signal.SIGKILL])
@pytest.mark.parametrize("when", [0.0, 0.3, 0.6, 0.9, 1.2])
def test_a_run_ended_at_any_point_leaves_the_old_copy_or_the_new_and_says_which(
        big_project, big_run, tmp_path, how, when):
    took, new = big_run
    dst = tmp_path / "copy.prproj"
    dst.write_bytes(b"old copy")
    child = subprocess.Popen([PROGRAM, str(big_request(tmp_path, big_project))],
                             stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    wait_for_interrupt_handler(child.pid)
    time.sleep(when * took)
    child.send_signal(how)
    out, err = child.communicate()
    left = temporaries(tmp_path)
    if child.returncode == 0:  # the copy was in place before the signal counted
        assert json.loads(out)["rows"] == 3 and dst.read_bytes() == new
    elif how == signal.SIGKILL:
        assert dst.read_bytes() in (b"old copy", new) and len(left) <= 1
    else:  # interrupted and terminated alike
        assert (child.returncode, out, err) == (-signal.SIGINT, b"", b"KeyboardInterrupt\n")
        assert dst.read_bytes() == b"old copy"
    if how != signal.SIGKILL:
        assert left == []
    # The next run removes what a killed one left and leaves only its copy.
    assert run(big_request(tmp_path, big_project)).returncode == 0
    assert dst.read_bytes() == new and temporaries(tmp_path) == []


def test_the_next_run_removes_a_killed_runs_temporary_and_keeps_a_live_ones(big_project, big_run, tmp_path):
    request = [PROGRAM, str(big_request(tmp_path, big_project))]
    live, kept = caught.at_temporary(request, tmp_path, ".part", signal.SIGSTOP)
    try:
        caught.at_temporary(request, tmp_path, ".part", signal.SIGKILL)
        assert len(temporaries(tmp_path)) == 2
        assert run(request[1]).returncode == 0
        assert temporaries(tmp_path) == [kept.name]
    finally:
        live.send_signal(signal.SIGCONT)
    assert live.wait() == 0
    assert (tmp_path / "copy.prproj").read_bytes() == big_run[1] and temporaries(tmp_path) == []


def test_two_runs_at_once_each_leave_their_own_complete_copy(big_project, tmp_path):
    curves = [RAMP, [[0, 0], [2, 1]]]
    for _ in range(3):
        children = [subprocess.Popen([PROGRAM, str(big_request(tmp_path, big_project, pts))],
                                     stdout=subprocess.PIPE, stderr=subprocess.PIPE) for pts in curves]
        results = [json.loads(c.communicate()[0]) for c in children]
        assert [c.returncode for c in children] == [0, 0]
        written = gzip.decompress((tmp_path / "copy.prproj").read_bytes())
        assert written.endswith(b"</PremiereData>\n") and written.count(b"<TimeRemapping ObjectID") == 1
        assert {r["rows"] for r in results} == {2, 3}
        assert temporaries(tmp_path) == []


def test_planted_links_and_fifos_neither_redirect_nor_stall_a_run(request_file, tmp_path):
    victim = tmp_path / "victim"
    victim.write_bytes(b"precious")
    (tmp_path / "copy.prproj.part").symlink_to(victim)
    assert run(request_file()).returncode == 0
    assert victim.read_bytes() == b"precious" and not (tmp_path / "copy.prproj").is_symlink()
    assert (tmp_path / "copy.prproj.part").is_symlink()  # not the run's own

    (tmp_path / "copy.prproj.part").unlink()
    faults.fifo(tmp_path / "copy.prproj.part")
    assert subprocess.run([PROGRAM, str(request_file())], capture_output=True, timeout=30).returncode == 0

    project = faults.fifo(tmp_path / "fifo.prproj")
    out = subprocess.run([PROGRAM, str(request_file(src=str(project)))], capture_output=True, text=True, timeout=30)
    assert (out.returncode, out.stdout) == (1, "")
    assert out.stderr.strip() == f"OSError: [Errno 22] Not a regular file: '{project}'"


def test_a_full_disk_leaves_the_earlier_copy(request_file, tmp_path):
    with faults.small_disk(tmp_path / "disk") as disk:
        dst = disk / "copy.prproj"
        dst.write_bytes(b"earlier good copy")
        faults.fill(disk)
        out = run(request_file(dst=str(dst)))
        assert out.returncode == 1 and out.stdout == ""
        assert re.fullmatch(r"OSError: \[Errno 28\] No space left on device: '.*/copy\.prproj\.part-\d+@[^/]+-\w{6}'\n",
                            out.stderr)
        assert dst.read_bytes() == b"earlier good copy"
        assert sorted(p.name for p in disk.iterdir()) == ["copy.prproj", "filler"]
