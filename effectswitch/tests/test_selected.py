import os
import struct
import time

import numpy as np
import pytest

import effectswitch
from conftest import BADGE_X, GROUND, HEADER, badge_size, panel, row_ys, rows_of

TH = 21
STATES = ["on", "on", "dim", "on", "off"]

# The OCR script as PowerShell must receive it, line for line.
SCRIPT = r"""
param($p)
Add-Type -AssemblyName System.Runtime.WindowsRuntime
$null = [Windows.Media.Ocr.OcrEngine, Windows.Foundation, ContentType = WindowsRuntime]
$null = [Windows.Graphics.Imaging.BitmapDecoder, Windows.Foundation, ContentType = WindowsRuntime]
$null = [Windows.Storage.StorageFile, Windows.Foundation, ContentType = WindowsRuntime]
$asTask = ([System.WindowsRuntimeSystemExtensions].GetMethods() | Where-Object { $_.Name -eq 'AsTask' -and $_.GetParameters().Count -eq 1 -and $_.GetParameters()[0].ParameterType.Name -eq 'IAsyncOperation`1' })[0]
function Await($op, [Type]$type) { $task = $asTask.MakeGenericMethod($type).Invoke($null, @($op)); $task.Wait() | Out-Null; $task.Result }
$file = Await ([Windows.Storage.StorageFile]::GetFileFromPathAsync($p)) ([Windows.Storage.StorageFile])
$stream = Await ($file.OpenAsync([Windows.Storage.FileAccessMode]::Read)) ([Windows.Storage.Streams.IRandomAccessStream])
$decoder = Await ([Windows.Graphics.Imaging.BitmapDecoder]::CreateAsync($stream)) ([Windows.Graphics.Imaging.BitmapDecoder])
$bitmap = Await ($decoder.GetSoftwareBitmapAsync()) ([Windows.Graphics.Imaging.SoftwareBitmap])
$engine = [Windows.Media.Ocr.OcrEngine]::TryCreateFromUserProfileLanguages()
$result = Await ($engine.RecognizeAsync($bitmap)) ([Windows.Media.Ocr.OcrResult])
Write-Output $result.Text
"""


def png_size(path):
    data = path.read_bytes()
    assert data[:8] == b"\x89PNG\r\n\x1a\n"
    width, height, depth, colour = struct.unpack(">IIBB", data[16:26])
    return width, height, depth, colour


def test_the_lighter_header_is_selected_with_its_name(editor, ocr):
    ocr(["Gaussian Blur"])
    editor(panel(STATES, selected=3))
    assert effectswitch.selected() == {"ok": True, "sel": 3, "n": 5, "uj": 0, "state": "on", "name": "Gaussian Blur"}
    args, = ocr.runs()
    assert args[:5] == ["-NoProfile", "-ExecutionPolicy", "Bypass", "-File", args[4]]
    assert args[4].endswith("ox_row.ps1") and args[5].endswith("ox_row.png")
    assert ocr.script(0) == effectswitch.OCR_PS == SCRIPT
    # a strip of TH + 3 rows and 395 columns, tripled, with 30 pixels all round
    assert png_size(ocr.image(0)) == (395 * 3 + 60, (TH + 3) * 3 + 60, 8, 0)


def test_keys_come_in_order_and_the_param_line_follows(editor, ocr):
    ocr(["Transform", "Scale  100.0"])
    y = 30 + 60 * 4
    editor(panel(STATES, height=400, selected=4, param=(y + TH + 8, y + TH + 21)))
    result = effectswitch.selected()
    assert list(result) == ["ok", "sel", "n", "uj", "state", "name", "param"]
    assert result["param"] == {"band": [y + TH + 8, y + TH + 21], "text": "Scale  100.0"}
    assert (result["sel"], result["uj"], result["state"], result["name"]) == (4, 1, "off", "Transform")
    assert png_size(ocr.image(1))[1] == 14 * 3 + 60


