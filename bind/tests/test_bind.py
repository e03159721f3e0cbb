import errno
import fractions
import gzip
import os
import pathlib
import signal
import subprocess
import sys
import threading
import time
import traceback

import pytest

import bindcheck


def raised(call, *args):
    with pytest.raises(BaseException) as info:
        call(*args)
    return info.value


def host_report(e):
    return traceback.format_exception_only(type(e), e)[-1].rstrip("\n")


PLAIN = [
    ("ValueError", "bad curve", ValueError),
    ("TypeError", "must be str", TypeError),
    ("IndexError", "list index out of range", IndexError),
    ("AttributeError", "no such thing", AttributeError),
    ("ZeroDivisionError", "float division by zero", ZeroDivisionError),
    ("OverflowError", "int too large", OverflowError),
    ("MemoryError", "", MemoryError),
    ("RuntimeError", "opencv failed", RuntimeError),
    ("EOFError", "Compressed file ended before the end-of-stream marker was reached", EOFError),
    ("KeyError", "path", KeyError),
    ("KeyError", "it's \"quoted\"", KeyError),
    ("BadGzipFile", "Not a gzipped file (b'PK')", gzip.BadGzipFile),
    ("OSError", "a message without errno", OSError),
]


@pytest.mark.parametrize("kind, message, cls", PLAIN)
def test_each_error_is_raised_as_the_host_class_the_program_reports(kind, message, cls):
    e = raised(bindcheck.raise_plain, kind, message)
    assert type(e) is cls
    assert host_report(e) == bindcheck.report_plain(kind, message)
    if cls is KeyError:
        assert e.args == (message,)
    if cls is OSError:
        assert e.errno is None and str(e) == message


def test_a_json_error_is_a_value_error_with_the_same_text():
    e = raised(bindcheck.raise_plain, "JSONDecodeError", "Expecting value: line 1 column 1 (char 0)")
    assert type(e) is ValueError and str(e) == "Expecting value: line 1 column 1 (char 0)"
    assert bindcheck.report_plain("JSONDecodeError", str(e)) == "json.decoder.JSONDecodeError: " + str(e)


@pytest.mark.parametrize("args, cls, names", [
    ((errno.ENOENT, "missing.wav"), FileNotFoundError, ("missing.wav", None)),
    ((errno.ENOENT, "a.part", "a"), FileNotFoundError, ("a.part", "a")),
    ((errno.EEXIST, "d\u00e9j\u00e0 'vu'", "x"), FileExistsError, ("d\u00e9j\u00e0 'vu'", "x")),
    ((errno.EACCES,), PermissionError, (None, None)),
    ((errno.EISDIR, "folder"), IsADirectoryError, ("folder", None)),
    ((errno.ENOSPC, "full"), OSError, ("full", None)),
    ((errno.ENOENT, None, "b"), FileNotFoundError, (None, None)),  # the host keeps a second name only after a first
])
def test_os_errors_carry_errno_strerror_and_both_file_names(args, cls, names):
    import os
    e = raised(bindcheck.raise_os, *args)
    assert type(e) is cls
    assert (e.errno, e.strerror, e.filename, e.filename2) == (args[0], os.strerror(args[0]), *names)
    assert host_report(e) == bindcheck.report_os(*args)


@pytest.mark.parametrize("seconds", [60, 2.5])
def test_a_time_out_is_subprocess_timeout_expired(seconds):
    e = raised(bindcheck.raise_timeout, "['ffprobe', '-v', 'error']", seconds)
    assert type(e) is subprocess.TimeoutExpired
    assert e.cmd == "['ffprobe', '-v', 'error']"
    assert e.timeout == seconds and type(e.timeout) is type(seconds)
    assert host_report(e) == bindcheck.report_timeout("['ffprobe', '-v', 'error']", seconds)


@pytest.mark.parametrize("prefix, start, reason", [
    (b"ab\xff", 2, "invalid start byte"),
    (b"a\xe2\x82", 1, "unexpected end of data"),
])
def test_a_decoding_error_is_the_hosts_unicode_decode_error(prefix, start, reason):
    e = raised(bindcheck.raise_decode, prefix, start, reason)
    assert type(e) is UnicodeDecodeError
    assert (e.encoding, e.object, e.start, e.end, e.reason) == ("utf-8", prefix, start, len(prefix), reason)
    assert host_report(e) == bindcheck.report_decode(prefix, start, reason)
    with pytest.raises(UnicodeDecodeError) as host:
        prefix.decode("utf-8")
    assert str(host.value) == str(e)


class Falsy:
    def __bool__(self):
        return False


class Empty:
    def __len__(self):
        return 0


class Index:
    def __index__(self):
        return 7


class Real:
    def __float__(self):
        return 0.5


class Refuses:
    def __bool__(self):
        raise ZeroDivisionError("no truth")


class Path:
    def __fspath__(self):
        return "from/fspath"


@pytest.mark.parametrize("value", [0, 1, -0.0, "", "x", [], [0], None, Falsy(), Empty(), Index(), 2 ** 80])
def test_truth_is_bool(value):
    assert bindcheck.truth(value) is bool(value)


def test_truth_raises_what_bool_raises():
    assert type(raised(bindcheck.truth, Refuses())) is ZeroDivisionError


def same_outcome(convert, host, value):
    """convert(value) gives what host(value) gives: the value, or an error of the same class and text."""
    try:
        want = host(value)
    except Exception as e:
        got = raised(convert, value)
        assert (type(got), str(got)) == (type(e), str(e)), value
    else:
        assert convert(value) == want and type(convert(value)) is type(want), value


