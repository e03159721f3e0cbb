"""The stand-in platform's simulated desktop for the modules' tests: a
scenario written for each test and the journal of every platform call."""
import itertools
import json

import pytest

EDITOR_IMAGE = "C:\\Program Files\\Adobe\\Adobe Premiere Pro 2025\\Adobe Premiere Pro.exe"

# Calls that change something or wait, as opposed to queries.
EFFECTS = {
    "PostMessageW", "SendMessageTimeoutW", "SetForegroundWindow", "AttachThreadInput", "keybd_event",
    "SetWindowLongW", "SetLayeredWindowAttributes", "SetWindowPos", "Sleep",
}


class Desktop:
    def __init__(self, journal):
        self._journal = journal

    def entries(self):
        if not self._journal.exists():
            return []
        with open(self._journal, encoding="utf-8") as f:
            return [json.loads(line) for line in f]

    def calls(self, *names):
        return [e for e in self.entries() if e["call"] in names]

    def effects(self):
        """(call, args) of every call that changes something or waits."""
        return [(e["call"], e["args"]) for e in self.entries() if e["call"] in EFFECTS]

    def keys(self):
        return [tuple(e["args"][:3:2]) for e in self.calls("keybd_event")]

    def sleeps(self):
        return [e["args"][0] for e in self.calls("Sleep")]

    def clock(self):
        entries = self.entries()
        return entries[-1]["t"] if entries else 0


@pytest.fixture
def desktop(tmp_path, monkeypatch):
    """load(scenario) puts the process on a new simulated desktop."""
    counter = itertools.count()

    def load(scenario):
        n = next(counter)
        path, journal = tmp_path / ("desktop%d.json" % n), tmp_path / ("journal%d.jsonl" % n)
        path.write_text(json.dumps(scenario), encoding="utf-8")
        monkeypatch.setenv("OX_JOURNAL", str(journal))
        monkeypatch.setenv("OX_DESKTOP", str(path))
        return Desktop(journal)

    return load
