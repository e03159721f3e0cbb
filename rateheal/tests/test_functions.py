import os
import sys

import pytest

import rateheal
from conftest import FFPROBE, fps, make_proxy, script


def test_module_frame():
    assert rateheal.CREATE_NO_WINDOW == 134217728
    names = [n for n in vars(rateheal) if not n.startswith("_") and n != "CREATE_NO_WINDOW"]
    assert names == ["tool", "prog", "run", "rate", "vfps", "put", "fix", "probe", "restore", "main"]


def test_tool_candidates_then_search_path_then_bare_name(tools, tmp_path, monkeypatch):
    on_path = tmp_path / "onpath"
    on_path.mkdir()
    monkeypatch.setenv("PATH", str(on_path))
    assert rateheal.tool("ffmpeg") == "ffmpeg"
    script(on_path / "ffmpeg", "")
    assert rateheal.tool("ffmpeg") == str(on_path / "ffmpeg")
    (tools / "bin").mkdir()
    script(tools / "bin" / "ffmpeg.exe", "")
    assert rateheal.tool("ffmpeg") == str(tools / "bin" / "ffmpeg.exe")
    script(tools / "ffmpeg.exe", "")
    assert rateheal.tool("ffmpeg") == str(tools / "ffmpeg.exe")
    # ffprobe has its own lookup in the same folders.
    assert rateheal.tool("ffprobe") == "ffprobe"
    script(tools / "ffprobe.exe", "")
    assert rateheal.tool("ffprobe") == str(tools / "ffprobe.exe")


@pytest.mark.parametrize("x, line", [(-0.5, '{"progress": 0.0}'), (2, '{"progress": 1.0}'),
                                     (0.12345, '{"progress": 0.123}'), (1, '{"progress": 1.0}'),
                                     (float("nan"), '{"progress": 0.0}')])
def test_prog_writes_one_line_on_the_hosts_standard_error(capsys, x, line):
    assert rateheal.prog(x) is None
    assert capsys.readouterr() == ("", line + "\n")


def test_prog_compares_like_max():
    with pytest.raises(TypeError):
        rateheal.prog("0.5")


def py(code):
    return [sys.executable, "-c", code]


def test_run_returns_standard_output_and_ignores_error_text_on_success():
    assert rateheal.run(py("import sys; print('out'); print('err', file=sys.stderr)")) == "out\n"


@pytest.mark.parametrize("code, message", [
    ("import sys; sys.stderr.write('a\\nb\\n'); sys.exit(1)", "b"),
    ("import sys; sys.exit(1)", "exit 1"),
    ("import sys; sys.stderr.write('y' * 300); sys.exit(1)", "y" * 200),
])
def test_run_failure_message(code, message):
    with pytest.raises(RuntimeError) as info:
        rateheal.run(py(code))
    assert str(info.value) == message


def test_run_errors_of_the_host():
    with pytest.raises(FileNotFoundError):
        rateheal.run(["/nonexistent/ffprobe"])
    with pytest.raises(UnicodeDecodeError):
        rateheal.run(py("import sys; sys.stdout.buffer.write(b'\\xff')"))


@pytest.mark.parametrize("text, value", [("30000/1001", 29.97002997002997), ("25/1", 25.0), ("24", 24.0),
                                         ("\n 25/1,extra", 25.0), ("30000/1001/7", 29.97002997002997)])
def test_rate(text, value):
    assert rateheal.rate(text) == value


@pytest.mark.parametrize("text, error", [("", ValueError), ("N/A", ValueError), ("0/0", ZeroDivisionError)])
def test_rate_errors(text, error):
    with pytest.raises(error):
        rateheal.rate(text)


def test_vfps_of_real_media(tmp_path):
    assert rateheal.vfps(FFPROBE, make_proxy(tmp_path / "a.mp4", rate="30000/1001", audio=False)) == 30000 / 1001
    with pytest.raises(RuntimeError, match="No such file or directory"):
        rateheal.vfps(FFPROBE, str(tmp_path / "missing.mp4"))
    audio_only = tmp_path / "a.m4a"
    os.system(f"ffmpeg -v error -f lavfi -i sine=duration=1 {audio_only}")
    with pytest.raises(ValueError):
        rateheal.vfps(FFPROBE, str(audio_only))


@pytest.mark.parametrize("name", ["-h", "-report", "-"])
def test_a_name_like_an_option_is_probed_and_fixed_as_a_file(tmp_path, monkeypatch, name):
    monkeypatch.chdir(tmp_path)
    make_proxy(tmp_path / name)
    assert rateheal.probe(name) == {"fps": 25.0}
    assert rateheal.fix(name, 23.976, True) == {"fixed": 1, "backup": os.path.join("_backup", name)}
    assert abs(fps(tmp_path / name) - 23.976) < 0.01
    assert sorted(os.listdir()) == sorted([name, "_backup"])   # no report log


def test_put_copies_bytes_over_the_target(tmp_path):
    src, dst = tmp_path / "src", tmp_path / "dst"
    src.write_bytes(b"\x00new\xff")
    dst.write_bytes(b"old old old")
    assert rateheal.put(str(src), str(dst)) is None
    assert dst.read_bytes() == b"\x00new\xff"


def test_put_from_a_missing_source_leaves_the_target_as_it_was(tmp_path):
    dst = tmp_path / "dst"
    dst.write_bytes(b"keep")
    with pytest.raises(FileNotFoundError) as info:
        rateheal.put(str(tmp_path / "missing"), str(dst))
    assert info.value.filename == str(tmp_path / "missing")
    assert dst.read_bytes() == b"keep"
    assert sorted(p.name for p in tmp_path.iterdir()) == ["dst"]
