import random

import pytest

import remap
from oracle import native_rows as oracle_rows, rdp as oracle_rdp

TICKS = remap.TICKS
FRAME = TICKS // 25


def rows_of(text):
    assert text.endswith(";")
    return [tuple(r.split(",")) for r in text[:-1].split(";")]


def random_curve(rng):
    n = rng.randint(2, 7)
    times = sorted(rng.sample(range(1, 400), n - 1))
    t = [0.0] + [x / 25 * rng.uniform(0.9, 1.1) for x in times]
    t = sorted(set(t))
    s = sorted(rng.random() for _ in t)
    if rng.random() < 0.3:
        s[len(s) // 2:] = [s[len(s) // 2]] * (len(s) - len(s) // 2)  # a freeze at the end
    s[-1] = max(s[-1], s[0] + 0.01)
    return [[a, b] for a, b in zip(t, s)]


def test_constant_speed_gives_two_plain_rows():
    text, ticks = remap.native_rows([[0, 0], [2, 1]], 4, FRAME)
    assert text == ("0,0.000000000000000000000000,6,0,0,0,0,0;"
                    f"{49 * FRAME},4.000000000000000000000000,6,0,0,0,0,0;")
    assert ticks == 50 * FRAME and type(ticks) is int


def test_steady_speed_up_is_one_ramp_between_two_plain_rows():
    pts = [[i / 10, (i / 40) ** 2] for i in range(41)]
    text, _ = remap.native_rows(pts, 4, FRAME)
    rows = rows_of(text)
    assert [r[2] for r in rows] == ["6", "7", "8", "6"]
    assert [int(r[0]) // FRAME for r in rows] == [0, 1, 98, 99]


def test_short_curve_has_two_frames():
    text, ticks = remap.native_rows([[0, 0], [2.5 * FRAME / TICKS, 1]], 1, FRAME)
    assert [int(r[0]) for r in rows_of(text)] == [0, FRAME]
    assert ticks == 2 * FRAME


@pytest.mark.parametrize("seed", range(60))
def test_rows_match_the_numpy_arithmetic_bit_for_bit(seed):
    rng = random.Random(seed)
    pts = random_curve(rng)
    src_len = rng.choice([4, 7.5, 0.3, 120.0])
    frame = rng.choice([FRAME, TICKS / 30000 * 1001, TICKS // 60, 4233600000.5])
    assert remap.native_rows(pts, src_len, frame) == oracle_rows(pts, src_len, frame)


def test_ramps_are_separated_by_holds_and_every_row_has_its_own_frame():
    rng = random.Random(7)
    for _ in range(40):
        text, _ = remap.native_rows(random_curve(rng), 5, FRAME)
        rows = rows_of(text)
        frames = [int(r[0]) for r in rows]
        assert frames == sorted(set(frames))
        types = [r[2] for r in rows]
        assert types[0] == types[-1] == "6" and set(types[1:-1]) <= {"7", "8"}
        assert all(a == "7" and b == "8" for a, b in zip(types[1:-1:2], types[2:-1:2]))


@pytest.mark.parametrize("pts, src_len, frame, error", [
    ([[0, 0.5], [1, 0.5], [2, 0.5]], 4, FRAME, ZeroDivisionError),  # a freeze
    ([[0, 0], [1, 1]], 0, FRAME, ZeroDivisionError),
    ([[0, 0], [1, 1]], 4, 0, ZeroDivisionError),
    ([[0, 0], [1, 1]], 4, -FRAME, ValueError),
    ([[0, 0], [1, 1]], 4, -0.5, ValueError),
    ([], 4, FRAME, IndexError),
    ([[0, 0], [1]], 4, FRAME, IndexError),
    ([[0, 0], [1, "x"]], 4, FRAME, TypeError),
    ([[0, 0], [float("nan"), 1]], 4, FRAME, ValueError),
    ([[0, 0], [1, 1]], 4, float("nan"), ValueError),
    ([[0, 0], [float("inf"), 1]], 4, FRAME, OverflowError),
    ([[0, 0], [1e9, 1]], 4, 1, MemoryError),  # far too many frames
])
def test_native_rows_errors(pts, src_len, frame, error):
    with pytest.raises(error):
        remap.native_rows(pts, src_len, frame)


def test_fractional_frame_rounds_row_times_half_to_even():
    text, ticks = remap.native_rows([[0, 0], [10 * 0.5 / TICKS, 1]], 1, 0.5)
    assert [int(r[0]) for r in rows_of(text)] == [0, 4]  # round(9 * 0.5) = 4
    assert ticks == 5  # round(10 * 0.5)


@pytest.mark.parametrize("x, text", [
    (4.0, "4." + "0" * 24),
    (0.04, "0.040000000000000000832667"),
    (-1.5, "-1.500000000000000000000000"),
    (1e-30, "0." + "0" * 24),
])
def test_fmt_is_exact_to_24_decimals(x, text):
    assert remap._fmt(x) == text


@pytest.mark.parametrize("v, tol, keep", [
    ([1.0, 2.0], 0.1, [0, 1]),
    ([0.0, 1.0, 0.0], 1.0, [0, 2]),       # an error equal to tol does not split
    ([0.0, 1.0, 1.0, 0.0], 0.5, [0, 1, 3]),   # the chord of (1, 3) misses index 2 by exactly tol
    ([0.0, 1.0, 1.0, 0.0], 0.49, [0, 1, 2, 3]),
    ([0.0, 2.0, 0.0, 2.0, 0.0], 1.5, [0, 1, 4]),
])
def test_rdp(v, tol, keep):
    assert remap._rdp(v, tol) == keep


def test_rdp_ties_keep_the_lowest_index():
    assert remap._rdp([0.0, 1.0, 1.0, 0.0], 0.99)[:2] == [0, 1]


def test_rdp_matches_numpy_on_noise():
    import numpy as np
    rng = np.random.default_rng(3)
    for _ in range(20):
        v = np.cumsum(rng.normal(size=300))
        tol = float(rng.uniform(0.1, 3))
        assert remap._rdp(v, tol) == oracle_rdp(v, tol)