def percent_f(value):
    "%f" % value  # raises the host's real-number error
    return float(value)


def index(value):
    import operator
    return operator.index(value)


@pytest.mark.parametrize("value", [1, True, 2.5, " 1e3 ", "2.5", b"4", "x", None, Index(), Real(),
                                   fractions.Fraction(1, 4), 10 ** 400, [1]])
def test_to_float_is_float(value):
    same_outcome(bindcheck.to_float, float, value)


@pytest.mark.parametrize("value", [1, True, 2.5, Index(), Real(), fractions.Fraction(1, 2), "1", b"1",
                                   bytearray(b"1"), 1j, None, 10 ** 400])
def test_to_real_is_what_percent_f_takes(value):
    same_outcome(bindcheck.to_real, percent_f, value)


@pytest.mark.parametrize("value", [2.9, -2.9, "12", " 7 ", True, Index(), "2.5", "x", None, float("nan"),
                                   float("inf"), -2 ** 63, 2 ** 63 - 1])
def test_to_int_is_int_within_64_bits(value):
    same_outcome(bindcheck.to_int, int, value)
    same_outcome(bindcheck.int_within_64, int, value)


@pytest.mark.parametrize("value", [5, True, Index(), 2.0, "5", None, -2 ** 63])
def test_to_index_is_operator_index_within_64_bits(value):
    same_outcome(bindcheck.to_index, index, value)
    same_outcome(bindcheck.index_within_64, index, value)


@pytest.mark.parametrize("value", [2 ** 63, -2 ** 63 - 1, 10 ** 30])
def test_beyond_64_bits_is_an_overflow_or_none(value):
    assert type(raised(bindcheck.to_int, value)) is OverflowError
    assert type(raised(bindcheck.to_index, value)) is OverflowError
    assert bindcheck.int_within_64(value) is None and bindcheck.int_within_64(float(abs(value))) is None
    assert bindcheck.index_within_64(value) is None


@pytest.mark.parametrize("value", ["caf\u00e9", 5, 2.5, None, Index(), pathlib.PurePosixPath("a/b")])
def test_to_str_is_str_as_utf8(value):
    assert bindcheck.to_str(value) == str(value).encode()


def test_a_lone_surrogate_is_the_hosts_encoding_error():
    for convert in (bindcheck.to_str, bindcheck.to_path):
        e = raised(convert, "a\ud800")
        assert type(e) is UnicodeEncodeError and (e.start, e.end) == (1, 2)


@pytest.mark.parametrize("value, want", [
    ("a/b", b"a/b"),
    ("caf\u00e9", "caf\u00e9".encode()),
    (pathlib.PurePosixPath("x/y"), b"x/y"),
    (b"raw\xff", b"raw\xff"),
    (Path(), b"from/fspath"),
])
def test_to_path_is_fspath(value, want):
    assert bindcheck.to_path(value) == want


@pytest.mark.parametrize("value", [5, None, Index()])
def test_to_path_refuses_what_fspath_refuses(value):
    import os
    same_outcome(bindcheck.to_path, os.fspath, value)


def test_type_name_is_the_one_host_messages_show():
    for value in (5, "x", None, Index(), fractions.Fraction(1, 2)):
        with pytest.raises(TypeError) as host:
            [] + value
        assert f'(not "{bindcheck.type_name(value)}")' in str(host.value)


def test_json_values_come_back_equal_in_their_order():
    value = {"z": [1, 2.5, None, True, "caf\u00e9", "\ud800"], "a": {"big": 2 ** 70, "neg": -2 ** 64}, "m": []}
    back = bindcheck.json_round_trip(value)
    assert back == value and list(back) == ["z", "a", "m"]
    assert type(back["z"][3]) is bool and type(back["z"][0]) is int
    assert bindcheck.json_round_trip((1, 2)) == [1, 2]
    import json
    assert str(raised(bindcheck.json_round_trip, {1, 2})) == str(raised(json.dumps, {1, 2}))


class Recorder:
    def __init__(self):
        self.calls = []

    def write(self, text):
        self.calls.append(("write", text))

    def flush(self):
        self.calls.append(("flush",))


@pytest.mark.parametrize("stream", ["stdout", "stderr"])
def test_write_to_goes_through_the_hosts_stream_and_flushes(monkeypatch, stream):
    out = Recorder()
    monkeypatch.setattr(sys, stream, out)
    bindcheck.write_to(stream, "caf\u00e9\n".encode())
    bindcheck.write_to(stream, b"")
    bindcheck.write_unlocked(stream, "from unlocked work\n")
    assert out.calls == [("write", "caf\u00e9\n"), ("flush",), ("write", "from unlocked work\n"), ("flush",)]
    assert type(raised(bindcheck.write_to, stream, b"\xff")) is UnicodeDecodeError


def test_unlocked_work_runs_without_the_gil():
    assert bindcheck.gil_in_unlocked() == (False, True)


@pytest.mark.parametrize("handler, raises", [(signal.default_int_handler, KeyboardInterrupt),
                                             (lambda *_: 1 / 0, ZeroDivisionError)])
def test_a_host_interrupt_ends_a_wait_on_a_child_at_once(handler, raises):
    old = signal.signal(signal.SIGINT, handler)
    try:
        timer = threading.Timer(0.3, os.kill, (os.getpid(), signal.SIGINT))
        timer.start()
        begun = time.monotonic()
        with pytest.raises(raises):
            bindcheck.run_interruptible(["sleep", "60"])
        assert time.monotonic() - begun < 10
        timer.join()
    finally:
        signal.signal(signal.SIGINT, old)
    assert bindcheck.run_interruptible(["true"]) == 0  # the interrupt was cleared
