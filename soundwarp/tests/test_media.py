import json
import os
import shutil
import subprocess
import sys

import numpy as np
import pytest

import soundwarp
from conftest import FFMPEG, FFPROBE, logging_tool, program
from interrupts import interrupt_when


def private_copy(root):
    """Links ffmpeg.exe and ffprobe.exe under root/Oxtavel/ffmpeg."""
    folder = root / "Oxtavel" / "ffmpeg"
    folder.mkdir(parents=True)
    os.symlink(FFMPEG, folder / "ffmpeg.exe")
    os.symlink(FFPROBE, folder / "ffprobe.exe")
    return folder


def test_constants():
    assert (soundwarp.SR, soundwarp.N, soundwarp.HS, soundwarp.TOL) == (48000, 2048, 1024, 512)


def test_bare_names_when_no_candidate_exists(no_private_ffmpeg, media):
    assert soundwarp._ffmpeg() == "ffmpeg"
    assert soundwarp.streams(media("stereo")) == [2]


def test_localappdata_copy(monkeypatch, tmp_path, media):
    folder = private_copy(tmp_path / "local")
    monkeypatch.setenv("LOCALAPPDATA", str(tmp_path / "local"))
    assert soundwarp._ffmpeg() == str(folder / "ffmpeg.exe")
    # ffprobe beside it: logged runs prove which program was started.
    log = tmp_path / "log"
    os.remove(folder / "ffprobe.exe")
    logging_tool(folder / "ffprobe.exe", FFPROBE, log)
    assert soundwarp.streams(media("mono")) == [1]
    assert log.read_text().count("\n") == 1


def test_relative_copy_when_localappdata_unset(no_private_ffmpeg, tmp_path, media):
    folder = private_copy(tmp_path)
    expected = os.path.join("Oxtavel", "ffmpeg", "ffmpeg.exe")
    assert soundwarp._ffmpeg() == expected
    assert soundwarp.streams(media("mono")) == [1]
    os.remove(folder / "ffprobe.exe")
    with pytest.raises(FileNotFoundError) as err:
        soundwarp.streams(media("mono"))
    assert err.value.filename == os.path.join("Oxtavel", "ffmpeg", "ffprobe.exe")


def test_empty_localappdata_is_the_working_folder(monkeypatch, tmp_path):
    private_copy(tmp_path)
    monkeypatch.setenv("LOCALAPPDATA", "")
    monkeypatch.chdir(tmp_path)
    assert soundwarp._ffmpeg() == os.path.join("Oxtavel", "ffmpeg", "ffmpeg.exe")


def run_module_copy(tmp_path, code, env):
    """Runs `code` in a fresh host that imports a copy of the module placed
    in tmp_path/mod; returns its standard output."""
    mod = tmp_path / "mod"
    mod.mkdir(exist_ok=True)
    shutil.copy(soundwarp.__file__, mod)
    full_env = {k: v for k, v in os.environ.items() if k != "LOCALAPPDATA"}
    full_env.update(env)
    return subprocess.run([sys.executable, "-c", f"import sys; sys.path.insert(0, {str(mod)!r})\n" + code],
                          env=full_env, cwd=tmp_path, capture_output=True, text=True, check=True).stdout


def test_module_folder_candidate_and_precedence(tmp_path, media):
    mod = tmp_path / "mod"
    mod.mkdir()
    os.symlink(FFMPEG, mod / "ffmpeg.exe")
    path = media("stereo+mono")
    code = f"""import json, soundwarp
try:
    st = soundwarp.streams({path!r})
except FileNotFoundError as e:
    st = e.filename
print(json.dumps([soundwarp._ffmpeg(), st]))
"""
    # Only the module folder: its ffmpeg, and ffprobe.exe beside it, which is
    # started without testing that it exists.
    found, st = json.loads(run_module_copy(tmp_path, code, {}))
    assert found == str(mod / "ffmpeg.exe")
    assert st == str(mod / "ffprobe.exe")
    os.symlink(FFPROBE, mod / "ffprobe.exe")
    found, st = json.loads(run_module_copy(tmp_path, code, {}))
    assert st == [2, 1]
    # Both candidates: the one under LOCALAPPDATA wins.
    folder = private_copy(tmp_path / "local")
    found, st = json.loads(run_module_copy(tmp_path, code, {"LOCALAPPDATA": str(tmp_path / "local")}))
    assert found == str(folder / "ffmpeg.exe")