def test_fixed_rows_and_base(editor, ocr):
    editor(panel(STATES, selected=1))
    assert effectswitch.selected()["uj"] == -1
    r = effectswitch.selected(base=0)
    assert r["sel"] == r["uj"] == 1
    assert effectswitch.selected(1)["uj"] == 0


def test_no_rows_and_no_editor(editor, desktop, ocr):
    editor(np.full((200, 400), GROUND, np.uint8))
    assert effectswitch.selected() == {"ok": False, "why": "no rows"}
    desktop({"windows": []})
    assert effectswitch.selected() == {"ok": False, "why": "premiere"}
    assert ocr.runs() == []


@pytest.mark.parametrize("states, selected, lift, want", [
    (["on"], 0, 0, [HEADER]),                   # a single row
    (["on", "on"], None, 0, [GROUND, GROUND]),  # equal levels
    (["on", "on", "on"], 1, 3, [GROUND, GROUND + 3, GROUND]),
])
def test_none_selected(editor, ocr, states, selected, lift, want):
    gray = panel(states, selected=selected)
    if lift:
        gray[gray == HEADER] = GROUND + lift
    editor(gray)
    assert effectswitch.selected() == {"ok": False, "why": "none selected", "levels": want}


def test_a_lead_of_exactly_4_counts(editor, ocr):
    gray = panel(["on", "on", "on"], selected=1)
    gray[gray == HEADER] = GROUND + 4
    editor(gray)
    assert effectswitch.selected()["sel"] == 1


def test_levels_round_halves_to_even(editor, ocr):
    gray = panel(["on", "on"])
    # 124 columns of the level block: half at 40, half at 41 -> 40.5 -> 40
    x = BADGE_X + 23 + 6
    gray[30:30 + TH, x:x + 62] = 40
    gray[30:30 + TH, x + 62:x + 124] = 41
    editor(gray)
    assert effectswitch.selected()["levels"] == [40, GROUND]


def test_ocr_failure_is_an_empty_name(editor, ocr, monkeypatch):
    editor(panel(STATES, selected=3))
    assert effectswitch.selected()["name"] == ""       # the engine read nothing
    monkeypatch.setenv("SystemRoot", "/nonexistent")
    assert effectswitch.selected()["name"] == ""       # no PowerShell


def test_ocr_that_outlasts_its_25_seconds_is_an_empty_name(editor, ocr, tmp_path, monkeypatch):
    temp = tmp_path / "temp"
    temp.mkdir()
    monkeypatch.setenv("TMPDIR", str(temp))
    monkeypatch.setenv("OCR_HANG", "60")   # prints the text, then hangs
    ocr(["Gaussian Blur"])
    editor(panel(STATES, selected=3))
    started = time.monotonic()
    assert effectswitch.selected() == {"ok": True, "sel": 3, "n": 5, "uj": 0, "state": "on", "name": ""}
    assert 25 <= time.monotonic() - started < 50
    assert list(temp.iterdir()) == []


def test_the_ocr_folder_is_removed(editor, ocr, tmp_path, monkeypatch):
    temp = tmp_path / "tempé"
    temp.mkdir()
    monkeypatch.setenv("TMPDIR", str(temp))
    gray = panel(STATES, selected=3)
    ocr(["Crop"])
    assert effectswitch._ocr(gray, BADGE_X, (210, 233)) == "Crop"
    assert list(temp.iterdir()) == []
    assert effectswitch._ocr(gray, gray.shape[1], (210, 233)) == ""   # an empty strip
    ocr(["Crop"])
    assert effectswitch._ocr(gray, 2 ** 32 + BADGE_X, (210, 233)) == ""  # far right: no wrap to BADGE_X
    assert ocr.runs()[1:] == []


