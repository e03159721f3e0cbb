import json
import os
import pathlib
import subprocess
import sys

import pytest

ID = "com.drasmel.oxtavel"
SOURCE_DIR = pathlib.Path(os.environ.get("OX_SOURCE_DIR", pathlib.Path(__file__).resolve().parents[2]))
STANDIN_TASKLIST = SOURCE_DIR / "tools" / "standins" / "tasklist"


class Machine:
    """APPDATA and CommonProgramFiles in a temp folder, with the editor's
    registries and plug-in roots under them."""

    def __init__(self, base):
        self.appdata = base / "appdata"
        self.common = base / "common"
        self.user_info = self.appdata / "Adobe" / "UXP" / "PluginsInfo" / "v1" / "premierepro.json"
        self.system_info = self.common / "Adobe" / "UXP" / "PluginsInfo" / "v1" / "premierepro.json"
        self.user_root = self.appdata / "Adobe" / "UXP" / "Plugins"
        self.system_root = self.common / "Adobe" / "UXP" / "Plugins"

    def copy(self, root, name, manifest=True):
        """An installed copy under root/External; returns its entry path."""
        folder = root / "External" / name
        folder.mkdir(parents=True, exist_ok=True)
        if manifest:
            (folder / "manifest.json").write_text("{}")
        mark = "$localPlugins" if root == self.user_root else "$systemPlugins"
        return f"{mark}/External/{name}"

    @staticmethod
    def write(path, content):
        path.parent.mkdir(parents=True, exist_ok=True)
        if isinstance(content, str):
            content = content.encode()
        elif not isinstance(content, bytes):
            content = json.dumps(content, indent=2).encode()
        path.write_bytes(content)
        return content

    def side_files(self):
        return sorted(p.name for p in self.user_info.parent.iterdir() if p.name != self.user_info.name)


def entry(path, plugin_id=ID, **more):
    return {"pluginId": plugin_id, "path": path, **more}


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


def run_as_nobody(code):
    """Runs Python code as the unprivileged user; returns its standard output."""
    if os.geteuid() != 0:
        pytest.skip("needs root to switch to another user")
    import registrymend
    env = dict(os.environ, PYTHONPATH=os.path.dirname(registrymend.__file__))
    out = subprocess.run(["setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups",
                          sys.executable, "-c", code],
                         env=env, capture_output=True, text=True, check=True, cwd="/")
    return out.stdout
