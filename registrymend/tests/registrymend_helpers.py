"""Shared by the registrymend tests: the temp machine and entries."""
import json
import os
import pathlib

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

