import argparse
import contextlib
import io
import json
import os
import signal
import subprocess
import sys
import time

import pytest

from conftest import BIN, LOCAL, probe

PROGRAM = str(BIN / "denoise")


def reference(args):
    """What the host's own parser does with the same command line."""
    p = argparse.ArgumentParser(prog="denoise")
    p.add_argument("media")
    p.add_argument("--start", type=float, default=0.0)
    p.add_argument("--end", type=float, default=0.0)
    p.add_argument("--strength", type=float, default=70.0)
    p.add_argument("--out-dir", required=True)
    p.add_argument("--tag", required=True)
    p.add_argument("--streams", default="1")
    p.add_argument("--levels", default="")
    out, err = io.StringIO(), io.StringIO()
    with contextlib.redirect_stdout(out), contextlib.redirect_stderr(err):
        try:
            p.parse_args(args)
            status = None
        except SystemExit as e:
            status = e.code
    return status, out.getvalue(), err.getvalue()


def run(*args, env=None, **kw):
    return subprocess.run([PROGRAM, *map(str, args)], capture_output=True, text=True,
                          env={**os.environ, **(env or {})}, **kw)


COMMAND_LINES = [
    ["-h"], ["--help"], ["--he"], ["m", "--h", "--tag"], ["-hh"], ["-hx"], ["--help=x"], ["-h="], [],
    ["m"], ["m", "--out-dir", "o"], ["--st", "1", "m"], ["--s=1"], ["--=x"], ["-h", "--st"],
    ["--sta", "x", "m", "--out-dir", "o", "--tag", "t"], ["m", "--start", "-1e3"], ["m", "--start", "-x"],
    ["m", "--end=", "--tag", "t"], ["--tag"], ["--tag", "--out-dir", "o"], ["m", "n", "--tag", "t", "--out-dir", "o"],
    ["-x", "m", "--tag", "t", "--out-dir", "o"], ["--foo", "bar", "--tag", "t", "--out-dir", "o"],
    ["--foo=bar", "m", "--tag=t", "--out-dir=o", "extra"], ["--", "m", "--tag", "t", "--out-dir", "o"],
    ["--tag", "t", "--out-dir", "o", "--", "a", "b"], ["-s"], ["a b", "--tag", "-x y"], ["-5"],
    ["m", "--strength", "1,5", "--out-dir", "o", "--tag", "t"], ["m", "--streams", "-1", "--out-dir", "o"],
]


@pytest.mark.parametrize("columns", ["80", "36", "12"])
@pytest.mark.parametrize("args", COMMAND_LINES, ids=" ".join)
def test_command_line_errors_and_help_match_the_host_parser(args, columns, monkeypatch):
    monkeypatch.setenv("COLUMNS", columns)
    status, out, err = reference(args)
    assert status is not None
    r = run(*args)
    assert (r.returncode, r.stdout, r.stderr) == (status, out, err)


def result(r):
    assert r.returncode == 0, r.stderr
    assert r.stdout.endswith("\n") and r.stdout.count("\n") == 1
    return json.loads(r.stdout)


def test_single_strength_run(media, tmp_path):
    out = tmp_path / "out"
    r = run(media["two"], "--start", "1", "--end", "3", "--out-dir", out, "--tag", "t", "--streams", " 1,0 ,",
            "--strength", "70")
    files = [str(out / "Oxtavel_clean_t_0.wav"), str(out / "Oxtavel_clean_t_1.wav")]
    assert r.stdout == json.dumps({"files": files, "atten": 25.2, "n": 2}) + "\n"
    assert probe(files[0])[3] == pytest.approx(2.0, abs=0.002)


def test_level_run_ignores_the_strength(media, tmp_path):
    r = run(media["two"], "--end", "1", "--out-dir", tmp_path, "--tag", "l", "--levels", "30, 70", "--strength", "5")
    assert result(r) == {"levels": {"30": [str(tmp_path / "Oxtavel_clean_l_30_0.wav")],
                                    "70": [str(tmp_path / "Oxtavel_clean_l_70_0.wav")]}, "n": 2}
    assert list(json.loads(r.stdout)) == ["levels", "n"]


