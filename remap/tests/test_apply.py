import gzip
import os
import re

import pytest

import remap
from sample_project import CLIP, FRAME, TICKS, project_text, write_project
from threads import threads

RAMP = [[0, 0], [1, 0.25], [3, 1]]  # three seconds over a four-second source


def read(path):
    return gzip.decompress(open(path, "rb").read()).decode()


def start_end(s, oid):
    a, b = remap._item(s, oid)[1:]
    return remap._se(s[a:b])


def test_apply_writes_the_curve_and_moves_the_later_clips(project, tmp_path):
    src, dst = project(clips=3), str(tmp_path / "copy.prproj")
    r = remap.apply(src, dst, CLIP, 2 * CLIP, RAMP, FRAME, "seq-main")
    assert list(r) == ["ticks", "seconds", "delta", "srcLen", "rows"]
    assert r == {"ticks": 75 * FRAME, "seconds": 3.0, "delta": 75 * FRAME - CLIP, "srcLen": 4.0, "rows": 3}
    assert type(r["ticks"]) is int and type(r["delta"]) is int and type(r["srcLen"]) is float
    s = read(dst)
    assert start_end(s, "100") == (0, CLIP)                       # before: stays
    assert start_end(s, "101") == (CLIP, CLIP + r["ticks"])       # the clip
    assert start_end(s, "102") == (2 * CLIP + r["delta"], 3 * CLIP + r["delta"])
    assert start_end(s, "501") == (CLIP, 2 * CLIP)                # audio under the clip starts before its end
    assert start_end(s, "502") == (2 * CLIP + r["delta"], 3 * CLIP + r["delta"])
    assert start_end(s, "900") == (0, CLIP)                       # another sequence
    a, b = remap._clip_of(s, "101")
    clip = s[a:b]
    assert '<Source ObjectRef="400"/><TimeRemapping ObjectRef="903"/>' in clip
    assert "<InPoint>0</InPoint>" in clip and f"<OutPoint>{r['ticks']}</OutPoint>" in clip
    text, ticks = remap.native_rows(RAMP, 4.0, FRAME)
    assert ticks == r["ticks"]
    tail = s[s.index('<TimeRemapping ObjectID="903"'):]
    assert tail == (
        '<TimeRemapping ObjectID="903" ClassID="ace5148e-9c9b-40ed-9f82-64cb67308464" Version="2">\n'
        '\t\t<Keyframes ObjectRef="904"/>\n\t</TimeRemapping>\n'
        '\t<TimeComponentParam ObjectID="904" ClassID="278ae1f9-ab7b-4dff-a53c-21029a399a9d" Version="9">\n'
        '\t\t<Name>Speed</Name>\n\t\t<IsLocked>false</IsLocked>\n'
        '\t\t<DiscontinuousInterpolate>false</DiscontinuousInterpolate>\n\t\t<LowerBound>0</LowerBound>\n'
        '\t\t<UpperBound>4.0</UpperBound>\n'
        '\t\t<StartKeyframe>-91445760000000000,0.000000000000000000000000,0,0,0,0,0,0</StartKeyframe>\n'
        f'\t\t<Keyframes>{text}</Keyframes>\n\t\t<CurrentValue>1</CurrentValue>\n'
        '\t\t<Node Version="1">\n\t\t\t<Properties Version="1">\n'
        '\t\t\t\t<ECP.Slider.Expanded>true</ECP.Slider.Expanded>\n\t\t\t</Properties>\n\t\t</Node>\n'
        '\t\t<ParameterID>-1</ParameterID>\n\t</TimeComponentParam>\n</PremiereData>\n')
    assert remap.wellformed(s.encode())
    assert not os.path.exists(dst + ".part")
    # Everything else passes through unchanged.
    saved = read(src)
    # 19 new lines; the moved items 101, 102 and 502 have Start and End on one line now.
    assert saved.count("\n") + 19 - 3 == s.count("\n")
    assert saved[:saved.index('<VideoClipTrackItem ObjectID="101"')] == s[:s.index('<VideoClipTrackItem ObjectID="101"')]


def test_without_seq_the_first_listing_sequence_owns_the_clip(project, tmp_path):
    dst = str(tmp_path / "copy.prproj")
    r = remap.apply(project(clips=3), dst, CLIP, 2 * CLIP, RAMP, FRAME, None, 0, "Ramped")
    s = read(dst)
    assert start_end(s, "102")[0] == 2 * CLIP + r["delta"]
    assert "<Name>Ramped</Name>" in s and "<Name>Other</Name>" in s and "<Name>Main</Name>" not in s


