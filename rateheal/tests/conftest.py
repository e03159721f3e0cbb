import json
import os
import shutil
import subprocess
import time

import pytest

FFMPEG = shutil.which("ffmpeg")
FFPROBE = shutil.which("ffprobe")
PROGRAM = os.path.join(os.environ.get("OX_BIN_DIR", "build/bin"), "rateheal")


def make_proxy(path, rate=25, audio=True, seconds=2, size="64x48"):
    """A small proxy made with lavfi: test pattern video, optionally a 48 kHz tone."""
    args = [FFMPEG, "-v", "error", "-y", "-f", "lavfi", "-i", f"testsrc=size={size}:rate={rate}:duration={seconds}"]
    if audio:
        args += ["-f", "lavfi", "-i", f"sine=frequency=440:sample_rate=48000:duration={seconds}", "-c:a", "aac"]
    args += ["-c:v", "mpeg4", "-f", "mov" if str(path).endswith(".mov") else "mp4", str(path)]
    subprocess.run(args, check=True)
    return str(path)


def stream(path, kind, entries):
    out = subprocess.run([FFPROBE, "-v", "error", "-select_streams", f"{kind}:0", "-show_entries",
                          f"stream={entries}", "-of", "json", str(path)],
                         check=True, capture_output=True, text=True).stdout
    streams = json.loads(out)["streams"]
    return streams[0] if streams else None


def fps(path):
    num, den = stream(path, "v", "r_frame_rate")["r_frame_rate"].split("/")
    return int(num) / int(den)


def progress_values(text):
    """The values of the progress lines in text; every line must be one."""
    values = []
    for line in text.splitlines():
        record = json.loads(line)
        assert list(record) == ["progress"], line
        assert line == json.dumps(record), line
        values.append(record["progress"])
    return values


@pytest.fixture
def tools(tmp_path, monkeypatch):
    """A module folder whose ffmpeg folder the tests fill with stand-in tools."""
    import rateheal
    base = tmp_path / "install"
    (base / "python").mkdir(parents=True)
    (base / "ffmpeg").mkdir()
    monkeypatch.setattr(rateheal, "__file__", str(base / "python" / "rateheal.so"))
    return base / "ffmpeg"


def running(pid, within=5.0):
    """Whether process `pid` still runs after `within` seconds; an orphan
    that has ended may stay a zombie until the system reaps it."""
    deadline = time.monotonic() + within
    while True:
        try:
            with open(f"/proc/{pid}/stat") as f:
                alive = f.read().rsplit(")", 1)[1].split()[0] != "Z"
        except FileNotFoundError:
            alive = False
        if not alive or time.monotonic() > deadline:
            return alive
        time.sleep(0.05)


def script(path, body):
    path.write_text("#!/bin/sh\n" + body)
    path.chmod(0o755)
    return str(path)
