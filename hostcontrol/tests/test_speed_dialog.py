import math
import re

import pytest

import hostcontrol
from conftest import editor, item

SPEED_MENU = [item("Clip", sub=[item("Speed/Duration...\tCtrl+R", 11602)])]
DIGITS = {ord(c): c for c in "0123456789"} | {190: "."}


def scene(dialog=None, windows=(), menu=SPEED_MENU, hwnd=5, foreground=3):
    commands = {"11602": {"open": {"hwnd": 900, **(dialog or {})}, "after": 120}} if dialog is not None else {}
    return {"foreground": foreground,
            "windows": [*windows, editor(hwnd, menu, commands=commands),
                        {"hwnd": 3, "pid": 2, "thread": 22, "image": "C:\\other.exe"}]}


CLOSES = {"close_on_enter": True, "close_after": 250}


def typed(d):
    """The text typed by key presses while the dialog was in front."""
    return "".join(DIGITS[e["args"][0]] for e in d.calls("keybd_event")
                   if e["foreground"] == 900 and e["args"][2] == 0 and e["args"][0] in DIGITS)


def test_the_percentage_is_typed_into_the_hidden_dialog(desktop):
    d = desktop(scene(CLOSES))
    result = hostcontrol.speed_dialog(12.5)
    assert result == {"ok": True, "why": ""} and list(result) == ["ok", "why"]
    effects = d.effects()
    # Hidden right after the poll that found it, before the 0.4 s pause.
    hide = effects.index(("SetWindowLongW", [900, -20, 524288 | 32 | 128]))
    assert effects[hide - 1:hide + 4] == [
        ("Sleep", [10]),
        ("SetWindowLongW", [900, -20, 524288 | 32 | 128]),
        ("SetLayeredWindowAttributes", [900, 0, 0, 2]),
        ("SetWindowPos", [900, 0, -32000, -32000, 0, 0, 21]),
        ("Sleep", [400]),
    ]
    assert typed(d) == "12.5"
    presses = [e for e in d.calls("keybd_event")]
    assert [tuple(e["args"][::2]) for e in presses[:4]] == [(16, 0), (51, 0), (51, 2), (16, 2)]
    assert [tuple(e["args"][::2]) for e in presses[4:8]] == [(17, 0), (65, 0), (65, 2), (17, 2)]
    assert all(e["foreground"] == 900 for e in presses[4:])
    assert [tuple(e["args"][::2]) for e in presses[-2:]] == [(13, 0), (13, 2)]
    # focus 0.4, 0.8 before the command, 12 polls until the dialog shows,
    # 0.4 and focus 0.4, 4 typed keys, 0.2 before Enter, 3 polls until it closes
    assert d.sleeps() == [400, 800] + [10] * 12 + [400, 400] + [40] * 4 + [200] + [100] * 3
    assert d.calls("(closed)")[0]["t"] == d.clock() - 50


def test_the_command_is_posted_after_the_dialogs_were_counted(desktop):
    d = desktop(scene(CLOSES))
    hostcontrol.speed_dialog(100)
    names = [e["call"] for e in d.entries()]
    post = names.index("PostMessageW")
    assert d.calls("PostMessageW")[0]["args"] == [5, 273, 11602, 0]
    assert "EnumWindows" in names[names.index("Sleep", names.index("keybd_event")):post]


@pytest.mark.parametrize("percent, text", [
    (100, "100"), (12.5, "12.5"), (33.333333, "33.3333"), (10000, "10000"), (1, "1"),
    ("150", "150"), (1.00004, "1"), (99.99996, "100"), (250.05, "250.05"),
])
def test_typed_text(desktop, percent, text):
    d = desktop(scene(CLOSES))
    assert hostcontrol.speed_dialog(percent)["ok"]
    assert typed(d) == text


@pytest.mark.parametrize("percent", [0.5, 10000.5, math.nan, -5, "0.99"])
def test_out_of_range_touches_nothing(desktop, percent):
    d = desktop(scene(CLOSES))
    assert hostcontrol.speed_dialog(percent) == {"ok": False, "why": "range"}
    assert d.entries() == []


@pytest.mark.parametrize("percent, error", [("fast", ValueError), ([], TypeError), (None, TypeError)])
def test_a_percentage_that_is_no_number_raises(desktop, percent, error):
    d = desktop(scene(CLOSES))
    with pytest.raises(error):
        hostcontrol.speed_dialog(percent)
    assert d.entries() == []


def test_no_ctrl_r_item(desktop):
    d = desktop(scene(CLOSES, menu=[item("Clip", sub=[item("Speed/Duration...\tCtrl+D", 11602)])]))
    assert hostcontrol.speed_dialog(50) == {"ok": False, "why": "no-menu"}
    assert d.effects() == []


def test_old_and_foreign_dialogs_do_not_count(desktop):
    d = desktop(scene(windows=[{"hwnd": 700, "pid": 10}, {"hwnd": 701, "pid": 10},
                               {"hwnd": 702, "pid": 10, "visible": False}, {"hwnd": 703, "pid": 2},
                               {"hwnd": 704, "pid": 10, "class": "Other"}]))
    result = hostcontrol.speed_dialog(50)
    assert result == {"ok": False, "why": "no-dialog fg=0x5 before=2"}
    assert d.sleeps() == [400, 800] + [10] * 1500
    assert d.calls("PostMessageW")[-1]["args"] == [5, 273, 11602, 0]
    assert [c for c, _ in d.effects()].count("SetWindowLongW") == 0


