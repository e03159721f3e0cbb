import numpy as np
import pytest

import numpy_stretch
import soundwarp

rng = np.random.default_rng(7)
NOISE = (rng.standard_normal((3 * 48000, 2)) * 0.2).astype(np.float32)


def clicks(rows, every, ch=1):
    """Digital silence with an impulse every `every` rows: most candidate
    windows score exactly 0, so the first-of-equal-scores rule decides."""
    x = np.zeros((rows, ch), np.float32)
    x[::every] = 0.5
    x[every // 3::every] = -0.25
    return x


def square(rows, period=64):
    """A periodic wave of exact values: candidates one period apart score
    exactly the same in any summation order."""
    x = np.where(np.arange(rows) % period < period // 2, 0.5, -0.5).astype(np.float32)
    return np.stack([x, np.roll(x, period // 4)], axis=1)


def bursts(rows, ch=2):
    """Quiet noise with a loud burst and a full-scale stretch every 4000
    rows: quiet windows next to loud ones must score on their own energy."""
    x = np.random.default_rng(5).standard_normal((rows, ch)) * 1e-4
    for start in range(0, rows, 4000):
        x[start:start + 50] *= 1e8
        x[start + 1800:start + 2600] *= 1e4
    return x.astype(np.float32)


CASES = {
    "stereo, varying speed": (NOISE, [[0, 0], [1.0, 0.2], [2.5, 0.9], [3.0, 1.0]]),
    "mono, slow": (NOISE[:, :1], [[0, 0], [5.0, 1.0]]),
    "falling source": (NOISE, [[0, 1.0], [2.0, 0.0]]),
    "single point": (NOISE, [[1.5, 0.4]]),
    "source outside 0..1": (NOISE, [[0, -0.5], [1.0, 1.5]]),
    "three channels": (np.ascontiguousarray(np.tile(NOISE[:48000], (1, 2))[:, :3]), [[0, 0.1], [0.7, 0.8]]),
    "silence with clicks": (clicks(96000, 3001), [[0, 0], [1.5, 1.0]]),
    "exact periodic ties": (square(48000), [[0, 0], [1.3, 1.0]]),
    "quiet beside loud": (bursts(96000), [[0, 0], [1.5, 1.0]]),
    "empty input": (np.zeros((0, 2), np.float32), [[0, 0], [0.1, 1.0]]),
}


@pytest.mark.parametrize("name", CASES)
def test_matches_the_direct_numpy_algorithm(name):
    x, pts = CASES[name]
    y = soundwarp.stretch(x, pts)
    assert y.dtype == np.float32 and y.flags.c_contiguous
    np.testing.assert_array_equal(y, numpy_stretch.stretch(x, pts))


def test_output_length_and_silent_input():
    y = soundwarp.stretch(np.zeros((0, 2), np.float32), [[0, 0], [0.5, 1]])
    assert y.shape == (24000, 2) and not y.any()
    assert soundwarp.stretch(NOISE, [[0, 0], [1 / 96000 * 3, 1]]).shape == (2, 2)  # 1.5 rows: ties to even
    assert soundwarp.stretch(NOISE, [[0, 0], [1 / 96000 * 5, 1]]).shape == (2, 2)  # 2.5 rows


@pytest.mark.parametrize("last", [0.0, 0.5 / 48000, -0.5 / 48000, -0.05, -4096 / 48000])
def test_no_output_rows(last):
    assert soundwarp.stretch(NOISE, [[0, 0], [last, 1]]).shape == (0, 2)


def test_accepts_arrays_convertible_to_float32_and_leaves_x_alone():
    x64 = NOISE[:20000].astype(np.float64)
    before = x64.copy()
    pts = [(0, 0), (0.3, 1)]
    np.testing.assert_array_equal(soundwarp.stretch(x64, pts), soundwarp.stretch(NOISE[:20000], pts))
    np.testing.assert_array_equal(x64, before)
    strided = NOISE[::2]
    np.testing.assert_array_equal(soundwarp.stretch(strided, pts), numpy_stretch.stretch(strided, pts))
    assert soundwarp.stretch([[0.0], [0.5]], [["0", "0"], [0.001, 1]]).shape == (48, 1)


def test_channels_share_the_window_starts():
    # Channel 1 is channel 0 scaled: shared starts keep it exactly scaled.
    x = np.stack([NOISE[:, 0], NOISE[:, 0] * 0.5], axis=1)
    y = soundwarp.stretch(x, [[0, 0], [2.0, 0.7]])
    np.testing.assert_array_equal(y[:, 1], y[:, 0] * np.float32(0.5))


@pytest.mark.parametrize("x, pts, error", [
    (NOISE, [], IndexError),
    (NOISE, [[0, 0], [1]], IndexError),
    (NOISE, [[0, 0], [-4097 / 48000, 1]], ValueError),
    (NOISE, [[0, 0], [float("nan"), 1]], ValueError),
    (NOISE, [[0, 0], [float("inf"), 1]], ValueError),
    (NOISE, [[0, float("nan")], [1, 1]], ValueError),
    (NOISE, [[0, 0], [0.5, float("-inf")]], ValueError),
    (NOISE, [[0, 0], [1e300, 1]], MemoryError),
    (NOISE, [[0, 0], [1e13, 1]], MemoryError),
    (NOISE[:, 0], [[0, 0], [1, 1]], ValueError),
    (NOISE[None], [[0, 0], [1, 1]], ValueError),
])
def test_bad_arguments(x, pts, error):
    with pytest.raises(error):
        soundwarp.stretch(x, pts)
