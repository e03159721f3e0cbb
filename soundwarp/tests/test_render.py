import errno
import os
import socket
import struct
import subprocess
import wave

import numpy as np
import pytest

import numpy_stretch
import soundwarp
from conftest import lavfi, tone
from faults import small_disk


def read_wav(path):
    with wave.open(str(path), "rb") as w:
        params = (w.getnchannels(), w.getsampwidth(), w.getframerate())
        data = np.frombuffer(w.readframes(w.getnframes()), "<i2").reshape(-1, params[0])
    return params, data


def test_header_is_exactly_44_bytes_of_pcm(tmp_path):
    path = tmp_path / "a.wav"
    soundwarp.write_wav(str(path), np.zeros((5, 3), np.float32))
    raw = path.read_bytes()
    assert len(raw) == 44 + 30
    assert struct.unpack("<4sI4s4sIHHIIHH4sI", raw[:44]) == (
        b"RIFF", 36 + 30, b"WAVE", b"fmt ", 16, 1, 3, 48000, 3 * 48000 * 2, 6, 16, b"data", 30)


def test_sample_conversion(tmp_path):
    y = np.array([[1.5, -1.0], [0.5, -0.5], [-2.0, 1.0], [0.99999, np.nan], [1e-5, -1e-5]], np.float32)
    soundwarp.write_wav(tmp_path / "a.wav", y)
    params, data = read_wav(tmp_path / "a.wav")
    assert params == (2, 2, 48000)
    np.testing.assert_array_equal(data, [[32767, -32767], [16383, -16383], [-32767, 32767], [32766, 0], [0, 0]])


def test_no_frames_and_float64_and_replacing(tmp_path):
    path = tmp_path / "a.wav"
    path.write_bytes(b"x" * 1000)
    soundwarp.write_wav(path, np.zeros((0, 2), np.float32))
    assert len(path.read_bytes()) == 44
    soundwarp.write_wav(str(path), np.array([[0.25], [-0.75]]))
    assert read_wav(path)[1].tolist() == [[8191], [-24575]]


def test_unwritable_destination(tmp_path):
    with pytest.raises(FileNotFoundError):
        soundwarp.write_wav(tmp_path / "no" / "a.wav", np.zeros((4, 1), np.float32))
    with pytest.raises(IsADirectoryError):
        soundwarp.write_wav(tmp_path, np.zeros((4, 1), np.float32))


def test_replacing_keeps_the_mode_and_leaves_no_temporary(tmp_path):
    path = tmp_path / "a.wav"
    path.write_bytes(b"old")
    path.chmod(0o600)
    soundwarp.write_wav(path, np.zeros((3, 1), np.float32))
    assert (path.stat().st_mode & 0o777, len(path.read_bytes()), os.listdir(tmp_path)) == (0o600, 50, ["a.wav"])


def test_a_write_removes_what_killed_writes_left(tmp_path):
    ended = subprocess.Popen(["true"])
    ended.wait()
    dead, own = (tmp_path / f"a.wav.part-{pid}@{socket.gethostname()}-aB3dE9" for pid in (ended.pid, os.getpid()))
    for left in (dead, own):
        left.write_bytes(b"left")
    soundwarp.write_wav(tmp_path / "a.wav", np.zeros((3, 1), np.float32))
    assert sorted(os.listdir(tmp_path)) == ["a.wav", own.name]  # this process's own may still be written


@pytest.fixture
def disk(tmp_path):
    with small_disk(tmp_path / "disk") as folder:
        yield folder


def test_full_disk_keeps_the_earlier_file(disk):
    path = disk / "a.wav"
    soundwarp.write_wav(path, np.full((1000, 1), 0.5, np.float32))
    old = path.read_bytes()
    with pytest.raises(OSError) as e:
        soundwarp.write_wav(path, np.zeros((1 << 20, 1), np.float32))
    assert e.value.errno == errno.ENOSPC
    assert path.read_bytes() == old and os.listdir(disk) == ["a.wav"]


