import base64
import struct
import zlib

import switchmarks


def png_header(data):
    assert data[:8] == b"\x89PNG\r\n\x1a\n"
    length, kind = struct.unpack(">I4s", data[8:16])
    assert kind == b"IHDR" and length == 13
    return struct.unpack(">IIBBBBB", data[16:29])


def pixels(data):
    """The grey rows of a non-interlaced 8-bit greyscale PNG with filter 0."""
    pos, idat = 8, b""
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        if kind == b"IDAT":
            idat += data[pos + 8:pos + 8 + length]
        pos += 12 + length
    raw = zlib.decompress(idat)
    rows = [raw[y * 24:(y + 1) * 24] for y in range(21)]
    assert all(r[0] == 0 for r in rows)
    return [list(r[1:]) for r in rows]


def test_three_badges_in_order_as_greyscale_png():
    assert list(switchmarks.TPL) == ["on", "dim", "off"]
    assert [k for k in vars(switchmarks) if not k.startswith("__")] == ["TPL"]
    for text in switchmarks.TPL.values():
        assert isinstance(text, str) and "\n" not in text
        data = base64.b64decode(text, validate=True)
        assert base64.b64encode(data).decode() == text
        # width, height, bit depth, colour type, compression, filter, interlace
        assert png_header(data) == (23, 21, 8, 0, 0, 0, 0)


def test_badges_look_as_described():
    on, dim, off = (pixels(base64.b64decode(switchmarks.TPL[k])) for k in ("on", "dim", "off"))
    ground = on[0][-1]
    assert dim[0][-1] == ground and ground < 60
    brightest = {k: max(map(max, img)) for k, img in (("on", on), ("dim", dim), ("off", off))}
    assert brightest["dim"] < brightest["on"] < brightest["off"]
    # the greyed letters sit one row lower
    first_ink = [next(y for y, row in enumerate(img) if max(row) > ground + 20) for img in (on, dim)]
    assert first_ink[1] == first_ink[0] + 1
    # the strike runs from the top-left to the bottom-right corner
    assert off[0][0] > 200 and off[20][22] > 200 and on[0][0] == ground


def test_the_shipped_badges_are_the_drawing_scripts(tmp_path):
    import os
    import sys
    sys.path.insert(0, os.path.join(os.environ["OX_SOURCE_DIR"], "switchmarks"))
    try:
        import draw_badges
    finally:
        sys.path.pop(0)
    drawn = {k: base64.b64encode(draw_badges.png(v)).decode() for k, v in draw_badges.badges().items()}
    assert drawn == switchmarks.TPL