def test_empty_seq_searches_everything_but_owns_nothing(project, tmp_path):
    dst = str(tmp_path / "copy.prproj")
    r = remap.apply(project(clips=3), dst, CLIP, 2 * CLIP, RAMP, FRAME, seq="", name="Ramped")
    s = read(dst)
    assert start_end(s, "101") == (CLIP, CLIP + r["ticks"])
    assert start_end(s, "102") == (2 * CLIP, 3 * CLIP)
    assert "<Name>Main</Name>" in s


def test_zero_delta_moves_nothing_but_rewrites_the_clip_item(project, tmp_path):
    dst = str(tmp_path / "copy.prproj")
    r = remap.apply(project(clips=2), dst, 0, CLIP, [[0, 0], [2, 1]], FRAME, "seq-main")
    assert r["delta"] == 0 and r["ticks"] == CLIP
    assert start_end(read(dst), "101") == (CLIP, 2 * CLIP)


def test_float_ticks_give_a_float_delta(project, tmp_path):
    dst = str(tmp_path / "copy.prproj")
    r = remap.apply(project(clips=3), dst, float(CLIP), 2.0 * CLIP, RAMP, FRAME, "seq-main")
    assert type(r["delta"]) is float and r["delta"] == 75 * FRAME - CLIP
    assert start_end(read(dst), "102")[0] == 2 * CLIP + 75 * FRAME - CLIP


def test_items_at_the_old_end_move_and_one_tick_earlier_stay(tmp_path):
    text = project_text(clips=3).replace(f"<Start>{2 * CLIP}</Start>\n\t\t\t\t<End>{3 * CLIP}</End>",
                                         f"<Start>{2 * CLIP - 1}</Start>\n\t\t\t\t<End>{3 * CLIP}</End>", 1)
    src, dst = str(tmp_path / "s.prproj"), str(tmp_path / "d.prproj")
    write_project(src, text)
    r = remap.apply(src, dst, CLIP, 2 * CLIP, RAMP, FRAME, "seq-main")
    s = read(dst)
    assert start_end(s, "102") == (2 * CLIP - 1, 3 * CLIP)
    assert start_end(s, "502") == (2 * CLIP + r["delta"], 3 * CLIP + r["delta"])


def test_missing_and_endless_items_of_the_sequence_are_skipped(tmp_path):
    text = project_text(clips=3)
    text = text.replace('<TrackItem Index="2" ObjectRef="102"/>',
                        '<TrackItem Index="2" ObjectRef="102"/><TrackItem Index="3" ObjectRef="777"/>'
                        '<TrackItem Index="4" ObjectRef="778"/><TrackItem Index="5" ObjectRef="102"/>')
    text = text.replace("</PremiereData>", '<AudioClipTrackItem ObjectID="778"><Start>9</Start></AudioClipTrackItem>\n</PremiereData>')
    src, dst = str(tmp_path / "s.prproj"), str(tmp_path / "d.prproj")
    write_project(src, text)
    r = remap.apply(src, dst, CLIP, 2 * CLIP, RAMP, FRAME, "seq-main")
    # 102 is listed twice and moves twice; after the first move it still starts after the old end.
    assert start_end(read(dst), "102")[0] == 2 * CLIP + 2 * r["delta"]


def test_earlier_time_remapping_is_replaced_and_gives_the_source_length(project, tmp_path):
    dst = str(tmp_path / "copy.prproj")
    r = remap.apply(project(clips=2, remapped_upper="6.5"), dst, 0, CLIP, RAMP, FRAME, "seq-main")
    assert r["srcLen"] == 6.5
    s = read(dst)
    a, b = remap._clip_of(s, "100")
    assert re.findall(r'<TimeRemapping ObjectRef="(\d+)"/>', s[a:b]) == ["903"]
    assert '<TimeRemapping ObjectID="700"' in s and "<UpperBound>6.5</UpperBound>" in s
    r = remap.apply(project(clips=2, remapped_upper="6.5"), dst, 0, CLIP, RAMP, FRAME, "seq-main", src_len=3.3333333)
    assert r["srcLen"] == 3.3333333 and "<UpperBound>3.333333</UpperBound>" in read(dst)


@pytest.mark.parametrize("src_len, upper", [(1e-05, "1e-05"), (12.5, "12.5"), (2.0000025, "2.000002"), (1e16, "1e+16")])
def test_upper_bound_text(project, tmp_path, src_len, upper):
    dst = str(tmp_path / "copy.prproj")
    remap.apply(project(clips=1), dst, 0, CLIP, RAMP, FRAME, "seq-main", src_len=src_len)
    assert f"<UpperBound>{upper}</UpperBound>" in read(dst)


def test_new_ids_follow_the_largest(tmp_path):
    text = project_text(clips=1).replace('<Source ObjectID="400"', '<Source ObjectID="1900"')
    src, dst = str(tmp_path / "s.prproj"), str(tmp_path / "d.prproj")
    write_project(src, text)
    remap.apply(src, dst, 0, CLIP, RAMP, FRAME, "seq-main")
    s = read(dst)
    assert '<TimeRemapping ObjectID="1901"' in s and '<TimeComponentParam ObjectID="1902"' in s


