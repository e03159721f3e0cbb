import json
import os
import shutil
import signal
import subprocess
import sys
import time

import pytest

import rateheal
from conftest import FFMPEG, FFPROBE, PROGRAM, fps, make_proxy, progress_values, running, script


def program(*args, cwd=None):
    return subprocess.run([PROGRAM, *args], capture_output=True, text=True, cwd=cwd)


def test_fix_probe_and_restore_from_the_command_line(tmp_path):
    folder = tmp_path / "prøve"
    folder.mkdir()
    proxy = make_proxy(folder / "clip.mov")
    before = open(proxy, "rb").read()
    bak_folder = str(tmp_path / "bak")

    done = program("fix", proxy, "23.976", "--bak", bak_folder, "--audio")
    assert done.returncode == 0, done.stderr
    backup = os.path.join(bak_folder, "clip.mov")
    assert done.stdout == json.dumps({"fixed": 1, "backup": backup}) + "\n"
    values = progress_values(done.stderr)
    assert values[-1] == 1.0 and all(v <= 0.9 for v in values[:-1])
    assert abs(fps(proxy) - 23.976) < 0.01

    assert program("probe", proxy).stdout == json.dumps({"fps": fps(proxy)}) + "\n"
    again = program("fix", proxy, "23.976")
    assert (again.returncode, again.stdout, again.stderr) == (0, '{"fixed": 0}\n', "")

    restored = program("restore", proxy, backup)
    assert (restored.returncode, restored.stdout, restored.stderr) == (0, '{"restored": 1}\n', "")
    assert open(proxy, "rb").read() == before


def test_the_result_line_escapes_the_backup_path(tmp_path):
    folder = tmp_path / "a\\prøve"
    folder.mkdir()
    proxy = make_proxy(folder / "clip.mp4", audio=False)
    done = program("fix", proxy, "24")
    assert done.returncode == 0, done.stderr
    assert r"a\\pr\u00f8ve_backup" in done.stdout
    assert json.loads(done.stdout) == {"fixed": 1, "backup": str(tmp_path / "a\\prøve_backup" / "clip.mp4")}


@pytest.mark.parametrize("args, message", [
    ([], "list index out of range"),
    (["fix", "{p}"], "list index out of range"),
    (["fix", "{p}", "23.976", "--bak"], "list index out of range"),
    (["fix", "{p}", "abc"], "could not convert string to float: 'abc'"),
    (["fixx", "{p}", "23.976"], "backup missing"),
    (["probe"], "list index out of range"),
    (["fix", "{missing}", "23.976"], "{missing}: No such file or directory"),
    (["probe", "{garbage}"], "{garbage}: Invalid data found when processing input"),
    (["fix", "{p}", "0"], "float division by zero"),
    (["fix", "{sound}", "23.976"], "could not convert string to float: ''"),
    (["fix", "{p}", "23.976", "--bak", "{file}/sub"], "[Errno 20] Not a directory: '{file}/sub'"),
])
def test_failures_end_with_the_bare_message_and_status_1(tmp_path, args, message):
    names = {"p": str(tmp_path / "clip.mp4"), "missing": str(tmp_path / "missing.mp4"),
             "garbage": str(tmp_path / "garbage.mp4"), "sound": str(tmp_path / "sound.m4a"),
             "file": str(tmp_path / "file")}
    make_proxy(names["p"], audio=False)
    subprocess.run([FFMPEG, "-v", "error", "-f", "lavfi", "-i", "sine=duration=1", names["sound"]], check=True)
    for name in "garbage", "file":
        with open(names[name], "wb") as f:
            f.write(b"no media")
    before = sorted(os.listdir(tmp_path))
    done = program(*[a.format(**names) for a in args])
    assert (done.returncode, done.stdout) == (1, "")
    *progress, last = done.stderr.split("\n")[:-1]
    assert last == message.format(**names) and done.stderr.endswith("\n")
    assert 1.0 not in progress_values("\n".join(progress))
    assert sorted(os.listdir(tmp_path)) == before


def installed(tmp_path, tool, body):
    """A copy of the program beside an ffmpeg folder holding the stand-in `tool`."""
    install = tmp_path / "install"
    (install / "bin").mkdir(parents=True)
    (install / "ffmpeg").mkdir()
    shutil.copy(PROGRAM, install / "bin" / "rateheal")
    script(install / "ffmpeg" / f"{tool}.exe", body)
    return install / "bin" / "rateheal"


def wait_for(path):
    deadline = time.monotonic() + 20
    while not path.exists() and time.monotonic() < deadline:
        time.sleep(0.05)


