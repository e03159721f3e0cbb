import os

import pytest

import hostcontrol
from conftest import editor, item

SHIFT_3 = [(16, 0), (51, 0), (51, 2), (16, 2)]
ENTER = [(13, 0), (13, 2)]
OK = {"ok": True, "why": ""}

FLOW_MENU = [item("Clip", sub=[item("Optical Flow", 11524)])]


def timeline_menu(seq_id=61):
    window = [item("Sequences", sub=[item("Seq 1", seq_id)])] + [item("i", 100 + n) for n in range(26)]
    return FLOW_MENU + [item("Window", sub=window)]


def scene(*windows, foreground=3):
    """Editor windows in front of another program's foreground window."""
    return {"thread": 1, "foreground": foreground,
            "windows": [*windows, {"hwnd": 3, "pid": 2, "thread": 22, "image": "C:\\other.exe"}]}


def focusing(h):
    return [("AttachThreadInput", [1, 22, True]), ("SetForegroundWindow", [h]),
            ("AttachThreadInput", [1, 22, False]), ("Sleep", [400])]


def keys(sequence):
    return [("keybd_event", [vk, 0, flags, 0]) for vk, flags in sequence]


def sent(h, cid):
    return ("SendMessageTimeoutW", [h, 273, cid, 0, 2, 60000])


def posted(h, cid):
    return ("PostMessageW", [h, 273, cid, 0])


def test_apply_focuses_presses_shift_3_and_sends_the_optical_flow_command(desktop):
    d = desktop(scene(editor(5, FLOW_MENU)))
    result = hostcontrol.apply()
    assert result == OK and list(result) == ["ok", "why"]
    assert d.effects() == focusing(5) + keys(SHIFT_3) + [("Sleep", [600]), sent(5, 11524)]


def test_no_editor_or_no_command_presses_nothing(desktop):
    d = desktop(scene(editor(5, [item("File", sub=[item("Save", 1)])])))
    assert hostcontrol.send() == {"ok": False, "why": "no-menu"}
    assert hostcontrol.send(post=True, enter=True) == {"ok": False, "why": "no-menu"}
    assert hostcontrol.open_panel() is False
    assert d.effects() == []
    desktop(scene())
    assert hostcontrol.apply() == {"ok": False, "why": "no-menu"}


def test_the_first_window_with_a_command_is_used(desktop):
    fallback = [item("File", sub=[item("a", 1)]), item("Edit", sub=[item("b", 2)]),
                item("Clip", sub=[item("b", sub=[item("T", sub=[item("x", 71), item("y", 72), item("z", 73)])])])]
    d = desktop(scene(editor(5, [item("File", sub=[item("Save", 1)])]), editor(6, fallback)))
    assert hostcontrol.send() == OK
    assert d.effects()[1] == ("SetForegroundWindow", [6])
    assert d.effects()[-1] == sent(6, 73)


def test_the_fixed_id_wins_over_the_menu_shape(desktop):
    both = [item("File", sub=[item("a", 1)]), item("Edit", sub=[item("b", 2)]),
            item("Clip", sub=[item("Video", sub=[item("T", sub=[item("x", 71), item("y", 72), item("z", 73)])]),
                              item("Optical Flow", 11524)])]
    d = desktop(scene(editor(5, {"hmenu": 500, "items": both})))
    assert hostcontrol._find(500) == 11524 and hostcontrol._fallback(500) == 73
    assert hostcontrol.send() == OK
    assert d.effects()[-1] == sent(5, 11524)


def test_a_given_id_goes_to_the_first_window_without_a_menu_search(desktop):
    d = desktop(scene(editor(5, [item("File", sub=[item("Save", 1)])]), editor(6, FLOW_MENU)))
    assert hostcontrol.send(cid=5, quick=True) == OK
    assert d.effects() == [sent(5, 5)]
    assert d.calls("GetMenuItemID") == []


def test_quick_skips_focusing(desktop):
    d = desktop(scene(editor(5, timeline_menu())))
    assert hostcontrol.send(quick=True, seq="Seq 1", post=True) == OK
    assert d.effects() == [posted(5, 11524)]


@pytest.mark.parametrize("nofocus, seq, steps, pause", [
    (False, "", keys(SHIFT_3), 600),
    (0, "Seq 1", [posted(5, 61)], 600),
    (False, "Seq 9", keys(SHIFT_3), 600),
    (False, "Seq \ud800", keys(SHIFT_3), 600),
    (True, "Seq 1", [], 300),
    ("key", "Seq 1", keys(SHIFT_3), 600),
    (1, "Seq 1", [], 600),
    ("yes", "", [], 600),
])
def test_timeline_focus(desktop, nofocus, seq, steps, pause):
    d = desktop(scene(editor(5, timeline_menu())))
    assert hostcontrol.send(seq=seq, nofocus=nofocus) == OK
    assert d.effects() == focusing(5) + steps + [("Sleep", [pause]), sent(5, 11524)]


def test_post_with_enter_presses_enter_after_a_pause(desktop):
    d = desktop(scene(editor(5, FLOW_MENU)))
    assert hostcontrol.send(cid=77, post=True, enter=True) == OK
    tail = d.effects()[-4:]
    assert tail == [posted(5, 77), ("Sleep", [1500])] + keys(ENTER)
    assert d.clock() == 400 + 600 + 1500