def test_dst_may_be_src(project):
    src = project(clips=2)
    remap.apply(src, src, 0, CLIP, RAMP, FRAME, "seq-main")
    assert remap.read_curve(src, 0, 75 * FRAME, "seq-main")["has"]


@pytest.mark.parametrize("start, end, pts, seq, message", [
    (0, CLIP, RAMP, None, "the clip was not found"),             # one in each sequence
    (1, CLIP, RAMP, "seq-main", "the clip was not found"),
    (0, CLIP, [[0, 0]], "seq-main", "bad curve"),
    (0, CLIP, [[0, 0], [1, 0.5], [1, 0.6]], "seq-main", "bad curve"),
    (0, CLIP, [[0, 0.5], [1, 0.4]], "seq-main", "bad curve"),
    (0, CLIP, [[0, 0], [1, float("nan")]], "seq-main", "bad curve"),
    (0, CLIP, [[0, 0], [float("inf"), 1]], "seq-main", "bad curve"),
    (1, CLIP, [[0, 0]], "seq-main", "the clip was not found"),   # the clip search comes first
])
def test_apply_value_errors_write_nothing(project, tmp_path, start, end, pts, seq, message):
    dst = tmp_path / "copy.prproj"
    with pytest.raises(ValueError, match=message):
        remap.apply(project(clips=2), str(dst), start, end, pts, FRAME, seq)
    assert not dst.exists() and not (tmp_path / "copy.prproj.part").exists()


@pytest.mark.parametrize("src_ok, start, pts, frame_ticks, error, message", [
    (False, 0, 5, "x", FileNotFoundError, "No such file"),
    (True, 1, 5, FRAME, ValueError, "the clip was not found"),
    (True, 1, [[0, 0], [1, 1]], None, ValueError, "the clip was not found"),
    (True, 0, [[0, 0]], None, ValueError, "bad curve"),
    (True, 0, 5, FRAME, TypeError, "has no len"),
    (True, 0, [[0, 0], [1, 1]], None, TypeError, "frame_ticks must be a real number"),
])
def test_arguments_fail_where_the_road_first_uses_them(project, tmp_path, src_ok, start, pts, frame_ticks, error, message):
    src = project(clips=2) if src_ok else str(tmp_path / "missing")
    with pytest.raises(error, match=message):
        remap.apply(src, str(tmp_path / "d"), start, CLIP, pts, frame_ticks, "seq-main")


@pytest.mark.parametrize("fall, accepted", [(1e-10, True), (1e-09, True), (1.1e-09, False)])
def test_source_may_fall_by_at_most_1e9(project, tmp_path, fall, accepted):
    dst = tmp_path / "d"
    pts = [[0, 0], [1, 0.5], [2, 0.5 - fall], [3, 1]]
    if accepted:
        assert remap.apply(project(clips=1), str(dst), 0, CLIP, pts, FRAME, "seq-main")["seconds"] == 3.0
        assert remap.read_curve(str(dst), 0, 75 * FRAME, "seq-main")["has"]
    else:
        with pytest.raises(ValueError, match="^bad curve$"):
            remap.apply(project(clips=1), str(dst), 0, CLIP, pts, FRAME, "seq-main")
        assert not dst.exists()


@pytest.mark.parametrize("pts, error", [
    ([[0, 0], [1]], IndexError),
    ([[0, 0], [1, "x"]], TypeError),
    ([[0, 0], 5], TypeError),
    (5, TypeError),
    ([[0, 0.5], [1, 0.5]], ZeroDivisionError),  # a freeze
])
def test_apply_curve_errors(project, tmp_path, pts, error):
    with pytest.raises(error):
        remap.apply(project(clips=1), str(tmp_path / "d"), 0, CLIP, pts, FRAME, "seq-main")
    assert not (tmp_path / "d").exists()


def test_clip_without_source(tmp_path):
    text = project_text(clips=1).replace('<Source ObjectRef="400"/>', "", 1)
    src = str(tmp_path / "s")
    write_project(src, text)
    with pytest.raises(ValueError, match="^clip has no source$"):
        remap.apply(src, str(tmp_path / "d"), 0, CLIP, RAMP, FRAME, "seq-main")


def test_text_without_root_end(tmp_path):
    src = str(tmp_path / "s")
    write_project(src, project_text(clips=1).replace("</PremiereData>", ""))
    with pytest.raises(ValueError, match="^unexpected project file$"):
        remap.apply(src, str(tmp_path / "d"), 0, CLIP, RAMP, FRAME, "seq-main")


