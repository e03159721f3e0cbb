"""Simulated editor windows whose captures are composed from the badge
templates on a dark panel, and the OCR stand-in on the search path."""
import itertools
import os
import sys

import numpy as np
import pytest

import effectswitch
from standin_desktop import EDITOR_IMAGE, desktop  # noqa: F401 (the fixture)

sys.path.insert(0, os.path.join(os.environ["OX_SOURCE_DIR"], "switchmarks"))
import draw_badges  # noqa: E402

GROUND = 38      # the panel
HEADER = 60      # the selected row's header
PARAM = 72       # a highlighted parameter line
BADGE_X = 20


def row_ys(count, scale=1.0):
    return [round(30 * scale) + round(60 * scale) * i for i in range(count)]


def badge_size(dpi):
    """(TH, TW) of the templates at a window's DPI, halves rounded up."""
    return round(21 * dpi / 96 + 1e-9), round(23 * dpi / 96 + 1e-9)


def panel(states, height=400, width=700, selected=None, param=None, ys=None, scale=None):
    """A grey capture with one badge per state at x = BADGE_X, rows 60 pixel
    rows apart from y = 30 (or at `ys`); the header of row `selected` drawn
    lighter; `param` (first, last) a lit parameter line. With `scale`, the
    badges and their spacing are drawn as a display of that scale draws
    them."""
    gray = np.full((height, width), GROUND, np.uint8)
    ys = ys or row_ys(len(states), scale or 1.0)
    images = draw_badges.badges(scale) if scale else effectswitch._T
    th, tw = images["on"].shape
    if selected is not None:
        y = ys[selected]
        gray[y - 3:y + th + 3, BADGE_X + tw + 2:BADGE_X + 420] = HEADER
    if param is not None:
        gray[param[0]:param[1] + 1, BADGE_X + 30:BADGE_X + 420] = PARAM
    for state, y in zip(states, ys):
        gray[y:y + th, BADGE_X:BADGE_X + tw] = images[state]
    return gray


def rows_of(states, ys=None, scale=1.0):
    ys = ys or row_ys(len(states), scale)
    return [(y, BADGE_X, s) for s, y in zip(states, ys)]


def noisy(gray, sigma, seed=1):
    """gray with grey noise of standard deviation `sigma`."""
    noise = np.random.default_rng(seed).normal(0, sigma, gray.shape)
    return np.clip(np.round(gray + noise), 0, 255).astype(np.uint8)


def write_ppm(path, rgb):
    h, w = rgb.shape[:2]
    with open(path, "wb") as f:
        f.write(b"P6\n%d %d\n255\n" % (w, h))
        f.write(np.ascontiguousarray(rgb, np.uint8).tobytes())
    return str(path)


def grey_ppm(path, gray):
    return write_ppm(path, np.repeat(gray[:, :, None], 3, axis=2))


@pytest.fixture
def editor(desktop, tmp_path):
    """editor(gray, left, top, clicks=[(area, gray)]) shows an editor main
    window with the capture `gray` at screen point (left, top), already in
    the foreground; `front` windows lie in front of it; `missing` and
    `oem_code_page` are the desktop's, further keys the window's."""
    names = itertools.count()

    def show(gray, left=100, top=50, clicks=(), cursor=(5, 7), front=(), missing=(), oem_code_page=437, **more):
        h, w = gray.shape
        win = {"hwnd": 0x500, "pid": 10, "image": EDITOR_IMAGE, "class": "Premiere Pro",
               "menu": [{"caption": "File", "id": 1}], "rect": [left, top, left + w, top + h],
               "pixels": grey_ppm(tmp_path / ("capture%d.ppm" % next(names)), gray),
               "clicks": [{"area": list(area), "pixels": grey_ppm(tmp_path / ("capture%d.ppm" % next(names)), g)}
                          for area, g in clicks], **more}
        return desktop({"windows": [*front, win], "foreground": 0x500, "cursor": list(cursor),
                        "missing": list(missing), "oem_code_page": oem_code_page})

    return show


@pytest.fixture
def ocr(tmp_path, monkeypatch):
    """The OCR stand-in as the system's PowerShell (under $SystemRoot):
    ocr(["name", "param"]) queues the texts of the next runs; .runs() lists
    the arguments of each run so far."""
    standin = os.path.join(os.environ["OX_SOURCE_DIR"], "tools", "standins", "powershell")
    system = tmp_path / "Windows" / "System32" / "WindowsPowerShell" / "v1.0"
    system.mkdir(parents=True)
    (system / "powershell.exe").symlink_to(standin)
    monkeypatch.setenv("SystemRoot", str(tmp_path / "Windows"))
    runs = tmp_path / "ocr_runs"
    runs.mkdir()
    monkeypatch.setenv("OCR_RUNS", str(runs))
    queue = tmp_path / "ocr_queue"
    monkeypatch.setenv("OCR_QUEUE", str(queue))

    class Ocr:
        def __call__(self, texts):
            queue.write_text("".join(t + "\n" for t in texts), encoding="utf-8")

        def runs(self):
            n = len(list(runs.glob("*.args")))
            return [(runs / ("run%d.args" % i)).read_text().splitlines() for i in range(n)]

        def image(self, i):
            return runs / ("run%d.png" % i)

        def script(self, i):
            return (runs / ("run%d.ps1" % i)).read_text(encoding="utf-8")

    return Ocr()