def test_posting_reports_success_even_without_enter(desktop):
    d = desktop(scene(editor(5, FLOW_MENU)))
    assert hostcontrol.send(post=True) == OK
    assert d.effects()[-1] == posted(5, 11524)


@pytest.mark.parametrize("window, clock", [({"hung": True}, 1000), ({"busy": 60001}, 61000)])
def test_a_command_not_handled_in_time_is_a_timeout(desktop, window, clock):
    d = desktop(scene(editor(5, FLOW_MENU, **window)))
    assert hostcontrol.send() == {"ok": False, "why": "timeout"}
    assert d.clock() == clock


def test_a_busy_window_that_answers_in_time(desktop):
    d = desktop(scene(editor(5, FLOW_MENU, busy=60000)))
    assert hostcontrol.send() == OK
    assert d.clock() == 61000


def test_foreground_already_in_front_returns_at_once(desktop):
    d = desktop(scene(editor(5, FLOW_MENU), foreground=5))
    assert hostcontrol._foreground(5) is None
    assert d.effects() == []
    hostcontrol._foreground(3)
    assert d.effects() == [("AttachThreadInput", [1, 1010, True]), ("SetForegroundWindow", [3]),
                           ("AttachThreadInput", [1, 1010, False]), ("Sleep", [400])]


def test_foreground_without_a_foreground_window_still_tries(desktop):
    d = desktop(scene(editor(5, FLOW_MENU), foreground=0))
    hostcontrol._foreground(5)
    assert d.effects() == [("AttachThreadInput", [1, 0, True]), ("SetForegroundWindow", [5]),
                           ("AttachThreadInput", [1, 0, False]), ("Sleep", [400])]


def test_open_panel_posts_the_item_found_by_its_caption(desktop):
    panel = [item("Window", sub=[item("Extensions", sub=[item("&Oxtavel Graph", 901)])])]
    d = desktop(scene(editor(5, FLOW_MENU), editor(6, panel)))
    assert hostcontrol.open_panel() is True
    assert d.effects() == [posted(6, 901)]
    d = desktop(scene(editor(6, panel)))
    assert hostcontrol.open_panel("Oxtavel") is False
    assert hostcontrol.open_panel(label="Extensions") is False
    assert d.effects() == []


def test_open_panel_default_is_fixed_at_import(desktop, monkeypatch):
    d = desktop(scene(editor(6, [item("W", sub=[item("Oxtavel Graph", 901), item("Other", 902)])])))
    monkeypatch.setattr(hostcontrol, "PANEL_LABEL", "Other")
    assert hostcontrol.open_panel() is True
    assert d.effects() == [posted(6, 901)]


def test_sample_editor_desktop(monkeypatch, tmp_path):
    """The editor desktop shipped beside the tests, as a demonstration runs it."""
    monkeypatch.setenv("OX_DESKTOP", os.path.join(os.path.dirname(__file__), "editor_desktop.json"))
    monkeypatch.setenv("OX_JOURNAL", str(tmp_path / "journal.jsonl"))
    assert hostcontrol._windows() == [4100]
    assert hostcontrol.apply() == OK
    assert hostcontrol.send(seq="Sequence 01", post=True) == OK
    assert hostcontrol.open_panel() is True
    assert hostcontrol.speed_dialog(150, seq="Sequence 01") == OK


def test_keyword_arguments_and_a_command_id_that_is_no_integer(desktop):
    d = desktop(scene(editor(5, FLOW_MENU)))
    with pytest.raises(TypeError):
        hostcontrol.send(cid=1.5)
    assert hostcontrol.send(cid=True, post=1, enter=0, quick="yes", seq=None, nofocus=None) == OK
    assert d.effects() == [posted(5, 1)]


@pytest.mark.parametrize("cid, wparam", [(2**31 - 1, 2**31 - 1), (2**31, -2**31), (2**32 - 1, -1), (-5, -5)])
def test_a_given_id_is_passed_as_a_signed_32_bit_integer(desktop, cid, wparam):
    d = desktop(scene(editor(5, FLOW_MENU)))
    assert hostcontrol.send(cid=cid, quick=True, post=True) == OK
    assert d.effects() == [posted(5, wparam)]


@pytest.mark.parametrize("cid", [2**32, -2**31 - 1, 2**70])
def test_a_given_id_beyond_32_bits_is_refused_before_anything_is_done(desktop, cid):
    d = desktop(scene(editor(5, FLOW_MENU)))
    with pytest.raises(OverflowError):
        hostcontrol.send(cid=cid, post=True)
    assert d.effects() == []


def test_window_and_menu_handles_keep_their_full_width(desktop):
    h, menu = 2**40 + 5, 2**40 + 7
    d = desktop(scene(editor(h, {"hmenu": menu, "items": FLOW_MENU})))
    assert hostcontrol._windows() == [h]
    assert hostcontrol._find(menu) == 11524
    assert hostcontrol.send(post=True) == OK
    assert d.effects() == focusing(h) + keys(SHIFT_3) + [("Sleep", [600]), posted(h, 11524)]
