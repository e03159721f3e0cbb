import gzip

import pytest

import remap
from sample_project import CLIP, project_text

ITEM = ('<VideoClipTrackItem ObjectID="{id}">\n\t<TrackItem>\n{start}\t\t<End>{end}</End>\n'
        '\t</TrackItem>\n\t<SubClip ObjectRef="1"/>\n</VideoClipTrackItem>\n')


def items(*triples):
    """Video clip items from (id, start or None, end) triples."""
    return "".join(ITEM.format(id=i, start="" if st is None else f"\t\t<Start>{st}</Start>\n", end=en)
                   for i, st, en in triples)


def test_read_gives_text_and_bytes(tmp_path):
    path = tmp_path / "p.prproj"
    path.write_bytes(gzip.compress("<PremiereData>é</PremiereData>".encode()))
    assert remap._read(str(path)) == "<PremiereData>é</PremiereData>"
    assert remap._read_bytes(path) == "<PremiereData>é</PremiereData>".encode()


@pytest.mark.parametrize("content, error", [
    (None, FileNotFoundError),
    (b"plain text", gzip.BadGzipFile),
    (gzip.compress(b"<PremiereData/>" * 100)[:-12], EOFError),
    (gzip.compress(b"<a>\xff</a>"), UnicodeDecodeError),
])
def test_read_errors(tmp_path, content, error):
    path = tmp_path / "p.prproj"
    if content is not None:
        path.write_bytes(content)
    with pytest.raises(error):
        remap._read(str(path))


def test_find_item_by_start_and_end():
    s = project_text(clips=3)
    assert remap.find_item(s, CLIP, 2 * CLIP) == "101"
    assert remap.find_item(s, float(CLIP), 2.0 * CLIP) == "101"   # compared numerically
    assert remap.find_item(s, CLIP + 0.5, 2 * CLIP) is None
    assert remap.find_item(s, 0, CLIP) is None                    # one in each sequence
    assert remap.find_item(s, 0, CLIP, "seq-main") == "100"
    assert remap.find_item(s, 0, CLIP, "seq-other") == "900"
    assert remap.find_item(s, CLIP, 2 * CLIP, "no-such") is None
    assert remap.find_item(s, CLIP, 2 * CLIP, seq="") == "101"     # empty: every item
    assert remap.find_item(s, CLIP, 2 * CLIP, 2 ** 70) is None
    assert remap.find_item(s, 2 ** 70, 2 * CLIP) is None


def test_find_item_sees_only_video_items_with_the_id_first():
    s = items(("1", None, 50), ("2", 5, 9)) + '<VideoClipTrackItem Class="x" ObjectID="3"><End>9</End></VideoClipTrackItem>'
    s += '<AudioClipTrackItem ObjectID="4"><Start>7</Start><End>8</End></AudioClipTrackItem>'
    assert remap.find_item(s, 0, 50) == "1"       # no Start reads as 0
    assert remap.find_item(s, 5, 9) == "2"
    assert remap.find_item(s, 7, 8) is None       # audio items never
    assert remap._item(s, "4")[0] == "AudioClipTrackItem"
    with pytest.raises(ValueError, match="object VideoClipTrackItem 3 not found"):
        remap._block(s, "VideoClipTrackItem", "3")


def test_find_item_fails_on_a_qualifying_item_without_end():
    s = items(("1", None, 50)) + '<VideoClipTrackItem ObjectID="2"><Start>1</Start></VideoClipTrackItem>'
    with pytest.raises(AttributeError):
        remap.find_item(s, 0, 50)


def test_block_spans_are_character_offsets_up_to_the_first_closing_tag():
    s = 'é<A ObjectID="7" x="1"><A ObjectID="8">in</A>tail</A>'
    assert remap._block(s, "A", "7") == (1, s.index("</A>") + 4)
    assert remap._block(s, "A", 8) == (s.index('<A ObjectID="8"'), s.index("</A>") + 4)
    with pytest.raises(ValueError, match="object A 9 not found"):
        remap._block(s, "A", "9")
    with pytest.raises(ValueError, match="substring not found"):
        remap._block('<B ObjectID="1">', "B", "1")
    assert remap._block('<A ObjectID="70">x</A><A ObjectID="7">y</A>', "A", "7") == (22, 43)


