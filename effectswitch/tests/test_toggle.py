import numpy as np
import pytest

import effectswitch
from conftest import BADGE_X, EDITOR_IMAGE, GROUND, badge_size, noisy, panel, row_ys

STATES = ["on", "on", "dim", "on", "off", "dim"]   # user rows: on, off, dim
LEFT, TOP = 100, 50


def centre(j):
    y = 30 + 60 * (3 + j % 3)
    return LEFT + BADGE_X + 11, TOP + y + 10


def area(j):
    x, y = centre(j)
    return (x - 2, y - 2, x + 3, y + 3)


def after(j, state):
    states = list(STATES)
    states[3 + j % 3] = state
    return panel(states)


@pytest.mark.parametrize("j, hide, now", [(0, None, "off"), (0, True, "off"), (1, None, "on"), (1, False, "on"),
                                          (-2, None, "on"), (2, None, "off")])
def test_click_and_verify(editor, j, hide, now):
    d = editor(panel(STATES), LEFT, TOP, clicks=[(area(j), after(j, now))])
    assert effectswitch.toggle(j, hide) == {"ok": True, "changed": True, "state": now}
    moves = [e["args"] for e in d.calls("SetCursorPos")]
    assert moves == [list(centre(j)), [5, 7]]
    assert [e["args"][0] for e in d.calls("mouse_event")] == [2, 4]
    assert d.sleeps() == [50, 40, 50, 250]
    assert len(d.calls("PrintWindow")) == 2


def test_grey_noise_leaves_the_fixed_rows_and_the_clicked_badge_alone(editor):
    # a "dim" fixed row read as "on" would move the user rows down by one
    d = editor(noisy(panel(STATES), 2), LEFT, TOP, clicks=[(area(0), noisy(after(0, "off"), 2))])
    assert effectswitch.toggle(0, None) == {"ok": True, "changed": True, "state": "off"}
    assert d.calls("SetCursorPos")[0]["args"] == list(centre(0))


@pytest.mark.parametrize("j, hide", [(0, False), (1, True), (2, False)])
def test_already_right(editor, j, hide):
    d = editor(panel(STATES), LEFT, TOP)
    state = STATES[3 + j]
    assert effectswitch.toggle(j, hide) == {"ok": True, "changed": False, "state": state}
    assert d.calls("mouse_event", "SetCursorPos") == []


def test_a_click_that_did_nothing(editor):
    editor(panel(STATES), LEFT, TOP)
    assert effectswitch.toggle(0, True) == {"ok": False, "changed": True, "state": "on"}


def test_without_verify_no_second_capture(editor):
    d = editor(panel(STATES), LEFT, TOP)
    assert effectswitch.toggle(0, 1, verify=False) == {"ok": True, "changed": True, "state": None}
    assert len(d.calls("PrintWindow")) == 1 and d.sleeps() == [50, 40, 50]


def test_the_row_gone_after_the_click(editor):
    shorter = panel(STATES[:4])
    editor(panel(STATES), LEFT, TOP, clicks=[(area(1), shorter), (area(2), shorter)])
    assert effectswitch.toggle(1, False) == {"ok": True, "changed": True, "state": "?"}
    editor(panel(STATES), LEFT, TOP, clicks=[(area(2), shorter)])
    assert effectswitch.toggle(2, True) == {"ok": False, "changed": True, "state": "?"}
    # counted from the end: gone too, no error once clicked
    editor(panel(STATES), LEFT, TOP, clicks=[(area(0), shorter)])
    assert effectswitch.toggle(-3, None) == {"ok": False, "changed": True, "state": "?"}


def test_the_check_after_the_click_counts_rows_from_base(editor):
    # base 0: row 0 is the fixed "on" row; the check must read row 0 again,
    # not the first user row (still "on")
    x, y = LEFT + BADGE_X + 11, TOP + 30 + 10
    editor(panel(STATES), LEFT, TOP, clicks=[((x - 2, y - 2, x + 3, y + 3), panel(["off"] + STATES[1:]))])
    assert effectswitch.toggle(0, True, base=0) == {"ok": True, "changed": True, "state": "off"}


def covering(pid, over):
    """A window of process `pid` over the screen rectangle `over`."""
    return {"hwnd": 0x900, "pid": pid, "image": "C:\\Windows\\notepad.exe" if pid != 10 else EDITOR_IMAGE,
            "rect": list(over)}


