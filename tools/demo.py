"""The built-in sample: a noisy ramp smoothed by filters1d."""
import numpy as np

import filters1d


def main():
    rng = np.random.default_rng(3)
    t = np.linspace(0.0, 1.0, 12)
    noisy = 10 * t + rng.normal(scale=1.0, size=t.size)
    gauss = filters1d.gaussian_filter1d(noisy, 1.5)
    mean = filters1d.uniform_filter1d(noisy, 3)
    print(f"{'i':>3} {'noisy':>8} {'gaussian σ=1.5':>15} {'moving avg 3':>13}")
    for i, (a, b, c) in enumerate(zip(noisy, gauss, mean)):
        print(f"{i:>3} {a:>8.3f} {b:>15.3f} {c:>13.3f}")


if __name__ == "__main__":
    main()
