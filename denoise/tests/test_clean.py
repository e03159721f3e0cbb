import os
import shutil

import pytest

from conftest import probe, samples


def cleaned(path, dur):
    """The file is what a cleaned file must be: mono 48 kHz 24-bit PCM, dur long."""
    codec, rate, channels, length = probe(path)
    assert (codec, rate, channels) == ("pcm_s24le", 48000, 1)
    assert length == pytest.approx(dur, abs=0.002)
    return True


def test_clean_cleans_every_selected_stream(denoise, media, tmp_path, df_log, leaves_nothing):
    out = tmp_path / "out"
    files = denoise.clean(media["two"], 1, 4, 70, out, "clip", [0, 1])
    assert files == [os.path.join(out, "Oxtavel_clean_clip_0.wav"), os.path.join(out, "Oxtavel_clean_clip_1.wav")]
    assert all(cleaned(f, 3.0) for f in files)
    runs = sorted(df_log())
    assert len(runs) == 2
    for run in runs:
        atten, od, src = run.split()[1], run.split()[3], run.split()[4]
        assert atten == "25.2"
        assert os.path.basename(od) == "oNone" and os.path.basename(src) == "in.wav"
        assert os.path.basename(os.path.dirname(src)).startswith("oxdn_")


def test_cleaned_audio_reaches_the_loudness_target(denoise, media, tmp_path):
    [f] = denoise.clean(media["two"], 0, 6, 50, tmp_path, "loud")
    assert denoise._measure("ffmpeg", f, "anull") == pytest.approx(denoise.LUFS, abs=1.0)


def test_strength_zero_only_cuts_and_pads(denoise, media, tmp_path, df_log, leaves_nothing):
    # 4 s to 9 s of a 6 s file: 2 s of audio, then silence up to 5 s.
    [f] = denoise.clean(media["two"], 4, 9, 0.1, tmp_path, "raw", [1])
    assert cleaned(f, 5.0)
    assert df_log() == []
    s = samples(f)
    assert abs(s[: 48000]).max() > 1000
    assert abs(s[3 * 48000:]).max() == 0


@pytest.mark.parametrize("name", ["-h", "-report", "-"])
def test_names_like_options_are_read_and_written_as_files(denoise, media, tmp_path, monkeypatch, name):
    monkeypatch.chdir(tmp_path)
    shutil.copy(media["tone"], name)
    assert denoise.count_streams(name) == 1
    assert denoise._measure("ffmpeg", name, "anull") is not None
    files = denoise.clean(name, 0, 1, 0, "-out", "t") + denoise.clean(name, 0, 1, 50, name + "x", "t")
    assert files == [os.path.join("-out", "Oxtavel_clean_t_0.wav"), os.path.join(name + "x", "Oxtavel_clean_t_0.wav")]
    assert all(cleaned(tmp_path / f, 1.0) for f in files)
    assert sorted(os.listdir()) == sorted(["-out", name, name + "x"])   # no report log


def test_strength_zero_still_needs_deep_filter(denoise, media, tmp_path, monkeypatch):
    monkeypatch.setattr(denoise, "ROOT", str(tmp_path / "nowhere"))
    monkeypatch.setattr(denoise, "HERE", str(tmp_path / "nowhere"))
    for call in (lambda: denoise.clean(media["two"], 0, 1, 0, tmp_path / "out", "t"),
                 lambda: denoise.clean_levels(media["two"], 0, 1, [0], tmp_path / "out", "t"),
                 lambda: denoise._run_streams(media["two"], ["bad"], 0, 1, [], tmp_path / "out", "t")):
        with pytest.raises(RuntimeError, match="^the noise removal model is not installed$"):
            call()
    assert not (tmp_path / "out").exists()


