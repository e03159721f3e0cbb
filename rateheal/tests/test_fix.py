import os

import pytest

import rateheal
from conftest import FFMPEG, FFPROBE, fps, make_proxy, progress_values, script, stream
from interrupts import interrupt_when


def duration(path, kind):
    return float(stream(path, kind, "duration")["duration"])


@pytest.fixture
def proxies(tmp_path):
    folder = tmp_path / "p"
    folder.mkdir()
    return folder


@pytest.mark.parametrize("name, audio_track, retime_audio", [
    ("clip.mp4", True, False),
    ("clip.mp4", True, True),
    ("clip.mp4", False, True),
    ("clip.mov", True, True),
])
def test_fix_retimes_in_place_and_keeps_a_backup(proxies, capsys, name, audio_track, retime_audio):
    proxy = make_proxy(proxies / name, audio=audio_track)
    before = open(proxy, "rb").read()
    audio_before = duration(proxy, "a") if audio_track else None

    result = rateheal.fix(proxy, 23.976, retime_audio)

    backup = str(proxies.parent / "p_backup" / name)
    assert result == {"fixed": 1, "backup": backup}
    assert list(result) == ["fixed", "backup"]
    assert open(backup, "rb").read() == before
    assert abs(fps(proxy) - 23.976) < 0.01
    assert open(proxy, "rb").read()[4:8] == b"ftyp"   # MP4 content whatever the name
    assert sorted(os.listdir(proxies)) == [name]
    if audio_track:
        k = 25 / 23.976
        audio = stream(proxy, "a", "sample_rate,codec_name,duration")
        assert audio["sample_rate"] == "48000" and audio["codec_name"] == "aac"
        expected = audio_before * k if retime_audio else audio_before
        assert abs(float(audio["duration"]) - expected) < 0.05
    values = progress_values(capsys.readouterr().err)
    assert values[-1] == 1.0 and all(0.0 <= v <= 0.9 for v in values[:-1])


def test_fix_leaves_a_proxy_at_the_rate_untouched(proxies, capsys):
    proxy = make_proxy(proxies / "clip.mp4", rate=25.004, audio=False)
    before = os.stat(proxy)
    assert rateheal.fix(proxy, 25, True) == {"fixed": 0}
    assert os.stat(proxy).st_mtime_ns == before.st_mtime_ns
    assert capsys.readouterr().err == ""
    assert sorted(os.listdir(proxies.parent)) == ["p"]


def test_a_rate_just_outside_the_tolerance_is_worked_on(proxies, capsys):
    proxy = make_proxy(proxies / "clip.mp4", rate=25, audio=False)
    content = open(proxy, "rb").read()
    # ffmpeg still reports 25/1 after so small a change, which the check refuses.
    with pytest.raises(RuntimeError, match="^bad output$"):
        rateheal.fix(proxy, 24.99, False)
    assert_untouched(proxies, "clip.mp4", content)
    assert 1.0 not in progress_values(capsys.readouterr().err)


def test_backup_folder_choices(proxies, tmp_path, monkeypatch):
    proxy = make_proxy(proxies / "clip.mp4", audio=False)
    chosen = tmp_path / "given" / "deeper"
    assert rateheal.fix(proxy, 23.976, False, str(chosen))["backup"] == str(chosen / "clip.mp4")
    # An empty folder counts as none; a bare name backs up beside the current folder.
    monkeypatch.chdir(proxies)
    assert rateheal.fix("clip.mp4", 25, False, "") == {"fixed": 1, "backup": os.path.join("_backup", "clip.mp4")}
    assert (proxies / "_backup" / "clip.mp4").exists()


def test_a_second_repair_backs_up_what_the_first_left(proxies):
    proxy = make_proxy(proxies / "clip.mp4")
    rateheal.fix(proxy, 23.976, True)
    first = open(proxy, "rb").read()
    backup = rateheal.fix(proxy, 25, True)["backup"]
    assert open(backup, "rb").read() == first
    assert abs(fps(proxy) - 25) < 0.01


