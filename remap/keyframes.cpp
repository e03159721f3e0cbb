#include "remap/keyframes.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

#include "common/error.hpp"
#include "common/hostops.hpp"
#include "common/interp.hpp"
#include "common/numtext.hpp"
#include "remap/numeric.hpp"

namespace remap {

namespace {

// Beyond this many output frames the work arrays alone would take gigabytes.
constexpr double kMaxFrames = 1 << 22;

// A hold (no end speed) or a ramp from speed a to speed b over n frames.
struct Piece {
  std::int64_t n;
  double a;
  std::optional<double> b;
  bool ramp() const { return b.has_value(); }
};

// round(x) as an int, halves to even.
std::int64_t round_to_int(double x) {
  if (!std::isfinite(x)) return whole_to_int(x);  // raises the host's error
  return whole_to_int(ox::round_half_even(x));
}

// round(frame * frame_ticks): exact for an int frame duration.
std::int64_t frame_time(std::int64_t frame, const Number& frame_ticks) {
  if (!frame_ticks.is_int()) return round_to_int(static_cast<double>(frame) * frame_ticks.as_float());
  return multiply(frame, frame_ticks.as_int());
}

std::vector<Piece> first_pieces(const Series& v, const std::vector<std::int64_t>& bp, double tol) {
  std::vector<Piece> pieces;
  for (std::size_t i = 0; i + 1 < bp.size(); ++i) {
    std::int64_t a = bp[i], b = bp[i + 1], n = b - a;
    double va = v[static_cast<std::size_t>(a)], vb = v[static_cast<std::size_t>(b - 1)];
    if (n >= 3 && std::fabs(va - vb) > tol) pieces.push_back({n, va, vb});
    else pieces.push_back({n, (va + vb) / 2, std::nullopt});
  }
  return pieces;
}

// Holds shorter than 3 frames give their frames to the next piece that stays.
std::vector<Piece> merge_short_holds(const std::vector<Piece>& pieces) {
  std::vector<Piece> kept;
  std::int64_t carried = 0;
  for (const Piece& p : pieces) {
    if (!p.ramp() && p.n < 3) {
      carried += p.n;
      continue;
    }
    kept.push_back({p.n + carried, p.a, p.b});
    carried = 0;
  }
  if (kept.empty()) return pieces;
  kept.back().n += carried;
  return kept;
}

// No ramp opens the list or follows a ramp: a 1-frame hold goes first; a
// hold that changes speed sharply starts with a 2-frame lead-in.
std::vector<Piece> final_pieces(const std::vector<Piece>& pieces, double tol) {
  std::vector<Piece> seq;
  auto ramp = [&](std::int64_t n, double a, double b) {
    if (seq.empty() || seq.back().ramp()) {
      seq.push_back({1, a, std::nullopt});
      n -= 1;
    }
    if (n > 0) seq.push_back({n, a, b});
  };
  std::optional<double> exit;
  for (const Piece& p : pieces) {
    std::int64_t n = p.n;
    if (!p.ramp()) {
      if (exit && std::fabs(p.a - *exit) > tol && n > 3) {
        ramp(2, *exit, p.a);
        n -= 2;
      }
      if (n > 0) seq.push_back({n, p.a, std::nullopt});
    } else {
      ramp(n, p.a, *p.b);
    }
    exit = p.ramp() ? *p.b : p.a;
  }
  if (!seq.empty() && seq.back().ramp()) {
    double b = *seq.back().b;
    seq.back().n -= 1;
    seq.push_back({1, b, std::nullopt});
  }
  return seq;
}

struct Row {
  std::int64_t frame;
  double source;
  int type;
};

}  // namespace

std::string fmt(double x) { return ox::fixed(x, 24); }

std::vector<std::int64_t> rdp(const std::vector<double>& v, double tol) {
  const std::int64_t last = static_cast<std::int64_t>(v.size()) - 1;
  std::vector<std::int64_t> keep{0, last};
  std::vector<std::pair<std::int64_t, std::int64_t>> stack{{0, last}};
  while (!stack.empty()) {
    auto [a, b] = stack.back();
    stack.pop_back();
    if (b - a < 2) continue;
    const double va = v[static_cast<std::size_t>(a)], vb = v[static_cast<std::size_t>(b)];
    const double span = static_cast<double>(b - a);
    std::int64_t m = -1;
    double worst = 0;
    for (std::int64_t i = a + 1; i < b; ++i) {
      double chord = va + ((vb - va) * static_cast<double>(i - a)) / span;
      double err = std::fabs(v[static_cast<std::size_t>(i)] - chord);
      // argmax: the first largest error; a NaN counts as the largest.
      if (m < 0 || err > worst || (std::isnan(err) && !std::isnan(worst))) {
        m = i;
        worst = err;
      }
    }
    if (worst > tol) {
      keep.push_back(m);
      stack.emplace_back(a, m);
      stack.emplace_back(m, b);
    }
  }
  std::sort(keep.begin(), keep.end());
  return keep;
}

NativeRows native_rows(const std::vector<Point>& pts, double src_len, const Number& frame_ticks) {
  if (pts.empty()) throw ox::Error::index("index -1 is out of bounds for axis 0 with size 0");
  const double L = pts.back().t;
  // A negative frame would give a clip of negative length (0 fails the division below).
  if (frame_ticks.to_double() < 0) throw ox::Error::value("frame_ticks must be positive");
  const double frames = ox::float_divide(L * static_cast<double>(TICKS), frame_ticks.to_double());
  if (std::isfinite(frames) && ox::round_half_even(frames) > kMaxFrames)
    throw ox::Error(ox::ErrorKind::MemoryError, "the curve is too long for its frame duration");
  const std::int64_t nf = std::max<std::int64_t>(2, round_to_int(frames));
  const double fs = L / static_cast<double>(nf);

  Series t, sv;
  for (const Point& p : pts) {
    t.push_back(p.t);
    sv.push_back(p.s * src_len);
  }
  Series at(static_cast<std::size_t>(nf) + 1);
  for (std::size_t i = 0; i < at.size(); ++i) at[i] = static_cast<double>(i) * fs;
  Series v = diff(ox::interp(at, t, sv));
  for (double& x : v) x /= fs;

  const std::size_t w = static_cast<std::size_t>(std::max<std::int64_t>(3, nf / 40));
  v = moving_average(v, w);
  double top = v[0];
  for (double x : v) top = std::isnan(x) || std::isnan(top) ? std::nan("") : std::max(top, x);
  const double tol = 0.008 * top + 0.005;

  std::vector<Piece> seq = final_pieces(merge_short_holds(first_pieces(v, rdp(v, tol), tol)), tol);

  Series covered;
  for (const Piece& p : seq)
    covered.push_back((static_cast<double>(p.n) * fs) * (p.ramp() ? (p.a + *p.b) / 2 : p.a));
  const double s0 = sv.front(), s1 = sv.back();
  const double k = ox::float_divide(s1 - s0, compensated_sum(covered));

  std::vector<Row> rows{{0, s0, 6}};
  std::int64_t tf = 0;
  double ss = s0;
  for (const Piece& p : seq) {
    const double a = p.a * k, n = static_cast<double>(p.n);
    if (p.ramp()) {
      const double b = *p.b * k;
      rows.push_back({tf, ss, 7});
      ss += ((n * fs) * (a + b)) / 2;
      tf += p.n;
      rows.push_back({tf, ss, 8});
    } else {
      ss += (a * n) * fs;
      tf += p.n;
    }
  }
  rows.push_back({tf, s1, 6});

  NativeRows out;
  for (const Row& r : rows) {
    // A NaN or an infinity here would be written into the project as "nan".
    if (!std::isfinite(r.source)) throw ox::Error::value("bad curve");
    out.text += std::to_string(frame_time(r.frame, frame_ticks)) + "," + fmt(r.source) + "," +
                std::to_string(r.type) + ",0,0,0,0,0;";
  }
  out.ticks = frame_time(nf, frame_ticks);
  return out;
}

}  // namespace remap