HANGING_FFMPEG = 'echo $$ > {pid}; for last; do :; done; printf x > "$last"; exec sleep 60\n'


@pytest.mark.parametrize("signum", [signal.SIGINT, signal.SIGTERM])
def test_an_interrupt_stops_ffmpeg_and_removes_the_temporary_output(tmp_path, signum):
    pid_file = tmp_path / "pid"
    rateheal_program = installed(tmp_path, "ffmpeg", HANGING_FFMPEG.format(pid=pid_file))
    proxy = make_proxy(tmp_path / "clip.mp4")
    before = open(proxy, "rb").read()

    child = subprocess.Popen([rateheal_program, "fix", proxy, "23.976"],
                             stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    wait_for(pid_file)
    time.sleep(0.3)
    child.send_signal(signum)
    out, err = child.communicate(timeout=20)
    assert child.returncode == -signal.SIGINT
    assert out == "" and err.endswith("KeyboardInterrupt\n")
    assert not running(int(pid_file.read_text()))
    assert sorted(os.listdir(tmp_path)) == ["clip.mp4", "install", "pid"]
    assert open(proxy, "rb").read() == before


def test_a_closed_error_pipe_stops_ffmpeg_and_removes_the_temporary_output(tmp_path):
    pid_file = tmp_path / "pid"
    rateheal_program = installed(tmp_path, "ffmpeg", HANGING_FFMPEG.format(pid=pid_file))
    proxy = make_proxy(tmp_path / "clip.mp4")
    before = open(proxy, "rb").read()

    child = subprocess.Popen([rateheal_program, "fix", proxy, "23.976"],
                             stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    assert b"progress" in child.stderr.readline()
    wait_for(pid_file)
    child.stderr.close()
    assert child.stdout.read() == b""
    assert child.wait(timeout=20) == 1
    assert not running(int(pid_file.read_text()))
    assert sorted(os.listdir(tmp_path)) == ["clip.mp4", "install", "pid"]
    assert open(proxy, "rb").read() == before


def test_an_interrupt_while_ffprobe_runs_ends_the_program_without_a_result(tmp_path):
    started = tmp_path / "started"
    rateheal_program = installed(tmp_path, "ffprobe", f'touch {started}; sleep 1; exec {FFPROBE} "$@"\n')
    proxy = make_proxy(tmp_path / "clip.mp4")
    child = subprocess.Popen([rateheal_program, "probe", proxy], stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                             text=True)
    wait_for(started)
    child.send_signal(signal.SIGINT)
    out, err = child.communicate(timeout=20)
    assert (child.returncode, out, err) == (-signal.SIGINT, "", "KeyboardInterrupt\n")


def test_main_of_the_module_reads_the_hosts_arguments(tmp_path, monkeypatch, capsys):
    proxy = make_proxy(tmp_path / "clip.mp4", audio=False)
    monkeypatch.setattr(sys, "argv", ["rateheal", "probe", proxy])
    assert rateheal.main() is None
    assert capsys.readouterr() == ('{"fps": 25.0}\n', "")
    monkeypatch.setattr(sys, "argv", ["rateheal", "fix", proxy, "abc"])
    with pytest.raises(SystemExit) as info:
        rateheal.main()
    assert info.value.code == 1
    assert capsys.readouterr() == ("", "could not convert string to float: 'abc'\n")


def test_a_termination_once_the_proxy_is_replaced_still_reports_the_repair(tmp_path):
    proxy = make_proxy(tmp_path / "clip.mp4", audio=False)
    # A full output pipe holds the result line until the termination came.
    read_end, write_end = os.pipe()
    os.set_blocking(write_end, False)
    filler = 0
    try:
        while True:
            filler += os.write(write_end, b"x" * 4096)
    except BlockingIOError:
        pass
    os.set_blocking(write_end, True)
    child = subprocess.Popen([PROGRAM, "fix", proxy, "23.976"], stdout=write_end, stderr=subprocess.PIPE, text=True)
    os.close(write_end)
    while child.stderr.readline() != '{"progress": 1.0}\n':
        pass
    child.send_signal(signal.SIGTERM)
    with os.fdopen(read_end, "rb") as out:
        text = out.read()[filler:].decode()
    assert child.wait(timeout=20) == 0
    assert json.loads(text) == {"fixed": 1, "backup": str(tmp_path.parent / (tmp_path.name + "_backup") / "clip.mp4")}
    assert abs(fps(proxy) - 23.976) < 0.01
