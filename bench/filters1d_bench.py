"""filters1d against scipy.ndimage (mode "nearest") on the same arrays.

Prints the best of several runs of each and the speed-up over scipy.
"""
import numpy as np
from scipy import ndimage

import filters1d
from timing import best


def main():
    rng = np.random.default_rng(1)
    arrays = {"2000000x4": rng.normal(size=(2_000_000, 4)), "10000000": rng.normal(size=10_000_000)}
    cases = [("gaussian_filter1d", "sigma", 3), ("gaussian_filter1d", "sigma", 20),
             ("uniform_filter1d", "size", 5), ("uniform_filter1d", "size", 301)]
    print(f"{'case':<34}{'ours s':>10}{'scipy s':>10}{'speed-up':>10}")
    worst = None
    for shape, x in arrays.items():
        for name, param, value in cases:
            ours = getattr(filters1d, name)
            theirs = getattr(ndimage, name)
            np.testing.assert_allclose(ours(x, value), theirs(x, value, axis=0, mode="nearest"),
                                       rtol=1e-9, atol=1e-9)
            t_ours = best(lambda: ours(x, value))
            t_theirs = best(lambda: theirs(x, value, axis=0, mode="nearest"))
            ratio = t_theirs / t_ours
            worst = ratio if worst is None else min(worst, ratio)
            label = f"{name} {param}={value} {shape}"
            print(f"{label:<34}{t_ours:>10.4f}{t_theirs:>10.4f}{ratio:>9.2f}x")
    print(f"slowest case: {worst:.2f}x scipy (goal: at least 1.25x)")


if __name__ == "__main__":
    main()
