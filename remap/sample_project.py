"""Small saved projects in the editor's format, made for tests and the demo.

A project holds one sequence "seq-main" with a video track of `clips` clips
laid end to end and an audio track with an item under each clip, plus a second
sequence "seq-other" with one clip of its own.
"""
import gzip

TICKS = 254016000000
FPS = 25
FRAME = TICKS // FPS
CLIP = 2 * TICKS  # every clip lasts two seconds


def _item(kind, oid, start, end, sub):
    start_line = f"\t\t\t\t<Start>{start}</Start>\n" if start else ""
    return (f'\t<{kind}ClipTrackItem ObjectID="{oid}" ClassID="368b0406-29e4-4b9c-9b9d-8d1b0f6e2a3c" Version="8">\n'
            f'\t\t<ClipTrackItem Version="8">\n\t\t\t<TrackItem Version="4">\n'
            f'{start_line}\t\t\t\t<End>{end}</End>\n\t\t\t</TrackItem>\n'
            f'\t\t\t<SubClip ObjectRef="{sub}"/>\n\t\t</ClipTrackItem>\n\t</{kind}ClipTrackItem>\n')


def _clip(oid, source, in_point, out_point, remap_ref=None):
    remap = f'<TimeRemapping ObjectRef="{remap_ref}"/>' if remap_ref else ""
    return (f'\t<VideoClip ObjectID="{oid}" ClassID="9308dbef-2440-4acb-9ab2-953b9a4e82ec" Version="13">\n'
            f'\t\t<Clip Version="18">\n\t\t\t<Source ObjectRef="{source}"/>{remap}\n'
            f'\t\t\t<InPoint>{in_point}</InPoint>\n\t\t\t<OutPoint>{out_point}</OutPoint>\n'
            f'\t\t</Clip>\n\t</VideoClip>\n')


def project_text(clips=3, remapped_upper=None, name="Main"):
    """The project text. With remapped_upper, clip 0 already has a time
    remapping whose Speed parameter has that UpperBound text."""
    parts = ['<?xml version="1.0" encoding="UTF-8" ?>\n<PremiereData Version="3">\n']
    for uid, title, groups in (("seq-main", name, (10, 11)), ("seq-other", "Other", (12,))):
        refs = "".join(f'\t\t\t<TrackGroup Index="{i}">\n\t\t\t\t<Second ObjectRef="{g}"/>\n\t\t\t</TrackGroup>\n'
                       for i, g in enumerate(groups))
        parts.append(f'\t<Sequence ObjectUID="{uid}" ClassID="6a15d903-8739-11d5-af2d-9b7855ad8974" Version="11">\n'
                     f'\t\t<Name>{title}</Name>\n\t\t<TrackGroups>\n{refs}\t\t</TrackGroups>\n\t</Sequence>\n')
    for kind, gid, track in (("Video", 10, "vt-main"), ("Audio", 11, "at-main"), ("Video", 12, "vt-other")):
        parts.append(f'\t<{kind}TrackGroup ObjectID="{gid}" Version="1">\n\t\t<Tracks>\n'
                     f'\t\t\t<Track Index="0" ObjectURef="{track}"/>\n\t\t</Tracks>\n\t</{kind}TrackGroup>\n')
    video = [100 + i for i in range(clips)]
    audio = [500 + i for i in range(clips)]
    for kind, uid, ids in (("Video", "vt-main", video), ("Audio", "at-main", audio), ("Video", "vt-other", [900])):
        refs = "".join(f'\t\t\t<TrackItem Index="{i}" ObjectRef="{oid}"/>\n' for i, oid in enumerate(ids))
        parts.append(f'\t<{kind}ClipTrack ObjectUID="{uid}" Version="1">\n\t\t<TrackItems>\n{refs}'
                     f'\t\t</TrackItems>\n\t</{kind}ClipTrack>\n')
    for i in range(clips):
        parts.append(_item("Video", video[i], i * CLIP, (i + 1) * CLIP, 200 + i))
        parts.append(_item("Audio", audio[i], i * CLIP, (i + 1) * CLIP, 600 + i))
        parts.append(f'\t<SubClip ObjectID="{200 + i}" Version="5">\n\t\t<Clip ObjectRef="{300 + i}"/>\n\t</SubClip>\n')
        remap_ref = 700 if (i == 0 and remapped_upper is not None) else None
        parts.append(_clip(300 + i, 400, 0, 4 * TICKS, remap_ref))
    # The other sequence's clip has the same Start and End as clip 0 of the main one.
    parts.append(_item("Video", 900, 0, CLIP, 901))
    parts.append('\t<SubClip ObjectID="901" Version="5">\n\t\t<Clip ObjectRef="902"/>\n\t</SubClip>\n')
    parts.append(_clip(902, 400, 0, 4 * TICKS))
    if remapped_upper is not None:
        parts.append('\t<TimeRemapping ObjectID="700" Version="2">\n\t\t<Keyframes ObjectRef="701"/>\n'
                     '\t</TimeRemapping>\n\t<TimeComponentParam ObjectID="701" Version="9">\n'
                     f'\t\t<Name>Speed</Name>\n\t\t<UpperBound>{remapped_upper}</UpperBound>\n'
                     '\t\t<Keyframes>0,0.000000000000000000000000,6,0,0,0,0,0;</Keyframes>\n'
                     '\t</TimeComponentParam>\n')
    parts.append('\t<Media ObjectUID="m-1" Version="30">\n\t\t<Title>take one.mov</Title>\n\t</Media>\n')
    parts.append('\t<Source ObjectID="400" Version="1"/>\n</PremiereData>\n')
    return "".join(parts)


def write_project(path, text=None, **kwargs):
    """Writes a gzip project file at path and returns its text."""
    text = project_text(**kwargs) if text is None else text
    with gzip.open(path, "wb") as f:
        f.write(text.encode("utf-8"))
    return text