def test_levels_share_one_extraction_per_stream(denoise, media, tmp_path, df_log, leaves_nothing):
    levels = denoise.clean_levels(media["two"], 0, 2, [70, "30", 30.9, 70], tmp_path, "lv", 2)
    assert list(levels) == [70, 30]
    assert levels == {st: [os.path.join(tmp_path, f"Oxtavel_clean_lv_{st}_{pos}.wav") for pos in (0, 1)]
                      for st in (70, 30)}
    assert all(cleaned(f, 2.0) for files in levels.values() for f in files)
    runs = [r.split() for r in df_log()]
    assert sorted((r[1], os.path.basename(r[3])) for r in runs) == [("10.8", "o30")] * 2 + [("25.2", "o70")] * 2
    # Per stream, both strengths read the same extracted file.
    sources = {}
    for r in runs:
        sources.setdefault(r[4], set()).add(r[1])
    assert sorted(map(sorted, sources.values())) == [["10.8", "25.2"]] * 2


def test_no_strengths_give_an_empty_result(denoise, media, tmp_path, leaves_nothing):
    assert denoise.clean_levels(media["two"], 0, 1, [], tmp_path / "out", "t") == {}
    assert (tmp_path / "out").is_dir()


def test_stream_without_audio_leaves_a_gap_in_the_numbering(denoise, media, tmp_path, leaves_nothing):
    files = denoise.clean(media["gap"], 2, 3, 0, tmp_path, "g", 3)
    assert [os.path.basename(f) for f in files] == ["Oxtavel_clean_g_0.wav", "Oxtavel_clean_g_2.wav"]


def test_more_streams_than_the_file_has_repeat_the_last(denoise, media, tmp_path):
    files = denoise.clean(media["two"], 0, 1, 0, tmp_path, "r", 3)
    assert [os.path.basename(f) for f in files] == [f"Oxtavel_clean_r_{i}.wav" for i in range(3)]
    assert (samples(files[1]) == samples(files[2])).all()


@pytest.mark.parametrize("start, end, dur", [(5, 5, 0.05), (3, 1, 0.05), (-1, 2, 3.0)])
def test_range_length(denoise, media, tmp_path, start, end, dur):
    [f] = denoise.clean(media["two"], start, end, 0, tmp_path, "d")
    assert cleaned(f, dur)


def test_range_outside_the_media_gives_no_file(denoise, media, tmp_path, leaves_nothing):
    assert denoise.clean(media["two"], 100, 110, 70, tmp_path, "far") == []
    assert denoise.clean_levels(media["two"], 100, 110, [30], tmp_path, "far") == {30: []}
    assert denoise.clean(tmp_path / "missing.mkv", 0, 1, 70, tmp_path, "none", [0, 1]) == []


@pytest.mark.parametrize("start, end, refused", [
    (0, 29826.16, False), (-1, 29825.16, False), (0, 29826.17, True), (5000, 40000, True), (0, float("inf"), True),
])
def test_a_range_whose_file_would_pass_4_gib_is_refused(denoise, media, tmp_path, start, end, refused,
                                                        leaves_nothing):
    # A bad tag is refused right after the range: it shows which ranges pass.
    message = "the range is too long: a cleaned file of .* s would pass the 4 GiB a WAV file can hold" if refused else "bad tag"
    for call in (lambda: denoise.clean(media["two"], start, end, 70, tmp_path / "out", "a/b"),
                 lambda: denoise.clean_levels(media["two"], start, end, [30], tmp_path / "out", "a/b"),
                 lambda: denoise._run_streams(media["two"], 1, start, end - start, [], tmp_path / "out", "a/b")):
        with pytest.raises(ValueError, match=f"^{message}$"):
            call()
    if refused:
        with pytest.raises(ValueError, match=f"^{message}$"):
            denoise._one_stream(media["two"], 0, 0, start, end - start, [], tmp_path / "out", "t", "ffmpeg", "df")
    assert os.listdir(tmp_path) == ["temp"]   # the work folders' place


