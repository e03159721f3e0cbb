import gzip
import os
import random
import subprocess
import zlib

import pytest

BLOCK = 256 * 1024


def project_like(n):
    rnd = random.Random(n)
    parts, size = [], 0
    while size < n:
        part = (f'\t<VideoComponentParam ObjectID="{rnd.randrange(100000)}">\n'
                f'\t\t<Keyframes>{rnd.randrange(10**9)},0.5,6;</Keyframes>\n\t</VideoComponentParam>\n')
        parts.append(part)
        size += len(part)
    return "".join(parts).encode()[:n]


@pytest.mark.parametrize("size", [0, BLOCK, BLOCK + 1, 9 * BLOCK + 4321])
def test_the_host_reads_one_member_back(tmp_path, size):
    text = project_like(size)
    (tmp_path / "in").write_bytes(text)
    subprocess.run([os.environ["OX_GZIP_BLOCKS"], str(tmp_path / "in"), str(tmp_path / "out"), str(BLOCK)],
                   check=True)
    z = (tmp_path / "out").read_bytes()
    assert gzip.decompress(z) == text
    member = zlib.decompressobj(16 + zlib.MAX_WBITS)
    assert member.decompress(z) == text and member.eof and member.unused_data == b""
