"""Python run as the unprivileged user nobody, for the refusals that root
never meets: root passes every permission check.

The modules may lie where nobody cannot enter (a checkout in a home folder of
mode 0700), so the code runs on a copy of the folder that holds them, in a
temporary folder that nobody may enter.
"""
import os
import pwd
import shutil
import subprocess
import sys
import tempfile

import pytest

needs_root = pytest.mark.skipif(os.geteuid() != 0 or not shutil.which("setpriv"),
                                reason="needs root to switch to nobody")


class Nobody:
    """A temporary folder open to nobody, holding a copy of the folder of
    `module` (the extension and the libraries beside it); removed on leaving
    the with block."""

    def __init__(self, module):
        self.user = pwd.getpwnam("nobody")
        self.folder = tempfile.mkdtemp(prefix="ox-nobody-")
        os.chmod(self.folder, 0o755)
        self.modules = os.path.join(self.folder, "python")
        shutil.copytree(os.path.dirname(module.__file__), self.modules)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        shutil.rmtree(self.folder)

    def start(self, code, *args):
        """Starts Python on `code` with `args` as nobody, in the folder; its
        output is piped as text."""
        return subprocess.Popen(["setpriv", f"--reuid={self.user.pw_uid}", f"--regid={self.user.pw_gid}",
                                 "--clear-groups", sys.executable, "-c", code, *args],
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                                env=dict(os.environ, PYTHONPATH=self.modules), cwd=self.folder)

    def run(self, code, *args):
        """Runs `code` as nobody; returns its standard output."""
        return self.output(self.start(code, *args))

    @staticmethod
    def output(child):
        """The standard output of a started child, which must end with status 0."""
        out, err = child.communicate(timeout=120)
        assert child.returncode == 0, err
        return out