@pytest.mark.parametrize("args, error", [
    (dict(start="x"), ValueError), (dict(end=None), TypeError), (dict(strength="loud"), ValueError),
    (dict(streams=["x"]), ValueError),
])
def test_values_that_are_not_numbers(denoise, media, tmp_path, args, error, leaves_nothing):
    call = dict(path=media["two"], start=0, end=1, strength=50, out_dir=tmp_path / "out", tag="t")
    call.update(args)
    with pytest.raises(error):
        denoise.clean(**call)
    assert ("streams" in args) == (tmp_path / "out").exists()


def test_strengths_that_are_not_integers(denoise, media, tmp_path):
    for bad, error in (("1.5", ValueError), (None, TypeError), (float("nan"), ValueError)):
        with pytest.raises(error):
            denoise.clean_levels(media["two"], 0, 1, [30, bad], tmp_path / "out", "t")
    assert not (tmp_path / "out").exists()


def test_failing_deep_filter(denoise, media, tmp_path, monkeypatch, leaves_nothing):
    monkeypatch.setenv("OX_DEEP_FILTER_FAIL", "x" * 500 + "no model weights")
    with pytest.raises(RuntimeError) as e:
        denoise.clean(media["two"], 0, 2, 70, tmp_path, "f", [0, 1])
    message = str(e.value)
    assert message.startswith("deep-filter failed: ") and message.endswith("no model weights\n")
    assert len(message) == len("deep-filter failed: ") + 300


def test_output_folder_that_cannot_be_made(denoise, media, tmp_path, leaves_nothing):
    (tmp_path / "file").write_text("")
    with pytest.raises(FileExistsError):
        denoise.clean(media["two"], 0, 1, 50, tmp_path / "file", "t")
    with pytest.raises(NotADirectoryError):
        denoise.clean(media["two"], 0, 1, 50, tmp_path / "file" / "sub", "t")


@pytest.mark.parametrize("tag", ["../up", "a/b", "a\\b", "c:d"])
def test_tag_never_leads_out_of_the_output_folder(denoise, media, tmp_path, tag):
    with pytest.raises(ValueError, match="^bad tag$"):
        denoise.clean(media["two"], 0, 1, 0, tmp_path / "out", tag)
    assert not (tmp_path / "out").exists()


def test_one_stream_and_run_streams_directly(denoise, media, tmp_path, leaves_nothing):
    r = denoise._one_stream(media["two"], 1, 5, 0, 1.0, [(None, 0.0), (40, 14.4)], tmp_path, "j",
                            "ffmpeg", denoise.deep_filter())
    assert r == {None: os.path.join(tmp_path, "Oxtavel_clean_j_5.wav"),
                 40: os.path.join(tmp_path, "Oxtavel_clean_j_40_5.wav")}
    rs = denoise._run_streams(media["gap"], [0, 1], 2, 1.0, [(None, 0.0)], tmp_path, "k")
    assert rs == [{None: os.path.join(tmp_path, "Oxtavel_clean_k_0.wav")}, None]


def test_finish_filter_on_real_audio(denoise, media):
    chain = denoise.finish_filter("ffmpeg", str(media["tone"]), 12.3456)
    stages = chain.split(",")
    assert chain.startswith(denoise.COMP + ",volume=")
    assert stages[-1] == "apad=whole_dur=12.346"
    assert float(stages[1][len("volume="):-2]) > 10  # a quiet tone is lifted
    assert denoise.finish_filter("ffmpeg", str(media["silent"]), 2) == ",".join(
        [denoise.COMP, denoise.LIMIT, "atrim=start=0.005", "asetpts=PTS-STARTPTS", "apad=whole_dur=2.000"])


def test_measure(denoise, media, tmp_path):
    assert -55 < denoise._measure("ffmpeg", media["tone"], "anull") < -40
    assert denoise._measure("ffmpeg", media["silent"], "anull") is None
    assert denoise._measure("ffmpeg", tmp_path / "missing.wav", "anull") is None
    with pytest.raises(FileNotFoundError):
        denoise._measure(str(tmp_path / "no-ffmpeg"), media["tone"], "anull")
    with pytest.raises(ValueError, match="^embedded null byte$"):
        denoise._measure("ffmpeg", f"{media['tone']}\0.wav", "anull")
