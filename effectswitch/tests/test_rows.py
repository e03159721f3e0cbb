import numpy as np
import pytest

import effectswitch
from conftest import BADGE_X, GROUND, panel, rows_of


def test_find_rows_reads_each_badge_state_top_first():
    states = ["on", "on", "dim", "off", "on"]
    assert effectswitch.find_rows(panel(states)) == rows_of(states)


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