def test_a_leftover_temporary_output_is_replaced(proxies):
    proxy = make_proxy(proxies / "clip.mp4", audio=False)
    (proxies / "clip.mp4.fix.mp4").write_bytes(b"left by an earlier run")
    assert rateheal.fix(proxy, 23.976, False)["fixed"] == 1
    assert sorted(os.listdir(proxies)) == ["clip.mp4"]


def test_restore_puts_the_backup_back(proxies):
    proxy = make_proxy(proxies / "clip.mp4")
    before = open(proxy, "rb").read()
    backup = rateheal.fix(proxy, 23.976, True)["backup"]
    assert rateheal.restore(proxy, backup) == {"restored": 1}
    assert open(proxy, "rb").read() == before
    assert not os.path.exists(backup)
    assert rateheal.probe(proxy) == {"fps": 25.0}


def test_restore_without_its_backup(proxies):
    proxy = proxies / "clip.mp4"
    proxy.write_bytes(b"proxy")
    with pytest.raises(RuntimeError, match="^backup missing$"):
        rateheal.restore(str(proxy), str(proxies / "nothing.mp4"))
    assert proxy.read_bytes() == b"proxy"


def assert_untouched(proxies, name, content):
    assert sorted(os.listdir(proxies)) == [name]
    assert (proxies / name).read_bytes() == content
    assert not (proxies.parent / "p_backup").exists()


def test_failures_before_the_repair_change_nothing(proxies, tmp_path, monkeypatch):
    garbage = proxies / "garbage.mp4"
    garbage.write_bytes(b"no media here")
    with pytest.raises(RuntimeError, match="Invalid data found"):
        rateheal.fix(str(garbage), 23.976, True)
    assert_untouched(proxies, "garbage.mp4", b"no media here")
    garbage.unlink()

    sound = proxies / "sound.m4a"
    os.system(f"{FFMPEG} -v error -f lavfi -i sine=duration=1 {sound}")
    content = sound.read_bytes()
    with pytest.raises(ValueError):
        rateheal.fix(str(sound), 23.976, True)
    assert_untouched(proxies, "sound.m4a", content)
    sound.unlink()

    proxy = make_proxy(proxies / "clip.mp4", audio=False)
    content = open(proxy, "rb").read()
    with pytest.raises(ZeroDivisionError):
        rateheal.fix(proxy, 0, True)
    assert_untouched(proxies, "clip.mp4", content)

    monkeypatch.setenv("PATH", str(tmp_path / "nowhere"))
    with pytest.raises(FileNotFoundError):
        rateheal.fix(proxy, 23.976, True)
    assert_untouched(proxies, "clip.mp4", content)


def test_an_ffmpeg_that_cannot_be_started(proxies, tools, tmp_path, monkeypatch):
    script(tools / "ffprobe.exe", f'exec {FFPROBE} "$@"\n')
    proxy = make_proxy(proxies / "clip.mp4")
    content = open(proxy, "rb").read()
    monkeypatch.setenv("PATH", str(tmp_path / "nowhere"))
    with pytest.raises(FileNotFoundError) as info:
        rateheal.fix(proxy, 23.976, True)
    assert info.value.filename == "ffmpeg"
    assert_untouched(proxies, "clip.mp4", content)


def test_a_sample_rate_that_is_no_number(proxies, tools):
    script(tools / "ffprobe.exe", f'case "$*" in *a:0*) echo N/A;; *) exec {FFPROBE} "$@";; esac\n')
    proxy = make_proxy(proxies / "clip.mp4")
    content = open(proxy, "rb").read()
    with pytest.raises(ValueError):
        rateheal.fix(proxy, 23.976, True)
    assert_untouched(proxies, "clip.mp4", content)
    # Without audio re-timing the rate is not read as a number.
    assert rateheal.fix(proxy, 23.976, False)["fixed"] == 1