def test_no_dialog_reports_the_foreground_in_hex(desktop):
    d = desktop(scene(hwnd=0x7AB0))
    assert hostcontrol.speed_dialog(50)["why"] == "no-dialog fg=0x7ab0 before=0"
    assert d.clock() == 400 + 800 + 15000


def test_a_dialog_that_stays_open(desktop):
    d = desktop(scene({}))
    assert hostcontrol.speed_dialog(50) == {"ok": False, "why": "dialog-stuck"}
    # Enter follows the 0.2 s pause; then 100 polls of 0.1 s and no more.
    assert d.sleeps()[-101:] == [200] + [100] * 100
    assert d.effects()[-101] == ("keybd_event", [13, 0, 2, 0])
    assert d.calls("(closed)") == []


@pytest.mark.parametrize("close_after, result", [(10000, {"ok": True, "why": ""}),
                                                 (10001, {"ok": False, "why": "dialog-stuck"})])
def test_the_close_wait_ends_ten_seconds_after_enter(desktop, close_after, result):
    d = desktop(scene({"close_on_enter": True, "close_after": close_after}))
    assert hostcontrol.speed_dialog(50) == result
    enter = d.calls("keybd_event")[-1]["t"]
    assert d.clock() == enter + 10000


def test_two_new_dialogs_one_is_typed_into(desktop):
    scenario = scene()
    scenario["windows"][0]["commands"] = {"11602": {"open": [{"hwnd": 900, **CLOSES}, {"hwnd": 901, **CLOSES}]}}
    d = desktop(scenario)
    assert hostcontrol.speed_dialog(20) == {"ok": True, "why": ""}
    hidden = [a[0] for c, a in d.effects() if c == "SetWindowPos"]
    assert len(hidden) == 1 and hidden[0] in (900, 901)
    assert d.calls("(closed)")[0]["args"] == hidden


def test_a_sequence_timeline_is_focused_instead_of_shift_3(desktop):
    window = [item("Sequences", sub=[item("Seq 1", 61)])] + [item("i", 100 + n) for n in range(26)]
    d = desktop(scene(CLOSES, menu=SPEED_MENU + [item("Window", sub=window)]))
    assert hostcontrol.speed_dialog(50, seq="Seq 1")["ok"]
    assert d.calls("PostMessageW")[0]["args"] == [5, 273, 61, 0]
    assert (16, 0) not in d.keys()
    d = desktop(scene(CLOSES, menu=SPEED_MENU + [item("Window", sub=window)]))
    assert hostcontrol.speed_dialog(50, seq="Seq 2")["ok"]
    assert d.keys()[:4] == [(16, 0), (51, 0), (51, 2), (16, 2)]
    assert [e["args"] for e in d.calls("PostMessageW")] == [[5, 273, 11602, 0]]


def test_quick_changes_nothing(desktop):
    runs = []
    for quick in (False, True):
        d = desktop(scene(CLOSES))
        hostcontrol.speed_dialog(42, quick=quick)
        runs.append(d.entries())
    assert runs[0] == runs[1]


@pytest.mark.parametrize("text, keys, refused", [
    ("1.a2", "1.", "'a'"),
    ("\u0663.\uff15", "3.5", None),       # digits of other scripts, as int() reads them
    ("7\u00b2", "7", "'\u00b2'"),          # a superscript is no digit to int()
    ("12\ud800", "12", "'\\ud800'"),     # a lone surrogate
    ("", "", None),
])
def test_type_presses_what_int_reads_and_stops_where_it_refuses(desktop, text, keys, refused):
    d = desktop(scene(foreground=5))
    if refused:
        with pytest.raises(ValueError, match=re.escape("invalid literal for int() with base 10: " + refused)):
            hostcontrol._type(text)
    else:
        assert hostcontrol._type(text) is None
    expected = [190 if k == "." else ord(k) for k in keys]
    assert d.keys() == [(vk, flags) for vk in expected for flags in (0, 2)]
    assert d.sleeps() == [40] * len(keys)


def test_dialogs_and_hide(desktop):
    d = desktop(scene(windows=[{"hwnd": 700, "pid": 10, "exstyle": 8}, {"hwnd": 701, "pid": 11}]))
    assert hostcontrol._dialogs(10) == {700}
    hostcontrol._hide(700)
    assert d.effects()[0] == ("SetWindowLongW", [700, -20, 8 | 524288 | 32 | 128])
    hostcontrol._hide(12345)
    assert hostcontrol._dialogs(10 + 2**32) == set() and hostcontrol._dialogs(-1) == set()


@pytest.mark.parametrize("h", ["700", 700.0, [700]])
def test_hide_ignores_a_value_that_is_no_handle(desktop, h):
    d = desktop(scene(windows=[{"hwnd": 700, "pid": 10}]))
    assert hostcontrol._hide(h) is None
    assert d.effects() == []
