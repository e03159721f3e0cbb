import gzip
import os
import signal
import subprocess
import sys
import time

import pytest

import remap


@pytest.mark.parametrize("data, ok", [
    (b"", False),
    (b"<a/>", True),
    (b"<a><b></a>", False),
    (b"<a/><b/>", False),
    (b"<a/>text", False),
    (b"<a>&undefined;</a>", False),
    (b"<a><!-- <!DOCTYPE --></a>", False),
    (b"<a>&lt;!ENTITY</a>", True),
    (b"<a><![CDATA[<!ENTITY]]></a>", False),
    ('\ufeff<?xml version="1.0" encoding="UTF-8"?><a>é</a>'.encode(), True),
    (b'<?xml version="1.0" encoding="ISO-8859-1"?><a>\xe9</a>', True),
    (b"<a>\xff</a>", False),
    (b"<a>", False),
])
def test_wellformed(data, ok):
    assert remap.wellformed(data) is ok


def test_wellformed_takes_bytes_only():
    assert remap.wellformed(bytearray(b"<a/>"))
    with pytest.raises(TypeError):
        remap.wellformed("<a/>")


def test_write_gz_round_trip_over_a_stale_part_file(tmp_path):
    dst = tmp_path / "out.prproj"
    (tmp_path / "out.prproj.part").write_bytes(b"left from an earlier run")
    dst.write_bytes(b"old")
    assert remap.write_gz(str(dst), b"<a>new</a>" * 1000) is None
    assert gzip.decompress(dst.read_bytes()) == b"<a>new</a>" * 1000
    assert not (tmp_path / "out.prproj.part").exists()


def test_write_gz_into_a_missing_folder_leaves_nothing(tmp_path):
    with pytest.raises(FileNotFoundError):
        remap.write_gz(str(tmp_path / "missing" / "out"), b"x")
    assert not (tmp_path / "missing").exists()


def test_write_gz_failed_rename_keeps_dst_and_removes_the_part(tmp_path):
    dst = tmp_path / "out"
    dst.mkdir()
    (dst / "inside").write_bytes(b"keep")
    with pytest.raises(OSError):
        remap.write_gz(str(dst), b"x")
    assert (dst / "inside").read_bytes() == b"keep"
    assert not (tmp_path / "out.part").exists()


@pytest.mark.parametrize("delay", [0.0, 0.03, 0.1])
def test_an_interrupt_of_the_host_during_writes_leaves_no_temporary(tmp_path, delay):
    dst = tmp_path / "out.prproj"
    code = ("import remap, signal\n"
            "signal.signal(signal.SIGINT, signal.default_int_handler)\n"  # even where SIGINT came ignored
            "data = bytes(range(256)) * 40000\n"
            "print(flush=True)\n"
            f"while True: remap.write_gz({str(dst)!r}, data)\n")
    child = subprocess.Popen([sys.executable, "-c", code], stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    child.stdout.readline()
    time.sleep(delay)
    for _ in range(60):  # a busy host may take its time to see the interrupt
        child.send_signal(signal.SIGINT)
        try:
            err = child.communicate(timeout=1)[1]
            break
        except subprocess.TimeoutExpired:
            pass
    assert err.rstrip().endswith(b"KeyboardInterrupt")
    assert os.listdir(tmp_path) in ([], ["out.prproj"])
    if dst.exists():
        assert gzip.decompress(dst.read_bytes()) == bytes(range(256)) * 40000


def test_module_constants():
    assert remap.TICKS == 254016000000 and type(remap.TICKS) is int
    assert remap.ID == 'ObjectID="(\\d+)"'


def test_functions_take_their_parameters_by_keyword(tmp_path):
    s = '<VideoClipTrackItem ObjectID="1"><End>5</End><SubClip ObjectRef="2"/></VideoClipTrackItem>'
    assert remap.find_item(s=s, start=0, end=5, seq=None) == "1"
    assert remap._item(s=s, iid="1") == ("VideoClipTrackItem", 0, len(s))
    assert remap._block(s=s, tag="VideoClipTrackItem", oid="1") == (0, len(s))
    assert remap._se(x=s) == (0, 5)
    assert remap._set_se(x="<End>1</End>", st=0, en=2) == "<End>2</End>"
    assert remap._sequences(s=s) == {}
    assert remap._fmt(x=1) == "1." + "0" * 24
    assert remap._rdp(v=[0.0, 1.0], tol=0.1) == [0, 1]
    assert remap.native_rows(pts=[[0, 0], [1, 1]], src_len=1, frame_ticks=remap.TICKS // 25)[1] == remap.TICKS
    assert remap.wellformed(data=b"<a/>")
    remap.write_gz(dst=str(tmp_path / "x"), data=b"<a/>")
    assert remap._read_bytes(path=str(tmp_path / "x")) == remap._read(path=str(tmp_path / "x")).encode()
    with pytest.raises(ValueError):
        remap.read_curve(src=str(tmp_path / "x"), start=0, end=1, seq=None, max_kf=8)
    with pytest.raises(AttributeError):
        remap._clip_of(s='<VideoClipTrackItem ObjectID="1"></VideoClipTrackItem>', iid="1")
    assert remap.apply.__doc__ is None and remap.read_curve.__doc__ is None
