import random

import pytest

import remap
from oracle import curve_of_rows
from sample_project import CLIP, FRAME, TICKS, project_text, write_project


def with_keyframes(tmp_path, keyframes, upper="4.0"):
    """A project whose clip 0 (seq-main) carries the given keyframe text."""
    text = project_text(clips=1, remapped_upper=upper if upper is not None else "x")
    text = text.replace("<Keyframes>0,0.000000000000000000000000,6,0,0,0,0,0;</Keyframes>",
                        f"<Keyframes>{keyframes}</Keyframes>")
    if upper is None:
        text = text.replace("\t\t<UpperBound>x</UpperBound>\n", "")
    path = str(tmp_path / "p.prproj")
    write_project(path, text)
    return path


def read(path, **kwargs):
    return remap.read_curve(path, 0, CLIP, "seq-main", **kwargs)


def test_constant_speed_reads_back_as_a_straight_line(tmp_path):
    r = read(with_keyframes(tmp_path, f"0,0.0,6,0,0,0,0,0;{49 * FRAME},4.0,6,0,0,0,0,0;"))
    assert list(r) == ["has", "len", "srcLen", "pts", "rows", "err"]
    assert r["pts"] == [[0.0, 0.0], [1.0, 1.0]] and r["len"] == 1.96 and r["srcLen"] == 4.0
    assert r["rows"] == 2 and r["err"] < 1e-12


def test_source_length_from_the_last_row_without_upper_bound(tmp_path):
    r = read(with_keyframes(tmp_path, f"0,0.0,6;{49 * FRAME},4.0,6;", upper=None))
    assert r["srcLen"] == 4.0 and r["pts"][-1] == [1.0, 1.0]


@pytest.mark.parametrize("keyframes", [
    "", "0,0,6;", f"-5,0,6;0,1,6;", "0,1;5,2;", f"0,0,6;1.5,1,6;x,y,z;", f"0,0,6;{FRAME},1,6.5;",
    f"{FRAME},1,6;{FRAME},2,6;",   # no span
    f"0,0,6;{FRAME},0,6;",         # source length 0 from the last row
])
def test_no_usable_curve(tmp_path, keyframes):
    assert read(with_keyframes(tmp_path, keyframes, upper=None)) == {"has": False}


def test_clip_without_time_remapping(tmp_path, project):
    assert remap.read_curve(project(clips=2), CLIP, 2 * CLIP) == {"has": False}


def test_clip_not_found(project):
    with pytest.raises(ValueError, match=r"^the clip was not found in the saved project$"):
        remap.read_curve(project(clips=2), 0, CLIP)   # one in each sequence
    with pytest.raises(ValueError):
        remap.read_curve(project(clips=2), CLIP, 2 * CLIP, "seq-other")


def test_ticks_are_made_ints_first(tmp_path):
    path = with_keyframes(tmp_path, f"0,0,6;{FRAME},1,6;")
    assert remap.read_curve(path, 0.9, CLIP + 0.7, "seq-main")["has"]


@pytest.mark.parametrize("remapped, start, max_kf, outcome", [
    (True, None, 8, FileNotFoundError),       # the file is read before the ticks are made ints
    (True, float("nan"), 8, ValueError),
    (True, float("inf"), 8, OverflowError),
    (True, "x", 8, ValueError),
    (False, 0, None, {"has": False}),          # max_kf is first used on a curve
    (True, 0, None, TypeError),
])
def test_arguments_fail_where_the_reading_first_uses_them(tmp_path, project, remapped, start, max_kf, outcome):
    if start is None:
        path = str(tmp_path / "missing")
    else:
        path = with_keyframes(tmp_path, f"0,0,6;{FRAME},1,6;") if remapped else project(clips=1)
    if isinstance(outcome, dict):
        assert remap.read_curve(path, start, CLIP, "seq-main", max_kf) == outcome
    else:
        with pytest.raises(outcome):
            remap.read_curve(path, start, CLIP, "seq-main", max_kf)


def test_referenced_but_missing_parameter(tmp_path):
    path = with_keyframes(tmp_path, "0,0,6;")
    text = remap._read(path).replace('<TimeComponentParam ObjectID="701"', '<TimeComponentParam ObjectID="799"')
    write_project(path, text)
    with pytest.raises(ValueError, match="object TimeComponentParam 701 not found"):
        read(path)


def test_rows_with_bad_fields_are_skipped(tmp_path):
    r = read(with_keyframes(tmp_path, f";;0,0,6;junk;1.5,2,6; {FRAME} , 2.0 ,6,9;;"))
    assert r["rows"] == 2 and r["len"] == FRAME / TICKS


def test_falling_source_comes_back_non_decreasing(tmp_path):
    r = read(with_keyframes(tmp_path, f"0,0,6;{10 * FRAME},3,6;{20 * FRAME},1,6;{30 * FRAME},4,6;"))
    ys = [y for _, y in r["pts"]]
    assert ys == sorted(ys) and ys[-1] == 1.0


def test_lone_ramp_reads_as_a_straight_line(tmp_path):
    r = read(with_keyframes(tmp_path, f"0,0,7;{40 * FRAME},4,8;"))
    assert r["pts"] == [[0.0, 0.0], [1.0, 1.0]]


def test_max_kf_bounds_the_points(tmp_path):
    keyframes = "".join(f"{i * FRAME},{(i % 2) * 0.3 + i * 0.1},6;" for i in range(30))
    path = with_keyframes(tmp_path, keyframes, upper="6")
    for max_kf in (2, 4, 8):
        assert 2 <= len(read(path, max_kf=max_kf)["pts"]) <= max_kf
    assert len(read(path, max_kf=0)["pts"]) >= 2   # all passes run, the ends stay


@pytest.mark.parametrize("seed", range(25))
def test_reading_matches_the_numpy_arithmetic(tmp_path, seed):
    rng = random.Random(seed)
    pts = [[0, 0]]
    for _ in range(rng.randint(1, 5)):
        pts.append([pts[-1][0] + rng.uniform(0.2, 2), pts[-1][1] + rng.uniform(0, 0.4)])
    text, _ = remap.native_rows(pts, 5.0, FRAME)
    rows = [(int(a), float(b), int(c)) for a, b, c, *_ in (r.split(",") for r in text[:-1].split(";"))]
    max_kf = rng.choice([3, 8])
    r = read(with_keyframes(tmp_path, text, upper="5.0"), max_kf=max_kf)
    assert (r["pts"], r["err"]) == curve_of_rows(rows, 5.0, max_kf)
    assert r["rows"] == len(rows) and r["len"] == (rows[-1][0] - rows[0][0]) / TICKS


def test_apply_then_read_curve_round_trip(project, tmp_path):
    dst = str(tmp_path / "copy.prproj")
    res = remap.apply(project(clips=2), dst, CLIP, 2 * CLIP, [[0, 0], [1, 0.25], [3, 1]], FRAME, "seq-main")
    r = remap.read_curve(dst, CLIP, CLIP + res["ticks"], "seq-main")
    assert r["has"] and r["srcLen"] == 4.0 and r["len"] == res["seconds"] - FRAME / TICKS
    assert r["pts"][0] == [0.0, 0.0] and r["pts"][-1] == [1.0, 1.0]
    assert r["err"] < 0.01