def padded(text, media):
    """text with `media` more Media objects: 20,000 of them make a project long
    enough to be compressed on every core while it is checked."""
    more = "".join(f'\t<Media ObjectUID="m-{i}" Version="30">\n\t\t<Title>take {i}.mov</Title>\n\t</Media>\n'
                   for i in range(media))
    return text.replace("</PremiereData>", more + "</PremiereData>")


SHORT_AND_LONG = pytest.mark.parametrize("media", [0, 20000])


@SHORT_AND_LONG
def test_a_name_that_breaks_the_xml_is_refused_and_dst_is_untouched(tmp_path, media):
    src, dst = tmp_path / "saved.prproj", tmp_path / "copy.prproj"
    write_project(src, padded(project_text(clips=2), media))
    dst.write_bytes(b"old")
    with pytest.raises(ValueError, match=r"^the project copy would not be well formed \(the original is\): nothing was written$"):
        remap.apply(str(src), str(dst), 0, CLIP, RAMP, FRAME, "seq-main", 0, "Fast & <slow>")
    assert dst.read_bytes() == b"old"
    assert sorted(p.name for p in tmp_path.iterdir()) == ["copy.prproj", "saved.prproj"]


@pytest.mark.parametrize("name, refused", [("Fast", False), ("Fast & <slow>", True)])
def test_no_thread_outlives_an_apply_on_every_core(tmp_path, name, refused):
    src, dst = tmp_path / "saved.prproj", tmp_path / "copy.prproj"
    write_project(src, padded(project_text(clips=2), 20000))
    before = threads()
    try:
        remap.apply(str(src), str(dst), 0, CLIP, RAMP, FRAME, "seq-main", 0, name)
    except ValueError:
        assert refused
    else:
        assert not refused
    assert threads() == before


@pytest.mark.parametrize("seq, name, error", [
    ("seq-main", 5, TypeError),
    ("seq-main", b"Fast", TypeError),
    ("seq-main", "Fast \ud800", ValueError),
    ("", 5, None),                      # no owning sequence: the name is not used
    ("seq-\ud800", "Fast", ValueError),  # an ObjectUID no project holds: the clip is not found
])
def test_names_and_sequences_that_are_no_text(project, tmp_path, seq, name, error):
    dst = tmp_path / "copy.prproj"
    if error is None:
        remap.apply(project(clips=2), str(dst), CLIP, 2 * CLIP, RAMP, FRAME, seq, 0, name)
        assert "<Name>Main</Name>" in read(dst)
        return
    with pytest.raises(error):
        remap.apply(project(clips=2), str(dst), CLIP, 2 * CLIP, RAMP, FRAME, seq, 0, name)
    assert not dst.exists()


@SHORT_AND_LONG
def test_an_ill_formed_original_is_copied_all_the_same(tmp_path, media):
    src, dst = str(tmp_path / "s"), str(tmp_path / "d")
    text = padded(project_text(clips=1), media).replace("<PremiereData", '<!DOCTYPE x>\n<PremiereData', 1)
    write_project(src, text)
    remap.apply(src, dst, 0, CLIP, RAMP, FRAME, "seq-main", 0, "a & b")
    copy = read(dst)
    assert "<Name>a & b</Name>" in copy and copy.endswith("</TimeComponentParam>\n</PremiereData>\n")


def test_file_errors(tmp_path, project):
    with pytest.raises(FileNotFoundError):
        remap.apply(str(tmp_path / "missing"), str(tmp_path / "d"), 0, CLIP, RAMP, FRAME)
    with pytest.raises(FileNotFoundError):
        remap.apply(project(clips=1), str(tmp_path / "no" / "d"), 0, CLIP, RAMP, FRAME, "seq-main")
    assert not (tmp_path / "no").exists()


def test_a_project_whose_text_passes_1_gib_is_refused(tmp_path):
    # A valid project start, then members of zeros: 1 GiB and 1 byte in all.
    head = project_text(clips=1).split("</PremiereData>")[0].encode()
    zeros = gzip.compress(bytes(2 ** 26), 1)
    bomb = tmp_path / "bomb.prproj"
    bomb.write_bytes(gzip.compress(head, 1) + zeros * 15 + gzip.compress(bytes(2 ** 26 - len(head) + 1), 1))
    with pytest.raises(ValueError, match=re.escape(f"{bomb} decompresses to more than 1073741824 bytes")):
        remap.apply(str(bomb), str(tmp_path / "d"), 0, CLIP, RAMP, FRAME)
    assert os.listdir(tmp_path) == ["bomb.prproj"]


def test_arguments_by_keyword(project, tmp_path):
    r = remap.apply(src=project(clips=1), dst=str(tmp_path / "d"), start=0, end=CLIP, pts=RAMP,
                    frame_ticks=FRAME, seq="seq-main", src_len=8, name="N")
    assert r["srcLen"] == 8.0
