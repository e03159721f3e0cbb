import os
import subprocess
import sys

import pytest

sys.path.insert(0, os.path.dirname(__file__))
sys.path.append(os.path.join(os.path.dirname(__file__), "..", "..", "common", "tests"))  # the shared test helpers

FFMPEG = "/usr/bin/ffmpeg"
FFPROBE = "/usr/bin/ffprobe"


def lavfi(dst, *sources, extra=()):
    """Writes `dst` from the given lavfi sources, one stream each, in order."""
    cmd = [FFMPEG, "-v", "error", "-y"]
    for src in sources:
        cmd += ["-f", "lavfi", "-i", src]
    for i in range(len(sources)):
        cmd += ["-map", str(i)]
    subprocess.run(cmd + list(extra) + [str(dst)], check=True)
    return str(dst)


def tone(freqs, seconds, rate=48000):
    """An aevalsrc source with one sine channel per frequency."""
    expr = "|".join(f"0.5*sin({f}*2*PI*t)" for f in freqs)
    return f"aevalsrc={expr}:s={rate}:d={seconds}"


@pytest.fixture
def media(tmp_path):
    """Test media made on demand: media(name) for the kinds below."""
    kinds = {
        "mono": ([tone([440], 1)], ["-c:a", "pcm_s16le"], "wav"),
        "stereo": ([tone([440, 660], 2)], ["-c:a", "pcm_s16le"], "wav"),
        "stereo+mono": ([tone([440, 660], 1), tone([550], 0.5)], ["-c:a", "pcm_f32le"], "mkv"),
        "three": ([tone([300], 1), tone([400, 500], 1), tone([600], 1)], ["-c:a", "pcm_f32le"], "mkv"),
        "video": (["testsrc=d=1:s=64x48:r=10"], ["-c:v", "ffv1"], "mkv"),
        "short": ([tone([440], 0.04)], ["-c:a", "pcm_s16le"], "wav"),
    }

    def make(kind):
        sources, extra, ext = kinds[kind]
        return lavfi(tmp_path / f"{kind.replace('+', '_')}.{ext}", *sources, extra=extra)

    return make


def program(path, body):
    """An executable Python script at `path`."""
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_text(f"#!{sys.executable}\n{body}")
    path.chmod(0o755)
    return str(path)


def logging_tool(path, real, log):
    """A program at `path` that appends its arguments, one JSON line per run,
    to `log` and then runs `real` with them."""
    return program(path, f"""import json, os, sys
with open({str(log)!r}, "a") as f:
    f.write(json.dumps(sys.argv[1:]) + "\\n")
os.execv({real!r}, [{real!r}] + sys.argv[1:])
""")


@pytest.fixture
def no_private_ffmpeg(monkeypatch, tmp_path):
    """No LOCALAPPDATA copy and a working folder without one either."""
    monkeypatch.delenv("LOCALAPPDATA", raising=False)
    monkeypatch.chdir(tmp_path)
