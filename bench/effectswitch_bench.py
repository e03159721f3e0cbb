"""effectswitch.find_rows against the same steps written with OpenCV's own
Python bindings (Debian's python3-opencv), on captures of a full-HD and a 4K
window: a dark panel with grey noise and a column of badges.

Prints the best of several runs of each and the ratio of the times.
"""
import sys

import numpy as np

import effectswitch
from timing import best

try:
    import cv2
except ImportError:
    sys.exit("effectswitch_bench: the reference needs Debian's python3-opencv (tools/setup.sh installs it)")

GROUND = 38


def capture(height, width, noise):
    gray = np.full((height, width), GROUND, np.float64)
    states = list(effectswitch._T)
    for i, y in enumerate(range(40, height - 40, 60)):
        gray[y:y + effectswitch.TH, 24:24 + effectswitch.TW] = effectswitch._T[states[i % 3]]
    gray += np.random.default_rng(3).normal(0, noise, gray.shape)
    return np.clip(np.round(gray), 0, 255).astype(np.uint8)


def reference(gray, th=0.72):
    """The steps of find_rows with cv2 and NumPy."""
    band = gray[:, :int(gray.shape[1] * 0.45)]
    hits = []
    for name, tpl in effectswitch._T.items():
        scores = cv2.matchTemplate(band, tpl, cv2.TM_CCOEFF_NORMED)
        ys, xs = np.nonzero(scores > np.float32(th))
        hits += [(int(y), int(x), name, scores[y, x]) for y, x in zip(ys, xs)]
    hits.sort(key=lambda h: -h[3])
    kept = []
    for h in hits:
        if all(abs(k[0] - h[0]) > 8 or abs(k[1] - h[1]) > 8 for k in kept):
            kept.append(h)
    if not kept:
        return []
    groups = {}
    for h in kept:
        groups.setdefault(round(h[1] / 4), []).append(h)
    column = max(groups.values(), key=len)
    return [(y, x, name) for y, x, name, _ in sorted(column)]


def main():
    print(f"{'capture':<12}{'find_rows s':>13}{'cv2 s':>10}{'ratio':>8}")
    worst = 0.0
    for height, width in [(1080, 1920), (2160, 3840)]:
        assert effectswitch.find_rows(capture(height, width, 0)) == reference(capture(height, width, 0))
        gray = capture(height, width, 2)
        t_ours = best(lambda: effectswitch.find_rows(gray), 7)
        t_cv2 = best(lambda: reference(gray), 7)
        ratio = t_ours / t_cv2
        worst = max(worst, ratio)
        print(f"{width}x{height:<7}{t_ours:>13.4f}{t_cv2:>10.4f}{ratio:>8.2f}")
    print(f"largest ratio: {worst:.2f} of the cv2 time (goal: at most 0.3)")


if __name__ == "__main__":
    main()
