"""The main road of module remap on a built-in sample.

Makes a small saved project, writes a speed ramp into a copy of it with the
program build/bin/remap, reads the curve back with remap.read_curve, and
prints the clip's new length, the clips that moved and the curve.

    PYTHONPATH=build/python /usr/bin/python3 remap/demo.py

OX_BIN_DIR names the folder of the program (build/bin under the repository
root by default).
"""
import json
import os
import subprocess
import sys
import tempfile

import remap
import sample_project as sample

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
PROGRAM = os.path.join(os.environ.get("OX_BIN_DIR") or os.path.join(ROOT, "build", "bin"), "remap")

# Clip 101 of the sample over its four seconds of source: normal speed for a
# second, half speed for two, then double speed.
CURVE = [[0, 0], [1, 0.25], [3, 0.5], [4, 1]]


def item_times(text):
    """{item id: (Start, End)} of the main sequence."""
    out = {}
    for oid in remap._sequences(text)["seq-main"]:
        _, a, b = remap._item(text, oid)
        out[oid] = remap._se(text[a:b])
    return out


def seconds(ticks):
    return f"{ticks / remap.TICKS:g} s"


def main():
    with tempfile.TemporaryDirectory() as tmp:
        src, dst = os.path.join(tmp, "saved.prproj"), os.path.join(tmp, "ramped.prproj")
        saved = sample.write_project(src, clips=4)
        start, end = sample.CLIP, 2 * sample.CLIP
        request = os.path.join(tmp, "request.json")
        with open(request, "w", encoding="utf-8") as f:
            json.dump({"src": src, "dst": dst, "start": start, "end": end, "pts": CURVE,
                       "frameTicks": sample.FRAME, "seq": "seq-main"}, f)

        run = subprocess.run([PROGRAM, request], capture_output=True, text=True)
        if run.returncode != 0:
            sys.exit(f"remap failed: {run.stderr.strip()}")
        print("program result:", run.stdout.strip())
        result = json.loads(run.stdout)
        print(f"clip 101: {seconds(end - start)} -> {seconds(result['ticks'])} "
              f"(delta {result['delta']} ticks, source {result['srcLen']} s)")

        before, after = item_times(saved), item_times(remap._read(dst))
        print("moved clips (Start-End, seconds):")
        for oid, (st, en) in before.items():
            if after[oid] != (st, en) and oid != "101":
                a, b = after[oid]
                print(f"  {oid}: {st / remap.TICKS:g}-{en / remap.TICKS:g} -> {a / remap.TICKS:g}-{b / remap.TICKS:g}")

        curve = remap.read_curve(dst, start, start + result["ticks"], "seq-main")
        print(f"curve read back: {curve['rows']} keyframes over {curve['len']:g} s, "
              f"error {curve['err']:.2g}")
        for x, y in curve["pts"]:
            print(f"  t {x * curve['len']:6.3f} s   source {y * curve['srcLen']:6.3f} s")


if __name__ == "__main__":
    main()
