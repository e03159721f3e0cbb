"""The time stretch written directly in NumPy: the reference that the tests
and the benchmark hold the module's stretch against."""
import numpy as np

SR = 48000
N, HS, TOL = 2048, 1024, 512


def stretch(x, pts):
    x = np.asarray(x, np.float32)
    n_in, ch = x.shape
    t = np.array([p[0] for p in pts], float)
    s = np.array([p[1] for p in pts], float)
    out_n = int(np.round(t[-1] * SR))
    xp = np.concatenate([np.zeros((TOL, ch), np.float32), x,
                         np.zeros((N + 2 * TOL + HS, ch), np.float32)])
    m = xp.mean(axis=1)
    win = np.hanning(N + 1)[:-1].astype(np.float32)
    frames = out_n // HS + 2
    acc = np.zeros((frames * HS + N, ch), np.float32)
    wsum = np.zeros(frames * HS + N, np.float32)
    ones = np.ones(HS, np.float32)
    prev = None
    for k in range(frames):
        centre_t = ((k - 1) * HS + N / 2) / SR
        want = int(np.round(np.interp(centre_t, t, s) * n_in - N / 2)) + TOL
        want = max(0, min(want, n_in + TOL))
        q = want
        if prev is not None:
            ref = m[prev + HS:prev + 2 * HS]
            lo, hi = max(0, want - TOL), want + TOL
            seg = m[lo:hi + HS]
            if len(seg) >= len(ref) and np.any(ref):
                c = np.correlate(seg, ref, "valid")
                e = np.sqrt(np.convolve(seg * seg, ones, "valid") + 1e-9)
                q = lo + int(np.argmax(c / e))
        acc[k * HS:k * HS + N] += xp[q:q + N] * win[:, None]
        wsum[k * HS:k * HS + N] += win
        prev = q
    covered = wsum > 1e-3
    acc[covered] /= wsum[covered][:, None]
    return acc[HS:HS + out_n]
