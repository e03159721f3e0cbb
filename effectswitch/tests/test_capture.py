import ctypes
import json
import os
import subprocess
import sys

import numpy as np
import pytest

import effectswitch
from conftest import write_ppm


def test_module_frame():
    assert list(effectswitch._T) == ["on", "dim", "off"]
    assert (effectswitch.TH, effectswitch.TW) == (21, 23)
    for image in effectswitch._T.values():
        assert image.dtype == np.uint8 and image.shape == (21, 23)
    bi = effectswitch._BI
    assert [f[0] for f in bi._fields_] == ["s", "w", "h", "p", "b", "c", "si", "x", "y", "u", "i"]
    assert ctypes.sizeof(bi) == 40 and bi.h.offset == 8 and bi.b.offset == 14 and bi.i.offset == 36
    script = effectswitch.OCR_PS
    assert script.startswith("\nparam($p)\n") and script.endswith("\n") and script.count("\n") == 15
    assert effectswitch.hostcontrol.__name__ == "hostcontrol"


def test_grey_values_and_screen_origin(desktop, tmp_path):
    colours = np.array([[[255, 255, 255], [0, 0, 0], [255, 0, 0], [0, 255, 0], [0, 0, 255]]], np.uint8)
    rgb = np.repeat(colours, 3, axis=0)
    d = desktop({"windows": [{"hwnd": 0x40, "rect": [-30, 20, -25, 23], "pixels": write_ppm(tmp_path / "w.ppm", rgb)}]})
    gray, left, top = effectswitch.grab(0x40)
    assert (left, top) == (-30, 20)
    assert gray.dtype == np.uint8 and gray.shape == (3, 5)
    assert gray.tolist() == [[255, 0, 76, 150, 29]] * 3
    calls = [e["call"] for e in d.entries()]
    assert calls == ["GetWindowRect", "GetWindowDC", "CreateCompatibleDC", "CreateCompatibleBitmap", "SelectObject",
                     "PrintWindow", "GetDIBits", "DeleteDC", "DeleteObject", "ReleaseDC"]
    printed, = d.calls("PrintWindow")
    assert printed["args"][2] == 2
    dib, = d.calls("GetDIBits")
    assert dib["args"][2:5] == [0, 3, [40, 5, -3, 1, 32, 0, 0, 0, 0, 0, 0]] and dib["args"][5] == 0
    assert dib["result"] == 3
    # every object released: the bitmap only once its context is gone
    assert all(e["result"] for e in d.calls("DeleteDC", "DeleteObject", "ReleaseDC"))


def test_a_window_that_draws_nothing_is_black(desktop):
    desktop({"windows": [{"hwnd": 0x40, "rect": [0, 0, 6, 4]}]})
    gray, _, _ = effectswitch.grab(0x40)
    assert gray.shape == (4, 6) and not gray.any()


@pytest.mark.parametrize("scenario", [{"windows": []}, {"windows": [{"hwnd": 0x40, "rect": [5, 5, 5, 9]}]}])
def test_an_empty_rectangle_is_an_opencv_error(desktop, scenario):
    desktop(scenario)
    with pytest.raises(RuntimeError, match="OpenCV"):
        effectswitch.grab(0x40)


def test_dpi_awareness_is_asked_at_import(tmp_path):
    journal = tmp_path / "journal.jsonl"
    env = dict(os.environ, OX_DESKTOP="", OX_JOURNAL=str(journal))
    subprocess.run([sys.executable, "-c", "import effectswitch"], env=env, check=True)
    calls = [json.loads(line) for line in journal.read_text().splitlines()]
    assert [(c["call"], c["args"]) for c in calls] == [("SetProcessDpiAwareness", [2])]


def test_an_import_without_shcore_keeps_the_awareness_it_has(tmp_path):
    scenario = tmp_path / "desktop.json"
    scenario.write_text(json.dumps({"missing": ["SetProcessDpiAwareness"]}))
    journal = tmp_path / "journal.jsonl"
    env = dict(os.environ, OX_DESKTOP=str(scenario), OX_JOURNAL=str(journal))
    subprocess.run([sys.executable, "-c", "import effectswitch"], env=env, check=True)
    assert journal.read_text() == ""