@pytest.mark.parametrize("kind, expected", [
    ("mono", [1]), ("stereo", [2]), ("stereo+mono", [2, 1]), ("three", [1, 2, 1]), ("video", []),
])
def test_streams(no_private_ffmpeg, media, kind, expected):
    assert soundwarp.streams(media(kind)) == expected


@pytest.mark.parametrize("name", ["-h", "-report", "-"])
def test_a_name_like_an_option_is_read_as_a_file(no_private_ffmpeg, media, name):
    shutil.copy(media("stereo"), name)
    assert soundwarp.streams(name) == [2]
    assert soundwarp.decode(name, 0, 0.5, [2]).shape == (24000, 2)
    assert not [f for f in os.listdir() if f.endswith(".log")]


def test_streams_of_missing_file_or_unreadable_output(monkeypatch, tmp_path, capfd):
    monkeypatch.chdir(tmp_path)
    monkeypatch.delenv("LOCALAPPDATA", raising=False)
    assert soundwarp.streams(str(tmp_path / "missing.wav")) == []
    assert "missing.wav" in capfd.readouterr().err  # ffprobe's own message passes through
    folder = tmp_path / "local" / "Oxtavel" / "ffmpeg"
    monkeypatch.setenv("LOCALAPPDATA", str(tmp_path / "local"))
    program(folder / "ffmpeg.exe", "")
    program(folder / "ffprobe.exe", "import sys; sys.stdout.buffer.write(b' 2\\n\\t1_0 \\n')")
    assert soundwarp.streams("any") == [2, 10]
    for output in ["2\\nx\\n", "\\xff\\n", "2.0\\n"]:
        program(folder / "ffprobe.exe", f"import sys; sys.stdout.buffer.write(b'{output}')")
        assert soundwarp.streams("any") == []


def ffmpeg_f32(path, *args):
    raw = subprocess.run([FFMPEG, "-v", "error", "-i", path, *args, "-ar", "48000", "-f", "f32le", "-"],
                         capture_output=True, check=True).stdout
    return np.frombuffer(raw, np.float32)


def test_decode_one_stereo_stream(no_private_ffmpeg, media):
    path = media("stereo")
    x = soundwarp.decode(path, 0.5, 1.5, [2])
    assert x.dtype == np.float32 and x.shape == (48000, 2)
    whole = ffmpeg_f32(path).reshape(-1, 2)
    np.testing.assert_array_equal(x, whole[24000:72000])
    assert x.flags.writeable


def test_decode_streams_mixed_to_mono_and_cut_to_the_shortest(no_private_ffmpeg, media):
    path = media("stereo+mono")
    x = soundwarp.decode(path, 0, 1, [2, 1])
    assert x.shape == (24000, 2)
    np.testing.assert_array_equal(x[:, 0], ffmpeg_f32(path, "-map", "0:a:0", "-ac", "1")[:24000])
    np.testing.assert_array_equal(x[:, 1], ffmpeg_f32(path, "-map", "0:a:1")[:24000])


