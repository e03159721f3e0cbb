import pytest

import hostcontrol
from conftest import EDITOR_IMAGE, editor, item, nest

MENU = [item("&File", sub=[item("x", 1)])]


def test_constants():
    assert hostcontrol.OPTICAL_FLOW == 11524
    assert hostcontrol.WM_COMMAND == 273
    assert hostcontrol.MF_BYPOSITION == 1024
    assert hostcontrol.SAFE_IDS == {11517, *range(13124, 13140)}
    assert hostcontrol.PANEL_LABEL == "Oxtavel Graph"


def test_no_editor_gives_an_empty_list(desktop):
    desktop({"windows": [{"hwnd": 1, "pid": 2, "image": "C:\\Windows\\explorer.exe", "menu": MENU}]})
    assert hostcontrol._windows() == []


def test_editor_windows_in_z_order(desktop):
    desktop({
        "processes": [{"pid": 20, "image": "D:\\ADOBE PREMIERE PRO.EXE"}, {"pid": 30, "image": EDITOR_IMAGE, "denied": True}],
        "windows": [
            {"hwnd": 7, "pid": 20, "menu": MENU},                       # letter case differs
            editor(8, MENU, visible=False),
            editor(9, None),                                            # no menu bar
            {"hwnd": 10, "pid": 30, "menu": MENU},                      # process cannot be opened
            {"hwnd": 11, "pid": 40, "image": "C:\\Adobe Premiere Pro.exe.bak", "menu": MENU},
            {"hwnd": 12, "pid": 41, "menu": MENU},                      # image name unreadable
            editor(5, MENU),
        ],
    })
    assert hostcontrol._windows() == [7, 5]


def test_every_opened_process_is_closed(desktop):
    d = desktop({"windows": [editor(5, MENU), {"hwnd": 6, "pid": 3, "image": "C:\\a.exe", "menu": MENU}]})
    hostcontrol._windows()
    opened = [e["result"] for e in d.calls("OpenProcess")]
    assert len(opened) == 2 and sorted(opened) == sorted(e["args"][0] for e in d.calls("CloseHandle"))


def bar(menu):
    return {"windows": [editor(5, {"hmenu": 500, "items": menu})]}


@pytest.mark.parametrize("levels, found", [(0, 11524), (3, 11524), (4, 0)])
def test_find_searches_four_levels(desktop, levels, found):
    desktop(bar(nest(levels, item("Optical Flow", 11524))))
    assert hostcontrol._find(500) == found


@pytest.mark.parametrize("search, levels, found", [
    (lambda m: hostcontrol._item_by_text(m, "Go"), 4, 9),
    (lambda m: hostcontrol._item_by_text(m, "Go"), 5, 0),
    (lambda m: hostcontrol._item_by_accel(m, "ctrl+g"), 3, 9),
    (lambda m: hostcontrol._item_by_accel(m, "ctrl+g"), 4, 0),
])
def test_caption_searches_depth(desktop, search, levels, found):
    desktop(bar(nest(levels, item("&Go\tCtrl+G", 9))))
    assert search(500) == found


def test_item_by_text(desktop):
    desktop(bar([
        item("Edit", sub=[item("Save As", 3), item("save", 4)]),
        item("Save", sub=[item("S&ave\tCtrl+S", 6)]),            # opens a submenu: its own id is -1
        item("Save", 0),                                         # separator-like id 0
        item("&Save\tCtrl+S", 7),
    ]))
    assert hostcontrol._item_by_text(500, "Save") == 6
    assert hostcontrol._item_by_text(500, "Save\tCtrl+S") == 0
    assert hostcontrol._item_by_text(500, 5) == 0
    assert hostcontrol._item_by_text(500, "Save\ud800") == 0


@pytest.mark.parametrize("caption", ["&Sa&ve", "Sa&ve&", "&&Save", "Save\tCtrl+S\tmore", "&S&a&v&e\t&x"])
def test_item_by_text_takes_the_text_before_the_first_tab_without_any_ampersand(desktop, caption):
    desktop(bar([item("File", sub=[item(caption, 8)])]))
    assert hostcontrol._item_by_text(500, "Save") == 8


def test_item_by_accel(desktop):
    desktop(bar([
        item("File", sub=[item("ctrl+r", 2), item("Speed/Duration...\t CTRL+R ", 3)]),
        item("Other\tCtrl+R", 4),
    ]))
    assert hostcontrol._item_by_accel(500, "ctrl+r") == 3
    assert hostcontrol._item_by_accel(500, "CTRL+R") == 0
    desktop(bar([item("A\tB\t&Ctrl+R", 5), item("B\tCtrl+R", 6)]))
    assert hostcontrol._item_by_accel(500, "ctrl+r") == 6
    desktop(bar([item("Speed\tCtrl+R\tX", 5), item("Speed\tX\tCtrl+R", 6)]))
    assert hostcontrol._item_by_accel(500, "ctrl+r") == 6


