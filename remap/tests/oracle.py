"""The keyframe arithmetic written out with NumPy, step by step, as the
module must compute it: the tests compare the module with it bit for bit."""
import numpy as np

TICKS = 254016000000


def rdp(v, tol):
    keep = [0, len(v) - 1]
    stack = [(0, len(v) - 1)]
    while stack:
        a, b = stack.pop()
        if b - a < 2:
            continue
        idx = np.arange(a + 1, b)
        chord = v[a] + ((v[b] - v[a]) * (idx - a)) / (b - a)
        err = np.abs(v[idx] - chord)
        m = int(np.argmax(err))
        if err[m] > tol:
            m += a + 1
            keep.append(m)
            stack.append((a, m))
            stack.append((m, b))
    return sorted(keep)


def neumaier(values):
    values = [float(x) for x in values]
    total, c = values[0], 0.0
    for x in values[1:]:
        t = total + x
        c += (total - t) + x if abs(total) >= abs(x) else (x - t) + total
        total = t
    return total + c if c else total


def native_rows(pts, src_len, frame_ticks):
    t = np.array([p[0] for p in pts], float)
    sv = np.array([p[1] for p in pts], float) * src_len
    L = t[-1]
    nf = max(2, int(round(float(L * TICKS / frame_ticks))))
    fs = L / nf
    edge = np.interp(np.arange(nf + 1) * fs, t, sv)
    v = np.diff(edge) / fs
    w = max(3, nf // 40)
    v = np.convolve(np.pad(v, w, mode="edge"), np.ones(w) / w, mode="same")[w:-w]
    tol = 0.008 * float(np.max(v)) + 0.005
    bp = rdp(v, tol)
    pieces = []
    for a, b in zip(bp, bp[1:]):
        n, va, vb = b - a, float(v[a]), float(v[b - 1])
        pieces.append([n, va, vb] if n >= 3 and abs(va - vb) > tol else [n, (va + vb) / 2, None])
    kept, carried = [], 0
    for p in pieces:
        if p[2] is None and p[0] < 3:
            carried += p[0]
            continue
        kept.append([p[0] + carried, p[1], p[2]])
        carried = 0
    if kept:
        kept[-1][0] += carried
    else:
        kept = pieces
    seq_, exit_ = [], None

    def ramp(n, a, b):
        if not seq_ or seq_[-1][2] is not None:
            seq_.append([1, a, None])
            n -= 1
        if n > 0:
            seq_.append([n, a, b])

    for n, a, b in kept:
        if b is None:
            if exit_ is not None and abs(a - exit_) > tol and n > 3:
                ramp(2, exit_, a)
                n -= 2
            if n > 0:
                seq_.append([n, a, None])
            exit_ = a
        else:
            ramp(n, a, b)
            exit_ = b
    if seq_[-1][2] is not None:
        seq_[-1][0] -= 1
        seq_.append([1, seq_[-1][2], None])
    total = neumaier([(n * float(fs)) * (a if b is None else (a + b) / 2) for n, a, b in seq_])
    s0, s1 = float(sv[0]), float(sv[-1])
    k = (s1 - s0) / total
    rows, tf, ss = [(0, s0, 6)], 0, s0
    for n, a, b in seq_:
        a2 = a * k
        if b is not None:
            b2 = b * k
            rows.append((tf, ss, 7))
            ss += ((n * float(fs)) * (a2 + b2)) / 2
            tf += n
            rows.append((tf, ss, 8))
        else:
            ss += (a2 * n) * float(fs)
            tf += n
    rows.append((tf, s1, 6))
    text = "".join("%d,%s,%d,0,0,0,0,0;" % (round(f * frame_ticks), "%.24f" % x, y) for f, x, y in rows)
    return text, int(round(nf * frame_ticks))


def curve_of_rows(rows, src_len, max_kf=8):
    """Steps 7 to 11 of reading a curve back: (pts, err)."""
    X, Y = [rows[0][0]], [rows[0][1]]
    for i in range(len(rows) - 1):
        (ta, sa, ya), (tb, sb, yb) = rows[i], rows[i + 1]
        if ya == 7 and yb == 8 and tb > ta:
            D = (tb - ta) / TICKS
            va = (sa - rows[i - 1][1]) / ((ta - rows[i - 1][0]) / TICKS) if i > 0 and ta > rows[i - 1][0] else None
            vb = ((rows[i + 2][1] - sb) / ((rows[i + 2][0] - tb) / TICKS)
                  if i + 2 < len(rows) and rows[i + 2][0] > tb else None)
            avg = (sb - sa) / D
            if va is None and vb is None:
                va = vb = avg
            elif va is None:
                va = max(0.0, 2 * avg - vb)
            elif vb is None:
                vb = max(0.0, 2 * avg - va)
            k = avg / ((va + vb) / 2) if va + vb > 1e-09 else 1.0
            for j in range(1, 9):
                u = j / 8
                X.append(ta + (tb - ta) * u)
                Y.append(sa + k * ((va * u) * D + ((((vb - va) * u) * u) * D) / 2))
            Y[-1] = sb
        else:
            X.append(tb)
            Y.append(sb)
    xs, ys = np.array(X, float), np.array(Y, float)
    gx = np.linspace(xs[0], xs[-1], 241)
    gy = np.interp(gx, xs, ys) / src_len
    ys_ = np.maximum.accumulate(gy)
    tol = 0.002
    while True:
        keep = rdp(ys_, tol)
        if len(keep) <= max_kf or tol > 0.5:
            break
        tol *= 1.5
    pts = [[round(float((gx[i] - gx[0]) / (gx[-1] - gx[0])), 6), round(float(ys_[i]), 6)] for i in keep]
    err = float(np.max(np.abs(ys_ - np.interp(gx, gx[keep], ys_[keep]))))
    return pts, err
