"""Draws the three "fx" badge images (23 x 21, 8-bit grey PNG) and writes
them, base64-encoded, to badges.inc for the module.

    /usr/bin/python3 switchmarks/draw_badges.py

badges(scale) draws them as a display scaled by that factor would (tests
compose captures of scaled displays from it).
"""
import base64
import pathlib
import struct
import zlib

import numpy as np

W, H = 23, 21
GROUND = 38
SUPER = 4  # subsamples per pixel side

# Strokes of the italic "fx" as segments in pixel coordinates (x, y) of an
# upright glyph; the italic slant is applied when drawing.
STROKES = [
    ((7.0, 16.0), (7.0, 7.0)),    # f stem
    ((7.0, 7.0), (8.0, 5.0)),     # f shoulder
    ((8.0, 5.0), (10.5, 5.0)),    # f hook
    ((5.0, 9.0), (10.0, 9.0)),    # f bar
    ((11.0, 10.0), (16.0, 16.0)), # x falling stroke
    ((16.0, 10.0), (11.0, 16.0)), # x rising stroke
]
SLANT = 0.22   # x shift per row above the baseline
BASELINE = 16.0
WIDTH = 1.6    # stroke width in pixels


def coverage(segments, width, shift_y=0.0, slant=SLANT, scale=1.0):
    """Anti-aliased coverage (0..1) of thick segments, by supersampling, on a
    canvas of the badge's size times `scale`."""
    h, w = round(H * scale), round(W * scale)
    ys, xs = np.mgrid[0:h * SUPER, 0:w * SUPER]
    px = (xs + 0.5) / SUPER / scale
    py = (ys + 0.5) / SUPER / scale
    hit = np.zeros(px.shape, bool)
    for (x0, y0), (x1, y1) in segments:
        x0 += (BASELINE - y0) * slant
        x1 += (BASELINE - y1) * slant
        y0 += shift_y
        y1 += shift_y
        dx, dy = x1 - x0, y1 - y0
        t = np.clip(((px - x0) * dx + (py - y0) * dy) / max(dx * dx + dy * dy, 1e-9), 0, 1)
        d = np.hypot(px - (x0 + t * dx), py - (y0 + t * dy))
        hit |= d <= width / 2
    return hit.reshape(h, SUPER, w, SUPER).mean(axis=(1, 3))


def shade(cover, ink):
    return np.round(GROUND + cover * (ink - GROUND)).astype(np.uint8)


def badges(scale=1.0):
    on = shade(coverage(STROKES, WIDTH, scale=scale), 200)
    dim = shade(coverage(STROKES, WIDTH, shift_y=1.0, scale=scale), 92)
    strike = [((0.0, 0.0), (float(W), float(H)))]
    letters = coverage(STROKES, WIDTH, scale=scale)
    line = coverage(strike, 1.4, slant=0.0, scale=scale)
    off = shade(np.maximum(letters, line), 236)
    return {"on": on, "dim": dim, "off": off}


def png(image):
    """An 8-bit greyscale, non-interlaced PNG of `image`."""
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)
    h, w = image.shape
    raw = b"".join(b"\0" + image[y].tobytes() for y in range(h))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 0, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def main():
    out = pathlib.Path(__file__).with_name("badges.inc")
    lines = ["// Written by draw_badges.py: the badge PNGs in base64, in TPL's order."]
    for name, image in badges().items():
        lines.append('{"%s", "%s"},' % (name, base64.b64encode(png(image)).decode("ascii")))
    out.write_text("\n".join(lines) + "\n", encoding="ascii")


if __name__ == "__main__":
    main()
