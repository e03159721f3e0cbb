import math

import pytest

import registrymend


@pytest.mark.parametrize("content", [
    b"",
    b"[]",
    b'"plugins"',
    b'{"other": []}',
    b'{"plugins": {}}',
    b'{"plugins": null}',
    b'{"plugins": []',
    b"\xef\xbb\xbf\xef\xbb\xbf{\"plugins\": []}",
    b'{"plugins": ["caf\xe9"]}',       # Latin-1, not UTF-8
    b'{"plugins": ["\xed\xa0\x80"]}',  # an encoded surrogate
    b'{"plugins": []} {}',
])
def test_read_gives_none_for_what_is_not_a_registry(tmp_path, content):
    f = tmp_path / "r.json"
    f.write_bytes(content)
    assert registrymend._read(str(f)) is None


def test_read_gives_none_for_a_folder_or_a_missing_file(tmp_path):
    assert registrymend._read(str(tmp_path)) is None
    assert registrymend._read(str(tmp_path / "missing.json")) is None


def test_read_returns_the_document_as_host_values(tmp_path):
    f = tmp_path / "r.json"
    f.write_bytes(b'\xef\xbb\xbf{\r\n "b": 1, "plugins": [{"x": "\xc3\xa9\\ud83d\\ude00"}, 7, null],\n'
                  b' "big": 123456789012345678901234567890, "f": 1e400, "g": -0.0, "n": NaN,\n'
                  b' "t": true, "b": [2]}')
    doc = registrymend._read(str(f))
    assert list(doc) == ["b", "plugins", "big", "f", "g", "n", "t"]
    assert doc["b"] == [2]
    assert doc["plugins"] == [{"x": "\u00e9\U0001F600"}, 7, None]
    assert doc["big"] == 123456789012345678901234567890
    assert doc["f"] == math.inf and math.copysign(1, doc["g"]) == -1 and math.isnan(doc["n"])
    assert doc["t"] is True
