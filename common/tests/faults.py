"""Faults that the tests of writers put in a run's way: a small disk that is
full, and a FIFO where a file is expected."""
import contextlib
import os
import subprocess

import pytest

PAGE = 4096


@contextlib.contextmanager
def small_disk(folder, size="1m"):
    """A tmpfs of `size` mounted at folder for the block; skips the test
    where mounting is not permitted."""
    folder.mkdir(exist_ok=True)
    if os.geteuid() != 0 or subprocess.run(["mount", "-t", "tmpfs", "-o", f"size={size}", "tmpfs", str(folder)],
                                           capture_output=True).returncode:
        pytest.skip("mounting a small disk is not permitted here")
    try:
        yield folder
    finally:
        subprocess.run(["umount", "-l", str(folder)], check=True)


def fill(folder, spare_pages=0):
    """Fills the disk of folder up to its last byte, then frees spare_pages."""
    fd = os.open(folder / "filler", os.O_WRONLY | os.O_CREAT)
    try:
        for chunk in (b"\0" * 65536, b"\0"):
            with contextlib.suppress(OSError):
                while True:
                    os.write(fd, chunk)
        size = os.fstat(fd).st_size
        os.ftruncate(fd, max(0, size - size % PAGE - spare_pages * PAGE))
    finally:
        os.close(fd)


def fifo(path):
    os.mkfifo(path)
    return path
