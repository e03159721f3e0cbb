import gzip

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


def test_module_constants():
    assert remap.TICKS == 254016000000 and type(remap.TICKS) is int
    assert remap.ID == 'ObjectID="(\\d+)"'
