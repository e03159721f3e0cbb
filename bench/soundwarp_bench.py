"""soundwarp.stretch against the direct NumPy version of the same algorithm
(np.correlate and np.convolve per frame), on 60 s of stereo 48 kHz audio
along a varying speed curve, in the same run.

Prints the best of several runs of each, the speed-up over NumPy and the
real-time factor (seconds of output per second of work, one core).
"""
import os
import sys

import numpy as np

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "soundwarp", "tests"))
import numpy_stretch  # noqa: E402
import soundwarp  # noqa: E402
from timing import best  # noqa: E402

SECONDS = 60.0


def audio():
    """Two channels of tones, noise and a few silent gaps."""
    rng = np.random.default_rng(11)
    t = np.arange(int(SECONDS * 48000)) / 48000
    left = 0.3 * np.sin(2 * np.pi * 220 * t) * (1 + 0.5 * np.sin(2 * np.pi * 0.3 * t))
    right = 0.2 * np.sin(2 * np.pi * 330 * t + 1) + 0.05 * rng.standard_normal(t.size)
    x = np.stack([left, right], axis=1).astype(np.float32)
    for start in (10, 31, 47):
        x[start * 48000:start * 48000 + 24000] = 0
    return x


def curve():
    """Output 60 s: slow, fast, hold and ramps over the 60 s of input."""
    times = [0, 8, 15, 22, 30, 38, 45, 52, 60]
    sources = [0, 0.05, 0.25, 0.25, 0.4, 0.7, 0.72, 0.9, 1.0]
    return [[t, s] for t, s in zip(times, sources)]


def main():
    x, pts = audio(), curve()
    same = np.array_equal(soundwarp.stretch(x, pts), numpy_stretch.stretch(x, pts))
    ours = best(lambda: soundwarp.stretch(x, pts), 7)
    numpy = best(lambda: numpy_stretch.stretch(x, pts), 2)
    out_s = pts[-1][0]
    print(f"stretch, {SECONDS:.0f} s stereo 48 kHz in, {out_s:.0f} s out (output identical: {same})")
    print(f"{'':<10}{'seconds':>10}{'x real time':>14}")
    print(f"{'soundwarp':<10}{ours:>10.4f}{out_s / ours:>14.0f}")
    print(f"{'NumPy':<10}{numpy:>10.4f}{out_s / numpy:>14.1f}")
    print(f"speed-up over NumPy: {numpy / ours:.1f}x (goal: at least 75x)")


if __name__ == "__main__":
    main()
