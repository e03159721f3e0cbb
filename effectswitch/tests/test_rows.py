import numpy as np
import pytest

import effectswitch
from conftest import BADGE_X, GROUND, noisy, panel, rows_of

MIXED = ["on", "dim", "off", "on", "dim", "dim", "on", "dim", "on", "dim", "off", "dim", "on", "dim", "dim", "on"]


def test_find_rows_reads_each_badge_state_top_first():
    states = ["on", "on", "dim", "off", "on"]
    assert effectswitch.find_rows(panel(states)) == rows_of(states)


def test_on_and_dim_told_apart_in_grey_noise():
    gray = panel(MIXED, height=1000)
    assert effectswitch.find_rows(gray) == rows_of(MIXED)
    for sigma in (2, 5):
        assert effectswitch.find_rows(noisy(gray, sigma)) == rows_of(MIXED), sigma


@pytest.mark.parametrize("scale, dpi", [(1.0, 96), (1.25, 120), (1.5, 144), (2.0, 192)])
def test_badges_found_at_every_display_scale(scale, dpi):
    gray = panel(MIXED, height=round(1000 * scale), scale=scale)
    want = rows_of(MIXED, scale=scale)
    assert effectswitch.find_rows(gray, dpi=dpi) == want
    assert effectswitch.find_rows(noisy(gray, 2), dpi=dpi) == want


def test_a_dpi_must_be_positive():
    with pytest.raises(ValueError):
        effectswitch.find_rows(panel(["on"]), dpi=0)


def best_score(gray):
    """The best match score in gray, to 1e-6, found through the threshold."""
    low, high = 0.0, 1.0
    while high - low > 1e-6:
        mid = (low + high) / 2
        low, high = (mid, high) if effectswitch.find_rows(gray, mid) else (low, mid)
    return low


def badge_scoring(target, above, state="on"):
    """A small capture holding one badge of `state` blended with a fixed
    pattern so that its best score lies just above (or below) target."""
    pattern = np.random.default_rng(7).integers(0, 256, (21, 23))
    def blend(a):
        gray = np.full((40, 120), GROUND, np.uint8)
        gray[10:31, 10:33] = np.round((1 - a) * effectswitch._T[state] + a * pattern).astype(np.uint8)
        return gray
    low, high = 0.0, 1.0   # blend weights: best score above target at low, below at high
    for _ in range(40):
        mid = (low + high) / 2
        low, high = (mid, high) if best_score(blend(mid)) > target else (low, mid)
    return blend(low if above else high)


def test_default_threshold_is_0_72(editor):
    just_above, just_below = badge_scoring(0.72, True), badge_scoring(0.72, False)
    assert 0.72 < best_score(just_above) < 0.7205 and 0.7195 < best_score(just_below) <= 0.72
    assert len(effectswitch.find_rows(just_above)) == 1
    assert effectswitch.find_rows(just_below) == []
    # selected counts the rows found at the same threshold: one level
    capture = np.vstack([just_above, just_below])
    editor(capture)
    assert len(effectswitch.selected()["levels"]) == 1
    # toggle's last row is the upper badge, so the click lands there; the
    # check after it reads "off" from a switched badge just above 0.72 with
    # the faint one still unseen below it
    switched = np.vstack([badge_scoring(0.72, True, "off"), just_below])
    assert [s for _, _, s in effectswitch.find_rows(switched)] == ["off"]
    left, top = 100, 50
    d = editor(capture, left, top, clicks=[((left + 10, top + 10, left + 33, top + 31), switched)])
    assert effectswitch.toggle(-1, True, base=0) == {"ok": True, "changed": True, "state": "off"}
    assert d.calls("SetCursorPos")[0]["args"] == [left + 10 + 11, top + 10 + 10]


def test_threshold_is_strict():
    gray = panel(["on"])
    assert effectswitch.find_rows(gray, 1.0) == []
    assert effectswitch.find_rows(gray, 0.99) == rows_of(["on"])
    assert effectswitch.find_rows(gray, th=2) == []


def test_columns_group_by_x_over_4_halves_to_even():
    def at(xs):
        gray = np.full((60, 400), GROUND, np.uint8)
        for i, x in enumerate(xs):
            gray[5 + 25 * (i % 2):26 + 25 * (i % 2), x:x + 23] = effectswitch._T["on"]
        return gray
    # x 6 and 10 share key 2; the two badges lie 25 rows apart, one column
    assert len(effectswitch.find_rows(at([6, 10]))) == 2
    # x 2 (key 0) and x 3 (key 1) are two columns: one badge each, the first found wins
    assert len(effectswitch.find_rows(at([2, 3]))) == 1


def test_a_capture_too_small_for_a_badge_is_an_error():
    with pytest.raises(RuntimeError):
        effectswitch.find_rows(np.full((60, 51), GROUND, np.uint8))


@pytest.mark.parametrize("states, first_user", [
    ([], 0),
    (["on", "on", "dim", "on", "off"], 3),
    (["on", "on", "on", "on", "dim", "on"], 2),
    (["on", "on", "on", "dim", "on"], 4),
    (["on", "off"], 2),
])
def test_user_rows(states, first_user):
    rows = rows_of(states)
    assert effectswitch.user_rows(rows) == rows[first_user:]
    assert effectswitch._added(rows, None) == rows[first_user:]
    assert effectswitch._added(rows, 0) == rows
    assert effectswitch._added(rows, -1) == rows[-1:]


def test_user_rows_keeps_the_callers_rows():
    rows = [[10, BADGE_X, "on"], (40, BADGE_X, "dim"), [70, BADGE_X, "on"]]
    assert effectswitch.user_rows(rows) == [[70, BADGE_X, "on"]]
    assert effectswitch.user_rows(rows)[0] is rows[2]