def test_item_prefers_track_items_then_any_element():
    s = '<Thing ObjectID="5">x</Thing><AudioClipTrackItem ObjectID="5">y</AudioClipTrackItem>'
    assert remap._item(s, "5") == ("AudioClipTrackItem", 29, len(s))
    assert remap._item('<Thing ObjectID="5">x</Thing>', "5") == ("Thing", 0, 29)
    for text in ('<Thing ObjectID="5">x', "nothing"):
        with pytest.raises(ValueError, match="item 5 not found"):
            remap._item(text, "5")


def test_se_and_set_se():
    assert remap._se("<Start>-5</Start><End>9</End>") == (-5, 9)
    assert remap._se("<End>9</End>") == (0, 9)
    with pytest.raises(AttributeError):
        remap._se("<Start>1</Start>")
    x = "<T>\n\t\t<Start>5</Start>\n\t\t<End>9</End>\n</T>"
    assert remap._set_se(x, 5, 12) == "<T>\n\t\t<Start>5</Start><End>12</End>\n</T>"
    assert remap._set_se(x, 0, 12) == "<T>\n\t\t<End>12</End>\n</T>"
    assert remap._set_se("<End>1</End>", -3, 2.9) == "<Start>-3</Start><End>2</End>"
    assert remap._set_se("<End>1</End>", 0.5, 1) == "<Start>0</Start><End>1</End>"  # %d cuts, 0.5 is true
    assert remap._set_se("<X/>", 1, 2) == "<X/>"
    with pytest.raises(TypeError):
        remap._set_se("<End>1</End>", "a", 2)


def test_sequences_follow_groups_and_tracks():
    s = project_text(clips=2)
    assert remap._sequences(s) == {"seq-main": ["100", "101", "500", "501"], "seq-other": ["900"]}
    assert remap._sequences("<PremiereData/>") == {}


def test_sequences_later_duplicates_replace_in_place_and_missing_refs_add_nothing():
    s = ('<Sequence ObjectUID="a"><Second ObjectRef="1"/><Second ObjectRef="9"/></Sequence>'
         '<Sequence ObjectUID="b"><Second ObjectRef="1"/></Sequence>'
         '<VideoTrackGroup ObjectID="1"><Track Index="0" ObjectURef="t"/><Track Index="1" ObjectURef="u"/></VideoTrackGroup>'
         '<VideoClipTrack ObjectUID="t"><TrackItem Index="0" ObjectRef="5"/></VideoClipTrack>'
         '<VideoClipTrack ObjectUID="t"><TrackItem Index="0" ObjectRef="6"/><TrackItem Index="1" ObjectRef="6"/></VideoClipTrack>'
         '<Sequence ObjectUID="a"></Sequence>')
    assert remap._sequences(s) == {"a": [], "b": ["6", "6"]}


def test_a_video_track_match_ends_at_an_audio_closing_tag():
    s = ('<Sequence ObjectUID="q"><Second ObjectRef="1"/></Sequence>'
         '<VideoTrackGroup ObjectID="1"><Track Index="0" ObjectURef="t"/></VideoTrackGroup>'
         '<VideoClipTrack ObjectUID="t"><TrackItem Index="0" ObjectRef="5"/></AudioClipTrack>'
         '<TrackItem Index="1" ObjectRef="6"/></VideoClipTrack>')
    assert remap._sequences(s) == {"q": ["5"]}


def test_clip_of_follows_subclip_and_clip():
    s = project_text(clips=2)
    a, b = remap._clip_of(s, "101")
    assert s[a:b].startswith('<VideoClip ObjectID="301"') and s[a:b].endswith("</VideoClip>")
    with pytest.raises(AttributeError):
        remap._clip_of('<VideoClipTrackItem ObjectID="1"><End>1</End></VideoClipTrackItem>', "1")
    with pytest.raises(ValueError, match="object SubClip 4 not found"):
        remap._clip_of('<VideoClipTrackItem ObjectID="1"><SubClip ObjectRef="4"/></VideoClipTrackItem>', "1")