@pytest.mark.parametrize("accel, lowered", [
    ("STRG+\u00c4", "strg+\u00e4"),
    ("Ctrl+\u0130", "ctrl+i\u0307"),       # one capital, two small characters
    ("CTRL+\u212a", "ctrl+k"),              # the Kelvin sign lowers to an ASCII letter
    ("\u0394\u03a3", "\u03b4\u03c2"),      # a final capital sigma lowers to the final form
])
def test_item_by_accel_lowers_as_the_host_does(desktop, accel, lowered):
    assert accel.lower() == lowered
    desktop(bar([item("Menu", sub=[item("x\t" + accel, 9)])]))
    assert hostcontrol._item_by_accel(500, lowered) == 9


@pytest.mark.parametrize("handle", [None, 0, 123456])
def test_searches_of_a_missing_menu_find_nothing(desktop, handle):
    desktop(bar([item("Optical Flow", 11524)]))
    assert hostcontrol._find(handle) == 0
    assert hostcontrol._item_by_text(handle, "Optical Flow") == 0
    assert hostcontrol._item_by_accel(handle, "x") == 0
    assert hostcontrol._fallback(handle) == 0
    assert hostcontrol._focus_timeline(handle, "Seq") == 0


def clip_menu(*branches):
    """A menu bar whose third menu holds `branches`, each a list of submenus
    of the second level."""
    return [item("File", sub=[item("a", 1)]), item("Edit", sub=[item("b", 2)]),
            item("Clip", sub=[item("branch", sub=b) for b in branches])]


@pytest.mark.parametrize("menu, found", [
    (clip_menu([item("Interp", sub=[item("a", 21), item("b", 22), item("c", 23)])]), 23),
    (clip_menu([item("plain", 30), item("T", sub=[item("a", 21), item("", 0), item("c", 23)])],
               [item("T", sub=[item("a", 41), item("b", 42), item("c", 43)])]), 43),
    (clip_menu([item("T", sub=[item("a", 21), item("s", sub=[item("x", 1)]), item("c", 23)])]), 0),
    (clip_menu([item("T", sub=[item("a", 21), item("b", 22)])]), 0),
    (clip_menu([item("T", sub=[item("a", 1), item("b", 2), item("c", 3), item("d", 4)])]), 0),
    ([item("File", sub=[item("a", 1)]), item("Edit", sub=[item("T", sub=[item("a", 1), item("b", 2), item("c", 3)])])], 0),
    (clip_menu([item("a", 1), item("T", sub=[item("a", 1), item("b", 2), item("c", 4294967295)])]), 0),
])
def test_fallback(desktop, menu, found):
    desktop(bar(menu))
    assert hostcontrol._fallback(500) == found


def window_menu(size, *subs):
    """A top-level menu of `size` items, the first ones opening `subs`."""
    items = [item("w", sub=s) for s in subs]
    return item("Window", sub=items + [item("i%d" % n, 100 + n) for n in range(size - len(items))])


@pytest.mark.parametrize("menu, found", [
    ([window_menu(26, [item("Seq 1", 61)])], 61),
    ([window_menu(25, [item("Seq 1", 61)])], 0),
    ([window_menu(26, [item("Seq 1", 61)]), window_menu(30, [item("Seq 1", 62)])], 62),
    ([window_menu(30, [item("Seq 1", 61)]), item("Help", sub=[item("h", 1)])], 61),
    ([window_menu(26, [item("Seq 1", 61), item("&Seq 1", 63)], [item("Seq &1", 64), item("Seq 1", 0)])], 64),
    ([window_menu(26, [item("Seq 1", 61), item("&Seq &1&", 65)])], 65),
    ([window_menu(26, [item("Seq 1\tX", 61), item("seq 1", 62), item("Seq 1 ", 63)])], 0),
    ([item("Window", sub=[item("Seq 1", 61)] + [item("i", n + 1) for n in range(30)])], 0),
    ([window_menu(26, [item("Seq 1", sub=[item("Seq 1", 65)])])], 0),
])
def test_focus_timeline(desktop, menu, found):
    desktop(bar(menu))
    assert hostcontrol._focus_timeline(500, "Seq 1") == found


def test_discovery_only_reads(desktop):
    d = desktop(bar(clip_menu([item("T", sub=[item("a", 21), item("b", 22), item("c", 23)])])))
    hostcontrol._windows()
    hostcontrol._find(500)
    hostcontrol._item_by_text(500, "a")
    hostcontrol._item_by_accel(500, "a")
    hostcontrol._fallback(500)
    hostcontrol._focus_timeline(500, "a")
    assert d.effects() == []