def test_param_band_search(ocr):
    rows = rows_of(STATES)
    y = rows[2][0]
    # a band that starts at y0 + TH + 4 is the header's own
    assert effectswitch._param_band(panel(STATES, param=(y + TH + 4, y + TH + 20)), rows, 2) is None
    assert effectswitch._param_band(panel(STATES, param=(y + TH + 5, y + TH + 20)), rows, 2) == (y + TH + 5, y + TH + 20)
    # the last row: the search runs to the bottom of the capture
    last = rows[-1][0]
    gray = panel(STATES, height=last + TH + 30, param=(last + TH + 8, last + TH + 29))
    assert effectswitch._param_band(gray, rows, 4) == (last + TH + 8, last + TH + 29)
    assert effectswitch._bands(gray, BADGE_X, last + TH + 8, last + TH + 27) == []
    # a stretch far past the bottom is cut there, not wrapped to a few rows
    assert effectswitch._bands(gray, BADGE_X, 0, 2 ** 32 + 10) == effectswitch._bands(gray, BADGE_X, 0, gray.shape[0])
    assert effectswitch._bands(gray, BADGE_X, 0, gray.shape[0]) != []


@pytest.mark.parametrize("code_page, name", [(850, "Gaußscher Weichzeichner"), (866, "Размытие по Гауссу")])
def test_names_are_read_in_the_consoles_code_page(editor, ocr, monkeypatch, code_page, name):
    monkeypatch.setenv("OCR_CODE_PAGE", str(code_page))
    ocr([name])
    editor(panel(STATES, selected=3), oem_code_page=code_page)
    assert effectswitch.selected()["name"] == name


def test_line_ends_of_the_ocr_text_become_newlines(editor, ocr):
    ocr([r"Scale\r\n100.0\rUniform"])
    editor(panel(STATES, selected=3))
    assert effectswitch.selected()["name"] == "Scale\n100.0\nUniform"


def test_only_the_systems_powershell_runs(editor, ocr, tmp_path, monkeypatch):
    decoys = tmp_path / "decoys"
    decoys.mkdir()
    for name in ("powershell", "powershell.exe"):
        (decoys / name).write_text("#!/bin/sh\necho decoy\ntouch %s/ran\n" % decoys)
        (decoys / name).chmod(0o755)
    monkeypatch.chdir(decoys)
    monkeypatch.setenv("PATH", str(decoys) + os.pathsep + os.environ["PATH"])
    ocr(["Crop"])
    editor(panel(STATES, selected=3))
    assert effectswitch.selected()["name"] == "Crop"
    assert not (decoys / "ran").exists()


@pytest.mark.parametrize("scale, dpi", [(1.25, 120), (1.5, 144), (2.0, 192)])
def test_the_strips_and_blocks_follow_the_windows_display_scale(editor, ocr, scale, dpi):
    th, tw = badge_size(dpi)
    height = round(500 * scale)
    ys = row_ys(len(STATES), scale)
    y = ys[3]
    # the name strip is TH + 3 rows; a line starting at y0 + TH + 4 is still the header's
    ocr(["Crop"])
    editor(panel(STATES, height=height, selected=3, param=(y + th + 4, y + th + 17), scale=scale), dpi=dpi)
    assert effectswitch.selected() == {"ok": True, "sel": 3, "n": 5, "uj": 0, "state": "on", "name": "Crop"}
    assert png_size(ocr.image(0))[1] == (th + 3) * 3 + 60
    # one row lower it is the parameter line
    ocr(["Crop", "Scale"])
    editor(panel(STATES, height=height, selected=3, param=(y + th + 5, y + th + 18), scale=scale), dpi=dpi)
    assert effectswitch.selected()["param"] == {"band": [y + th + 5, y + th + 18], "text": "Scale"}
    # a level block TH rows high from TW + 6 right of the badge, its upper
    # half at 40 and its lower at 42: shifted, or of the unscaled height, it
    # reads below 41
    gray = panel(STATES, height=height, scale=scale)
    x = BADGE_X + tw + 6
    gray[ys[0]:ys[0] + th // 2, x:x + 124] = 40
    gray[ys[0] + th // 2:ys[0] + th, x:x + 124] = 42
    editor(gray, dpi=dpi)
    assert effectswitch.selected() == {"ok": False, "why": "none selected", "levels": [41] + [GROUND] * 4}