@pytest.mark.parametrize("body, error, message", [
    ('echo "first" >&2; echo "Conversion failed!" >&2; exit 1\n', RuntimeError, "^Conversion failed!$"),
    ("exit 1\n", RuntimeError, "^ffmpeg failed$"),
    ("printf '\\377' >&2; printf '%250s' | tr ' ' z >&2; exit 1\n", RuntimeError, "^\ufffd" + "z" * 199 + "$"),
    ('for last; do :; done; : > "$last"\n', RuntimeError, "^bad output$"),
    ('for last; do :; done; cp "${10}" "$last"\n', RuntimeError, "^bad output$"),
    ("exit 0\n", RuntimeError, "^bad output$"),
])
def test_ffmpeg_failures_leave_the_proxy_and_no_backup(proxies, tools, body, error, message):
    script(tools / "ffmpeg.exe", body)
    proxy = make_proxy(proxies / "clip.mp4")
    content = open(proxy, "rb").read()
    with pytest.raises(error, match=message):
        rateheal.fix(proxy, 23.976, True)
    assert_untouched(proxies, "clip.mp4", content)


@pytest.mark.parametrize("folder, error", [("file/sub", NotADirectoryError), ("file", FileExistsError),
                                           ("p", OSError)])
def test_a_backup_that_cannot_be_written_leaves_the_proxy(proxies, tmp_path, folder, error):
    (tmp_path / "file").write_bytes(b"")
    proxy = make_proxy(proxies / "clip.mp4")
    content = open(proxy, "rb").read()
    # The proxy's own folder would make the backup the proxy itself.
    with pytest.raises(error):
        rateheal.fix(proxy, 23.976, True, str(tmp_path / folder))
    assert_untouched(proxies, "clip.mp4", content)
    assert (tmp_path / "file").read_bytes() == b""


def test_progress_while_ffmpeg_runs(proxies, tools, capsys):
    script(tools / "ffmpeg.exe", f'sleep 0.5; exec {FFMPEG} "$@"\n')
    proxy = make_proxy(proxies / "clip.mp4")
    rateheal.fix(proxy, 23.976, True)
    values = progress_values(capsys.readouterr().err)
    assert len(values) >= 3
    assert values[0] == 0.0 and values[-1] == 1.0 and values.count(1.0) == 1
    assert all(0.0 <= v <= 0.9 for v in values[:-1])
    assert values[:-1] == sorted(values[:-1])


def test_an_error_in_the_polling_loop_stops_ffmpeg(proxies, tools, tmp_path, monkeypatch):
    pid_file = tmp_path / "pid"
    script(tools / "ffmpeg.exe", f'echo $$ > {pid_file}; for last; do :; done; printf x > "$last"; exec sleep 60\n')
    proxy = make_proxy(proxies / "clip.mp4")
    content = open(proxy, "rb").read()

    class Broken:
        def write(self, text):
            if pid_file.exists():
                raise OSError("standard error is gone")

        def flush(self):
            pass

    monkeypatch.setattr("sys.stderr", Broken())
    with pytest.raises(OSError, match="standard error is gone"):
        rateheal.fix(proxy, 23.976, True)
    pid = int(pid_file.read_text())
    with pytest.raises(ProcessLookupError):
        os.kill(pid, 0)
    assert_untouched(proxies, "clip.mp4", content)


def test_a_chatty_ffmpeg_cannot_fill_its_error_pipe(proxies, tools):
    script(tools / "ffmpeg.exe", f'head -c 3000000 /dev/zero >&2; exec {FFMPEG} "$@"\n')
    proxy = make_proxy(proxies / "clip.mp4")
    assert rateheal.fix(proxy, 23.976, True)["fixed"] == 1


def test_an_interruption_while_ffmpeg_runs_stops_it(proxies, tools, tmp_path):
    pid_file = tmp_path / "pid"
    script(tools / "ffmpeg.exe", f'echo $$ > {pid_file}; for last; do :; done; printf x > "$last"; exec sleep 60\n')
    proxy = make_proxy(proxies / "clip.mp4")
    content = open(proxy, "rb").read()
    interrupter = interrupt_when(lambda: pid_file.exists() and pid_file.read_text().strip())
    with pytest.raises(KeyboardInterrupt):
        rateheal.fix(proxy, 23.976, True)
    interrupter.join()
    with pytest.raises(ProcessLookupError):
        os.kill(int(pid_file.read_text()), 0)
    assert_untouched(proxies, "clip.mp4", content)
