"""Fixtures: the deep-filter stand-in in a private product data folder, test
media made with ffmpeg's lavfi sources, and checks for left-over work."""
import json
import os
import pathlib
import shutil
import subprocess
import sys
import tempfile

import pytest

SOURCE = pathlib.Path(os.environ.get("OX_SOURCE_DIR", pathlib.Path(__file__).resolve().parents[2]))
BIN = pathlib.Path(os.environ.get("OX_BIN_DIR", SOURCE / "build" / "bin"))
STAND_IN = SOURCE / "tools" / "standins" / "deep-filter"
sys.path.append(str(SOURCE / "common" / "tests"))  # the shared test helpers
from threads import threads  # noqa: E402

# The module reads LOCALAPPDATA once, when it is imported by the tests.
LOCAL = pathlib.Path(tempfile.mkdtemp(prefix="denoise_local_"))
os.environ["LOCALAPPDATA"] = str(LOCAL)
(LOCAL / "Oxtavel" / "bin").mkdir(parents=True)
(LOCAL / "Oxtavel" / "bin" / "deep-filter.exe").symlink_to(STAND_IN)


def pytest_sessionfinish(session, exitstatus):
    shutil.rmtree(LOCAL, ignore_errors=True)


def ffmpeg(*args):
    subprocess.run(["ffmpeg", "-hide_banner", "-loglevel", "error", "-y", *map(str, args)], check=True)


def probe(path):
    """codec, sample rate, channels and duration of a WAV file's stream."""
    out = subprocess.run(["ffprobe", "-v", "error", "-show_entries",
                          "stream=codec_name,sample_rate,channels,duration", "-of", "json", str(path)],
                         capture_output=True, text=True, check=True).stdout
    s = json.loads(out)["streams"][0]
    return s["codec_name"], int(s["sample_rate"]), s["channels"], float(s["duration"])


def samples(path):
    """The file's audio as signed 16-bit mono samples."""
    raw = subprocess.run(["ffmpeg", "-v", "error", "-i", str(path), "-f", "s16le", "-ac", "1", "-"],
                         capture_output=True, check=True).stdout
    import numpy
    return numpy.frombuffer(raw, dtype="<i2")


@pytest.fixture(scope="session")
def media(tmp_path_factory):
    d = tmp_path_factory.mktemp("media")
    m = {}
    # Two noisy tones beside a small video stream, 6 seconds.
    m["two"] = d / "two.mkv"
    ffmpeg("-f", "lavfi", "-i", "testsrc=size=64x48:rate=5:duration=6",
           "-f", "lavfi", "-i", "sine=frequency=440:duration=6,volume=0.3",
           "-f", "lavfi", "-i", "anoisesrc=duration=6:color=pink:amplitude=0.05",
           "-f", "lavfi", "-i", "sine=frequency=880:duration=6,volume=0.2",
           "-filter_complex", "[1][2]amix=inputs=2:normalize=0[a0];[3][2]amix=inputs=2:normalize=0[a1]",
           "-map", "0:v", "-map", "[a0]", "-map", "[a1]", "-c:v", "mpeg4", "-c:a", "pcm_s16le", m["two"])
    # Three streams of which the second ends after half a second.
    m["gap"] = d / "gap.mkv"
    ffmpeg("-f", "lavfi", "-i", "sine=frequency=300:duration=4",
           "-f", "lavfi", "-i", "sine=frequency=500:duration=0.5",
           "-f", "lavfi", "-i", "sine=frequency=700:duration=4",
           "-map", "0", "-map", "1", "-map", "2", "-c:a", "pcm_s16le", m["gap"])
    m["video"] = d / "video.mkv"
    ffmpeg("-f", "lavfi", "-i", "testsrc=size=64x48:rate=5:duration=2", "-c:v", "mpeg4", m["video"])
    m["silent"] = d / "silent.wav"
    ffmpeg("-f", "lavfi", "-i", "anullsrc=r=48000:cl=mono", "-t", "2", m["silent"])
    m["tone"] = d / "tone.wav"
    ffmpeg("-f", "lavfi", "-i", "sine=frequency=440:duration=3,volume=0.05", "-ar", "48000", m["tone"])
    return m


@pytest.fixture
def denoise():
    import denoise
    return denoise


@pytest.fixture
def work_temp(tmp_path, monkeypatch):
    """A private temporary folder for the stream work folders."""
    t = tmp_path / "temp"
    t.mkdir()
    monkeypatch.setenv("TMPDIR", str(t))
    return t


@pytest.fixture
def df_log(tmp_path, monkeypatch):
    """The command lines the stand-in receives, as a function."""
    log = tmp_path / "deep-filter.log"
    monkeypatch.setenv("OX_DEEP_FILTER_LOG", str(log))
    return lambda: log.read_text().splitlines() if log.exists() else []


def children():
    pids = []
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                stat = pathlib.Path("/proc", entry, "stat").read_text()
            except OSError:
                continue
            if int(stat.rsplit(")", 1)[1].split()[1]) == os.getpid():
                pids.append(int(entry))
    return pids


@pytest.fixture
def leaves_nothing(work_temp):
    """After the test: no work folder, no extra thread, no child process."""
    before = threads()
    yield
    assert not [p for p in work_temp.iterdir() if p.name.startswith("oxdn_")]
    assert threads() == before
    assert children() == []
