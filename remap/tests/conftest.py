import os
import sys

import pytest

sys.path.insert(0, os.path.join(os.path.dirname(__file__), ".."))

import sample_project  # noqa: E402


@pytest.fixture
def project(tmp_path):
    """Writes a sample project (keyword arguments of project_text) and returns its path."""
    def make(name="saved.prproj", **kwargs):
        path = tmp_path / name
        sample_project.write_project(path, **kwargs)
        return str(path)
    return make
