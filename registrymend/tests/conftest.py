import os

import pytest

from registrymend_helpers import STANDIN_TASKLIST, Machine
from unprivileged import Nobody


@pytest.fixture
def machine(tmp_path, monkeypatch):
    m = Machine(tmp_path)
    monkeypatch.setenv("APPDATA", str(m.appdata))
    monkeypatch.setenv("CommonProgramFiles", str(m.common))
    return m


@pytest.fixture
def tasklist(tmp_path, monkeypatch):
    """The stand-in tasklist first on PATH; set its output with tasklist.shows()."""

    class Tasklist:
        args_file = tmp_path / "tasklist-args"

        def shows(self, text):
            monkeypatch.setenv("TASKLIST_OUTPUT", text)

        def hangs(self, seconds):
            monkeypatch.setenv("TASKLIST_HANG", str(seconds))

        def args(self):
            return self.args_file.read_text().splitlines() if self.args_file.exists() else None

    bin_dir = tmp_path / "bin"
    bin_dir.mkdir()
    (bin_dir / "tasklist").symlink_to(STANDIN_TASKLIST)
    monkeypatch.setenv("PATH", f"{bin_dir}{os.pathsep}{os.environ['PATH']}")
    monkeypatch.setenv("TASKLIST_ARGS_FILE", str(Tasklist.args_file))
    monkeypatch.setenv("TASKLIST_OUTPUT", "INFO: No tasks are running which match the specified criteria.\r\n")
    monkeypatch.delenv("TASKLIST_HANG", raising=False)
    return Tasklist()


@pytest.fixture
def nobody():
    """The unprivileged user, with a folder that it can reach."""
    import registrymend
    with Nobody(registrymend) as n:
        yield n
