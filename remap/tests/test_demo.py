import os
import subprocess
import sys


def test_demo_runs_the_main_road():
    demo = os.path.join(os.path.dirname(__file__), "..", "demo.py")
    out = subprocess.run([sys.executable, demo], capture_output=True, text=True)
    assert out.returncode == 0, out.stderr
    lines = out.stdout.splitlines()
    assert lines[0].startswith('program result: {"ticks": ')
    assert any(line.startswith("  102: ") for line in lines)
    assert lines[-1].endswith("source  4.000 s")
