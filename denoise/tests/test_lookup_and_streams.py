import os
import subprocess
import sys

import pytest


def test_constants(denoise):
    assert denoise.NO_WINDOW == 134217728
    assert denoise.COMP == "acompressor=threshold=0.06310:ratio=3:attack=15:release=250:makeup=1.58489:knee=3"
    assert (denoise.LUFS, denoise.PEAK_DB, denoise.MARGIN) == (-16.0, -4.2, 0.4)
    assert denoise.LIMIT == "alimiter=limit=0.58884:attack=5:release=60:level=0"
    assert denoise.ROOT == os.path.join(os.environ["LOCALAPPDATA"], "Oxtavel")
    assert denoise.HERE == os.path.dirname(os.path.abspath(denoise.__file__))


def test_root_without_localappdata_is_relative(denoise, tmp_path):
    env = {k: v for k, v in os.environ.items() if k != "LOCALAPPDATA"}
    env["PYTHONPATH"] = denoise.HERE
    (tmp_path / "Oxtavel" / "bin").mkdir(parents=True)
    (tmp_path / "Oxtavel" / "bin" / "deep-filter.exe").write_text("")
    code = "import denoise; print(denoise.ROOT); print(denoise.ready()); print(denoise.deep_filter())"
    out = subprocess.run([sys.executable, "-c", code], env=env, cwd=tmp_path,
                         capture_output=True, text=True, check=True).stdout.split("\n")
    assert out[:3] == [os.path.join(".", "Oxtavel"), "True", os.path.join(".", "Oxtavel", "bin", "deep-filter.exe")]


def test_deep_filter_beside_the_module_comes_first(denoise, tmp_path, monkeypatch):
    here, root = tmp_path / "here", tmp_path / "root"
    (root / "bin").mkdir(parents=True)
    here.mkdir()
    monkeypatch.setattr(denoise, "HERE", str(here))
    monkeypatch.setattr(denoise, "ROOT", str(root))
    # The search path is never consulted.
    (tmp_path / "deep-filter.exe").symlink_to("/bin/true")
    monkeypatch.setenv("PATH", f"{tmp_path}:{os.environ['PATH']}")
    assert (denoise.deep_filter(), denoise.ready()) == (None, False)
    (root / "bin" / "deep-filter.exe").write_text("")
    assert denoise.deep_filter() == str(root / "bin" / "deep-filter.exe")
    (here / "deep-filter.exe").write_text("")
    assert (denoise.deep_filter(), denoise.ready()) == (str(here / "deep-filter.exe"), True)


def test_ffprobe_is_taken_from_beside_the_product_ffmpeg(denoise, media, tmp_path, monkeypatch):
    assert denoise._ffmpeg() == "ffmpeg"
    ff = tmp_path / "ffmpeg"
    ff.mkdir()
    (ff / "ffmpeg.exe").symlink_to("/usr/bin/ffmpeg")
    (ff / "ffprobe.exe").write_text("#!/bin/sh\nprintf '0\\n1\\n2\\n3\\n'\n")
    (ff / "ffprobe.exe").chmod(0o755)
    monkeypatch.setattr(denoise, "ROOT", str(tmp_path))
    assert denoise._ffmpeg() == str(ff / "ffmpeg.exe")
    assert denoise.count_streams(media["two"]) == 4
    assert denoise._streams(media["two"], [9]) == [3]


@pytest.mark.parametrize("name, count", [("two", 2), ("gap", 3), ("video", 0), ("missing", 0)])
def test_count_streams(denoise, media, tmp_path, name, count):
    path = media.get(name, tmp_path / "missing.mkv")
    assert denoise.count_streams(path) == count
    assert denoise.count_streams(str(path)) == count


def test_count_streams_never_raises(denoise, media):
    assert denoise.count_streams(12) == 0
    assert denoise.count_streams(None) == 0
    # A NUL ends no path early: the probe cannot start.
    assert denoise.count_streams(f"{media['two']}\0.mkv") == 0


@pytest.mark.parametrize("name, request_, selected", [
    ("two", 0, [0]), ("two", 1, [0]), ("two", -4, [0]), ("two", 3, [0, 1, 1]), ("two", True, [0]),
    ("two", [5], [1]), ("two", [-1], [-1]), ("two", [], []), ("two", "12", [1, 1]), ("two", (1.9, "0"), [1, 0]),
    ("gap", [2, 0], [2, 0]), ("gap", [2, 2, 0], [2, 2, 0]),
    # No audio stream, or no probe: the request as it stands.
    ("video", 2, [0, 1]), ("video", [7, -1], [7, -1]), ("missing", 1, [0]), ("missing", [5], [5]),
    ("two\0", 3, [0, 1, 2]),
])
def test_stream_selection(denoise, media, tmp_path, name, request_, selected):
    path = f"{media[name[:-1]]}\0" if name.endswith("\0") else media.get(name, tmp_path / "missing.mkv")
    assert denoise._streams(path, request_) == selected


def test_stream_request_that_is_not_a_number_raises(denoise, tmp_path):
    with pytest.raises(ValueError):
        denoise._streams(tmp_path / "missing.mkv", ["x"])
    with pytest.raises(TypeError):
        denoise._streams(tmp_path / "missing.mkv", [None])
    with pytest.raises(TypeError):
        denoise._streams(tmp_path / "missing.mkv", 2.5)


@pytest.mark.parametrize("strength, db", [
    (-10, 0.0), (0, 0.0), (0.13, 0.0), (0.14, 0.1), (1, 0.4), (25, 9.0), (50, 18.0), (70, 25.2),
    (99, 35.6), (99.8, 35.9), (99.89, 36.0), (99.9, 100.0), (100, 100.0), (150, 100.0),
    ("50", 18.0), (True, 0.4), (float("inf"), 100.0), (float("-inf"), 0.0),
])
def test_atten_db(denoise, strength, db):
    assert denoise.atten_db(strength) == db


def test_atten_db_conversion_errors(denoise):
    with pytest.raises(ValueError):
        denoise.atten_db("loud")
    with pytest.raises(TypeError):
        denoise.atten_db(None)