@pytest.mark.parametrize("option, value", [("--levels", "30,"), ("--levels", "30,,70"), ("--streams", "0,x")])
def test_bad_lists_fail_with_the_conversion_error(media, tmp_path, option, value):
    r = run(media["two"], "--end", "1", "--out-dir", tmp_path / "o", "--tag", "b", option, value)
    item = "" if option == "--levels" else "x"
    assert (r.returncode, r.stdout) == (1, "")
    assert r.stderr.splitlines()[-1] == f"ValueError: invalid literal for int() with base 10: '{item}'"


def test_no_streams_still_needs_deep_filter_and_makes_the_folder(media, tmp_path):
    r = run(media["two"], "--out-dir", tmp_path / "o", "--tag", "e", "--streams", "")
    assert result(r) == {"files": [], "atten": 25.2, "n": 2}
    assert (tmp_path / "o").is_dir()
    r = run(media["two"], "--out-dir", tmp_path / "p", "--tag", "e", "--streams", "",
            env={"LOCALAPPDATA": str(tmp_path)})
    assert (r.returncode, r.stdout) == (1, "")
    assert r.stderr.splitlines()[-1] == "RuntimeError: the noise removal model is not installed"
    assert not (tmp_path / "p").exists()


def test_without_end_the_range_is_600_seconds(media, tmp_path):
    r = run(media["two"], "--start", "2", "--out-dir", tmp_path, "--tag", "long", "--strength", "0",
            "--streams", "0")
    [f] = result(r)["files"]
    assert probe(f)[3] == pytest.approx(600.0, abs=0.002)


def test_a_range_too_long_for_a_wav_file_ends_the_program(media, tmp_path):
    r = run(media["two"], "--end", "1000000", "--out-dir", tmp_path / "o", "--tag", "long")
    assert (r.returncode, r.stdout) == (1, "")
    assert r.stderr.splitlines()[-1] == ("ValueError: the range is too long: a cleaned file of 1000000.000 s "
                                         "would pass the 4 GiB a WAV file can hold")
    assert os.listdir(tmp_path) == []


def test_deep_filter_failure_ends_the_program(media, tmp_path):
    r = run(media["two"], "--end", "1", "--out-dir", tmp_path, "--tag", "f", env={"OX_DEEP_FILTER_FAIL": "gone"})
    assert (r.returncode, r.stdout) == (1, "")
    assert r.stderr == "RuntimeError: deep-filter failed: gone\n\n"


def test_main_in_the_host(denoise, media, tmp_path, monkeypatch, capsys):
    monkeypatch.setattr(sys, "argv", ["denoise", str(media["two"]), "--end", "1", "--out-dir", str(tmp_path),
                                      "--tag", "m", "--strength", "0", "--streams", "1"])
    assert denoise.main() is None
    assert capsys.readouterr().out == json.dumps(
        {"files": [str(tmp_path / "Oxtavel_clean_m_0.wav")], "atten": 0.0, "n": 2}) + "\n"
    monkeypatch.setattr(sys, "argv", ["denoise", "--levels"])
    with pytest.raises(SystemExit) as e:
        denoise.main()
    assert e.value.code == 2
    assert capsys.readouterr().err.endswith("denoise: error: argument --levels: expected one argument\n")
    monkeypatch.setattr(sys, "argv", ["/some/where/denoise.py", "-h"])
    with pytest.raises(SystemExit) as e:
        denoise.main()
    assert e.value.code == 0
    assert capsys.readouterr().out.startswith("usage: denoise.py [-h]")


def test_interrupt_ends_the_run_without_leaving_work(media, tmp_path, df_log, work_temp):
    # Eight jobs, each hanging in deep-filter; Ctrl+C reaches the whole group.
    p = subprocess.Popen([PROGRAM, str(media["two"]), "--end", "1", "--out-dir", str(tmp_path), "--tag", "i",
                          "--streams", "0,1,0,1,0,1,0,1"], stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                         text=True, start_new_session=True, env={**os.environ, "OX_DEEP_FILTER_HANG": "1"})
    deadline = time.monotonic() + 30
    while not df_log() and time.monotonic() < deadline:
        time.sleep(0.05)
    running = len(df_log())
    os.killpg(p.pid, signal.SIGINT)
    try:
        out, err = p.communicate(timeout=30)
    except subprocess.TimeoutExpired:
        os.killpg(p.pid, signal.SIGKILL)
        raise
    assert (p.returncode, out, err) == (-signal.SIGINT, "", "KeyboardInterrupt\n")
    assert 0 < running and len(df_log()) < 8
    assert not [q for q in work_temp.iterdir() if q.name.startswith("oxdn_")]