@pytest.mark.parametrize("pid, clicked", [(77, False), (10, True)])
def test_no_click_where_another_programs_window_lies(editor, pid, clicked):
    # the window in front lies over user row 0's badge: another program's
    # takes the click, one of the editor's own (a panel) passes it on
    x, y = centre(0)
    d = editor(panel(STATES), LEFT, TOP, clicks=[(area(0), after(0, "off"))],
               front=[covering(pid, (x - 30, y - 30, x + 30, y + 30))])
    result = effectswitch.toggle(0, True)
    if clicked:
        assert result == {"ok": True, "changed": True, "state": "off"}
    else:
        assert result == {"ok": False, "why": "covered"}
        assert d.calls("mouse_event", "SetCursorPos") == []
    asked, = d.calls("WindowFromPoint")
    assert asked["args"] == [x, y]
    # a badge elsewhere is clicked whatever covers row 0
    assert effectswitch.toggle(1, None)["changed"] is True


@pytest.mark.parametrize("scale, dpi", [(1.25, 120), (1.5, 144), (2.0, 192)])
def test_the_badge_centre_at_the_windows_display_scale(editor, scale, dpi):
    gray = panel(STATES, height=round(400 * scale), scale=scale)
    th, tw = badge_size(dpi)
    x, y = LEFT + BADGE_X + tw // 2, TOP + row_ys(6, scale)[3] + th // 2
    states = list(STATES)
    states[3] = "off"
    d = editor(gray, LEFT, TOP, clicks=[((x, y, x + 1, y + 1), panel(states, height=round(400 * scale), scale=scale))],
               dpi=dpi)
    assert effectswitch.toggle(0, None) == {"ok": True, "changed": True, "state": "off"}
    assert d.calls("SetCursorPos")[0]["args"] == [x, y]


def test_without_the_dpi_call_the_templates_stay_at_96(editor):
    d = editor(panel(STATES), LEFT, TOP, clicks=[(area(0), after(0, "off"))], dpi=192, missing=["GetDpiForWindow"])
    assert effectswitch.toggle(0, None) == {"ok": True, "changed": True, "state": "off"}
    assert d.calls("SetCursorPos")[0]["args"] == list(centre(0))


def test_missing_rows_and_editor(editor, desktop):
    editor(panel(STATES), LEFT, TOP)
    assert effectswitch.toggle(3, None) == {"ok": False, "why": "not visible", "rows": 3}
    assert effectswitch.toggle(9, None, base=0) == {"ok": False, "why": "not visible", "rows": 6}
    with pytest.raises(IndexError):
        effectswitch.toggle(-4, None)
    editor(panel(["on", "on"]), LEFT, TOP)
    assert effectswitch.toggle(0, None) == {"ok": False, "why": "not visible", "rows": 0}
    desktop({"windows": []})
    assert effectswitch.toggle(0, None) == {"ok": False, "why": "premiere"}


def test_focuses_the_editor_first(editor):
    d = editor(panel(STATES), LEFT, TOP, clicks=[(area(0), after(0, "off"))])
    effectswitch.toggle(0, None)
    calls = [e["call"] for e in d.entries()]
    assert calls.index("GetForegroundWindow") < calls.index("GetWindowRect")


def test_click_puts_the_cursor_back(desktop):
    d = desktop({"windows": [], "cursor": [40, 41]})
    effectswitch._click(300.0, 200)
    assert [(e["call"], e["args"]) for e in d.entries()] == [
        ("GetCursorPos", []), ("SetCursorPos", [300, 200]), ("Sleep", [50]), ("mouse_event", [2, 0, 0, 0, 0]),
        ("Sleep", [40]), ("mouse_event", [4, 0, 0, 0, 0]), ("Sleep", [50]), ("SetCursorPos", [40, 41])]


def test_hostcontrol_is_called_through_the_module(editor, monkeypatch):
    editor(panel(STATES), LEFT, TOP)
    focused = []
    monkeypatch.setattr(effectswitch.hostcontrol, "_windows", lambda: [0x500, 0x777])
    monkeypatch.setattr(effectswitch.hostcontrol, "_foreground", focused.append)
    assert effectswitch.toggle(0, False)["changed"] is False
    assert focused == [0x500]
    monkeypatch.setattr(effectswitch.hostcontrol, "_windows", lambda: 1 / 0)
    with pytest.raises(ZeroDivisionError):
        effectswitch.selected()