def test_decode_arguments(monkeypatch, tmp_path, media):
    folder = tmp_path / "local" / "Oxtavel" / "ffmpeg"
    log = tmp_path / "log"
    logging_tool(folder / "ffmpeg.exe", FFMPEG, log)
    monkeypatch.setenv("LOCALAPPDATA", str(tmp_path / "local"))
    path = media("three")
    x = soundwarp.decode(path, 0.23456, 1, [1, 2, 1])
    assert x.shape[1] == 3 and abs(x.shape[0] - 0.7654 * 48000) < 100
    runs = [json.loads(line) for line in log.read_text().splitlines()]
    assert runs == [["-v", "error", "-ss", "0.2346", "-t", "0.7654", "-i", path, "-map", f"0:a:{i}", "-vn",
                     "-ac", "1", "-ar", "48000", "-f", "f32le", "-"] for i in range(3)]
    log.unlink()
    soundwarp.decode(path, 12, 14, [2])
    [run] = [json.loads(line) for line in log.read_text().splitlines()]
    assert run[2:6] == ["-ss", "12.0000", "-t", "2.0000"] and run[11:13] == ["-ac", "2"]


@pytest.mark.parametrize("st", [[2, 1, 1], [1, 1, 1]])
def test_decode_with_a_stream_that_gives_nothing(no_private_ffmpeg, media, st):
    # The third stream does not exist: ffmpeg fails and writes nothing.
    x = soundwarp.decode(media("stereo+mono"), 0, 1, st)
    assert x.shape == (0, 1) and x.dtype == np.float32


def fake_ffmpeg(monkeypatch, tmp_path, floats_bytes):
    folder = tmp_path / "local" / "Oxtavel" / "ffmpeg"
    program(folder / "ffmpeg.exe", f"import sys; sys.stdout.buffer.write({floats_bytes!r})")
    monkeypatch.setenv("LOCALAPPDATA", str(tmp_path / "local"))


def test_decode_drops_an_incomplete_row(monkeypatch, tmp_path):
    fake_ffmpeg(monkeypatch, tmp_path, np.arange(5, dtype="<f4").tobytes())
    np.testing.assert_array_equal(soundwarp.decode("any", 0, 1, [2]), [[0, 1], [2, 3]])


@pytest.mark.parametrize("output, st, error", [
    (b"abc", [1], ValueError),
    (np.zeros(4, "<f4").tobytes(), [0], ZeroDivisionError),
    (b"", [], ValueError),
])
def test_decode_errors(monkeypatch, tmp_path, output, st, error):
    fake_ffmpeg(monkeypatch, tmp_path, output)
    with pytest.raises(error):
        soundwarp.decode("any", 0, 1, st)


def test_missing_ffmpeg_raises(monkeypatch, tmp_path):
    monkeypatch.setenv("PATH", str(tmp_path))
    monkeypatch.delenv("LOCALAPPDATA", raising=False)
    monkeypatch.chdir(tmp_path)
    with pytest.raises(FileNotFoundError):
        soundwarp.streams("any")
    with pytest.raises(FileNotFoundError):
        soundwarp.decode("any", 0, 1, [1])


def test_interrupt_ends_a_hanging_tool_at_once(media, tmp_path, monkeypatch):
    # ffprobe and ffmpeg that never finish; Ctrl+C ends the call and them.
    folder = tmp_path / "local" / "Oxtavel" / "ffmpeg"
    started = tmp_path / "started"
    for name in ("ffmpeg.exe", "ffprobe.exe"):
        program(folder / name, f"import os, time\nopen({str(started)!r}, 'a').write(str(os.getpid()) + ' ')\n"
                               "time.sleep(600)\n")
    monkeypatch.setenv("LOCALAPPDATA", str(tmp_path / "local"))
    for call in (lambda: soundwarp.streams(media("mono")), lambda: soundwarp.decode(media("mono"), 0, 1, [1])):
        started.write_text("")
        interrupter = interrupt_when(lambda: started.read_text().split())
        with pytest.raises(KeyboardInterrupt):
            call()
        interrupter.join()
        [pid] = started.read_text().split()
        with pytest.raises(ProcessLookupError):
            os.kill(int(pid), 0)
