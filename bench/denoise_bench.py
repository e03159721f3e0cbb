"""Benchmark of denoise.clean: a 4-stream, 60-second file at one strength.

Run after a build, from the repository root:
    PYTHONPATH=build/python /usr/bin/python3 bench/denoise_bench.py [--strength 70] [--seconds 60]

Prints the wall time of the 4-stream call, the sum of the four single-stream
calls (their ratio is the pool's speed-up) and the processor time the module
spends itself, outside its ffmpeg and deep-filter children. deep-filter is the
stand-in in tools/standins (ffmpeg's afftdn).
"""
import argparse
import os
import pathlib
import shutil
import subprocess
import tempfile
import time

ROOT = pathlib.Path(__file__).resolve().parents[1]
STREAMS = 4


def make_media(path, seconds):
    args = ["ffmpeg", "-hide_banner", "-loglevel", "error", "-y"]
    for k in range(STREAMS):
        args += ["-f", "lavfi", "-i", f"sine=frequency={220 * (k + 1)}:duration={seconds},volume=0.2",
                 "-f", "lavfi", "-i", f"anoisesrc=duration={seconds}:color=pink:amplitude=0.05:seed={k + 1}"]
    mix = ";".join(f"[{2 * k}][{2 * k + 1}]amix=inputs=2:normalize=0[a{k}]" for k in range(STREAMS))
    args += ["-filter_complex", mix]
    for k in range(STREAMS):
        args += ["-map", f"[a{k}]"]
    subprocess.run(args + ["-c:a", "pcm_s16le", str(path)], check=True)


def timed(call):
    """Wall time, this process's own processor time, its children's."""
    t0, c0 = time.perf_counter(), os.times()
    call()
    t1, c1 = time.perf_counter(), os.times()
    own = (c1.user - c0.user) + (c1.system - c0.system)
    children = (c1.children_user - c0.children_user) + (c1.children_system - c0.children_system)
    return t1 - t0, own, children


def main():
    p = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    p.add_argument("--strength", type=float, default=70.0)
    p.add_argument("--seconds", type=float, default=60.0)
    a = p.parse_args()

    work = pathlib.Path(tempfile.mkdtemp(prefix="denoise_bench_"))
    try:
        (work / "Oxtavel" / "bin").mkdir(parents=True)
        (work / "Oxtavel" / "bin" / "deep-filter.exe").symlink_to(ROOT / "tools" / "standins" / "deep-filter")
        os.environ["LOCALAPPDATA"] = str(work)
        import denoise

        media = work / "four.mkv"
        make_media(media, a.seconds)
        out = work / "out"
        run = lambda streams, tag: denoise.clean(media, 0, a.seconds, a.strength, out, tag, streams)

        wall, own, children = timed(lambda: run(STREAMS, "all"))
        singles = [timed(lambda k=k: run([k], f"one{k}")) for k in range(STREAMS)]
        single_sum = sum(s[0] for s in singles)
        cpus = os.cpu_count() or 4
        print(f"media: {STREAMS} streams x {a.seconds:g} s, strength {a.strength:g} "
              f"(attenuation {denoise.atten_db(a.strength)} dB), {cpus} processors, "
              f"{max(1, min(STREAMS, 4, cpus // 2))} workers")
        print(f"4 streams in one call:        {wall:8.2f} s wall")
        print(f"sum of 4 single-stream calls: {single_sum:8.2f} s wall  (speed-up {single_sum / wall:.2f}x)")
        print(f"module's own processor time:  {own:8.3f} s  ({100 * own / max(children, 1e-9):.2f}% of its "
              f"children's {children:.2f} s)")
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
