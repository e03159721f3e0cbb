"""No synthetic key stroke lands outside the editor: each key sequence waits
for a window of the editor's process (for the speed dialog's keys, the dialog
or a child of it) in the foreground, else nothing more happens and the
result says "focus"."""
import pytest

import hostcontrol
from conftest import editor, item

FOCUS = {"ok": False, "why": "focus"}
OK = {"ok": True, "why": ""}
MENU = [item("Clip", sub=[item("Speed/Duration...\tCtrl+R", 11602), item("Optical Flow", 11524)])]
CLOSES = {"close_on_enter": True, "close_after": 250}
OTHER = {"hwnd": 3, "pid": 2, "thread": 22, "image": "C:\\other.exe"}


def scene(foreground=3, lock=False, opens=None, changes=(), windows=()):
    """The editor (window 5 of process 10) behind another program's window 3;
    `opens` are the windows the "ctrl+r" command opens 120 ms later."""
    commands = {"11602": {"open": opens, "after": 120}} if opens else {}
    return {"thread": 1, "foreground": foreground, "foreground_lock": lock,
            "foreground_changes": [{"at": at, "hwnd": h} for at, h in changes],
            "windows": [*windows, editor(5, MENU, commands=commands), OTHER]}


def commands(d):
    return [(c, a[2]) for c, a in d.effects() if c in ("PostMessageW", "SendMessageTimeoutW")]


@pytest.mark.parametrize("call", [
    hostcontrol.apply,
    lambda: hostcontrol.send(nofocus="key", post=True),
    lambda: hostcontrol.speed_dialog(50),
])
def test_another_program_that_keeps_the_foreground_gets_no_key_and_no_command(desktop, call):
    d = desktop(scene(lock=True, opens={"hwnd": 900, **CLOSES}))
    assert call() == FOCUS
    assert d.keys() == [] and commands(d) == []


@pytest.mark.parametrize("kwargs", [{"nofocus": True}, {"quick": True}, {"nofocus": "other"}])
def test_a_delivery_without_keys_needs_no_focus(desktop, kwargs):
    d = desktop(scene(lock=True))
    assert hostcontrol.send(**kwargs) == OK
    assert commands(d) == [("SendMessageTimeoutW", 11524)]


def test_any_window_of_the_editor_process_takes_the_keys(desktop):
    d = desktop(scene(foreground=7, lock=True, windows=[{"hwnd": 7, "pid": 10, "class": "Panel"}]))
    assert hostcontrol.apply() == OK
    assert d.keys() == [(16, 0), (51, 0), (51, 2), (16, 2)]


def test_a_posted_command_stays_posted_when_enter_finds_another_program_in_front(desktop):
    d = desktop(scene())
    assert hostcontrol.send(cid=77, post=True, enter=True, quick=True) == FOCUS
    assert commands(d) == [("PostMessageW", 77)] and d.keys() == []
    # Focused first, then the user clicks elsewhere during the pause before Enter.
    d = desktop(scene(changes=[(1500, 3)]))
    assert hostcontrol.send(cid=77, post=True, enter=True) == FOCUS
    assert commands(d) == [("PostMessageW", 77)]
    assert d.keys() == [(16, 0), (51, 0), (51, 2), (16, 2)]


# The speed dialog's timeline: focused at 400 ms, Shift+3, the command at
# 1200, the dialog found at 1320 and hidden, focused at 1720, Ctrl+A at 2120,
# "5" at 2120, "0" at 2160, Enter at 2400.
SHIFT_3 = [(16, 0), (51, 0), (51, 2), (16, 2)]
CTRL_A = [(17, 0), (65, 0), (65, 2), (17, 2)]


def test_the_dialog_keys_need_the_dialog_itself_in_front(desktop):
    d = desktop(scene(foreground=5, lock=True, opens={"hwnd": 900, **CLOSES}))
    assert hostcontrol.speed_dialog(50) == FOCUS
    assert d.keys() == SHIFT_3
    assert ("SetWindowPos", [900, 0, -32000, -32000, 0, 0, 21]) in d.effects()
    assert d.calls("(closed)") == []


def test_a_child_window_of_the_dialog_in_front_takes_the_dialog_keys(desktop):
    d = desktop(scene(opens=[{"hwnd": 900, **CLOSES}, {"hwnd": 901, "parent": 900, "class": "Edit"}],
                      changes=[(1800, 901)]))
    assert hostcontrol.speed_dialog(50) == OK
    assert d.keys()[4:] == CTRL_A + [(53, 0), (53, 2), (48, 0), (48, 2), (13, 0), (13, 2)]
    assert all(e["foreground"] == 901 for e in d.calls("keybd_event")[4:])


@pytest.mark.parametrize("at, typed", [(2100, []), (2140, [(53, 0), (53, 2)]), (2300, [(53, 0), (53, 2), (48, 0), (48, 2)])])
def test_the_dialog_losing_the_foreground_stops_the_keys(desktop, at, typed):
    d = desktop(scene(opens={"hwnd": 900, **CLOSES}, changes=[(at, 3)]))
    assert hostcontrol.speed_dialog(50) == FOCUS
    assert d.keys() == SHIFT_3 + (CTRL_A if typed or at > 2120 else []) + typed
    assert all(e["foreground"] != 3 for e in d.calls("keybd_event"))


@pytest.mark.parametrize("foreground", [3, 0])
def test_type_needs_an_editor_window_in_front(desktop, foreground):
    d = desktop(scene(foreground=foreground))
    assert hostcontrol._type("12") == FOCUS
    assert d.keys() == []
    d = desktop(scene(foreground=5, changes=[(40, 3)]))
    assert hostcontrol._type("12") == FOCUS
    assert d.keys() == [(49, 0), (49, 2)]