def test_media_that_is_no_regular_file_is_refused(no_private_ffmpeg, tmp_path):
    fifo = tmp_path / "fifo.wav"
    os.mkfifo(fifo)
    for call in (lambda: soundwarp.streams(fifo), lambda: soundwarp.decode(fifo, 0, 1, [1]),
                 lambda: soundwarp.render(fifo, 0, 1, [[0, 0], [1, 1]], tmp_path / "o.wav")):
        with pytest.raises(OSError, match=r"^\[Errno 22\] Not a regular file: "):
            call()
    with pytest.raises(IsADirectoryError):
        soundwarp.streams(tmp_path)


def test_render_writes_the_stretched_range(no_private_ffmpeg, media, tmp_path):
    path = media("stereo")
    pts = [[0, 0], [0.8, 0.5], [1.6, 1.0]]
    dst = tmp_path / "out.wav"
    result = soundwarp.render(path, 0.5, 1.5, pts, str(dst))
    assert result == {"ok": True, "channels": 2, "seconds": 1.6}
    assert list(result) == ["ok", "channels", "seconds"]
    params, data = read_wav(dst)
    assert params == (2, 2, 48000)
    y = numpy_stretch.stretch(soundwarp.decode(path, 0.5, 1.5, [2]), pts)
    expected = (np.clip(y, -1, 1) * 32767).astype("<i2")
    np.testing.assert_array_equal(data, expected)


@pytest.mark.parametrize("kind, use, channels", [
    ("three", 0, 3),
    ("stereo+mono", 1, 2),
    ("stereo+mono", 2, 2),
    ("stereo+mono", 5, 2),
    ("three", -1, 2),
])
def test_stream_limit(no_private_ffmpeg, media, tmp_path, kind, use, channels):
    result = soundwarp.render(media(kind), 0, 0.5, [[0, 0], [0.25, 1]], tmp_path / "o.wav", use)
    assert result == {"ok": True, "channels": channels, "seconds": 0.25}
    assert read_wav(tmp_path / "o.wav")[0][0] == channels


@pytest.mark.parametrize("kind, use", [("mono", -1), ("video", 0), ("short", 0), ("stereo+mono", -2)])
def test_no_sound_leaves_dst_alone(no_private_ffmpeg, media, tmp_path, kind, use):
    dst = tmp_path / "o.wav"
    # The curve is not read when there is no sound to re-time.
    assert soundwarp.render(media(kind), 0, 1, [], dst, use) == {"ok": False, "why": "no-sound"}
    assert not dst.exists()


def test_no_sound_for_missing_media_or_range(no_private_ffmpeg, media, tmp_path):
    dst = tmp_path / "o.wav"
    assert soundwarp.render(tmp_path / "missing.mkv", 0, 1, [[0, 0], [1, 1]], dst) == {"ok": False, "why": "no-sound"}
    assert soundwarp.render(media("mono"), 5, 6, [[0, 0], [1, 1]], dst) == {"ok": False, "why": "no-sound"}
    assert not dst.exists()


@pytest.mark.parametrize("rows, ok", [(2400, True), (2399, False)])
def test_shortest_sound(no_private_ffmpeg, tmp_path, rows, ok):
    path = lavfi(tmp_path / "s.wav", tone([440], 1), extra=["-af", f"atrim=end_sample={rows}", "-c:a", "pcm_s16le"])
    assert soundwarp.decode(path, 0, 1, [1]).shape == (rows, 1)
    assert soundwarp.render(path, 0, 1, [[0, 0], [0.1, 1]], tmp_path / "o.wav")["ok"] is ok


def test_curve_ending_at_zero(no_private_ffmpeg, media, tmp_path):
    dst = tmp_path / "o.wav"
    assert soundwarp.render(media("mono"), 0, 1, [[0, 0.5]], dst) == {"ok": True, "channels": 1, "seconds": 0.0}
    assert len(dst.read_bytes()) == 44


def test_errors_propagate(no_private_ffmpeg, media, tmp_path):
    path = media("mono")
    for pts in ([], [[0, 0], [1]]):
        with pytest.raises(IndexError):
            soundwarp.render(path, 0, 1, pts, tmp_path / "o.wav")
    with pytest.raises(ValueError):
        soundwarp.render(path, 0, 1, [[0, 0], [float("nan"), 1]], tmp_path / "o.wav")
    with pytest.raises(FileNotFoundError):
        soundwarp.render(path, 0, 1, [[0, 0], [0.1, 1]], tmp_path / "no" / "o.wav")
