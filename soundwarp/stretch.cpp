#include "soundwarp/stretch.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <new>
#include <optional>
#include <string>

#include "common/error.hpp"
#include "common/interp.hpp"
#include "soundwarp/search.hpp"

namespace soundwarp {

namespace {

// Window starts count in padded rows: TOL rows of zeros lead the input (and
// zeros follow it), so that a start may lie up to TOL rows before it.
constexpr std::size_t kLead = TOL;

// Periodic Hann window: NumPy hanning(N + 1) without its last point.
std::vector<float> hann() {
  std::vector<float> win(N);
  for (int j = 0; j < N; ++j)
    win[j] = static_cast<float>(0.5 + 0.5 * std::cos(std::numbers::pi * (2 * j - N) / N));
  return win;
}

// The mono guide of the search, the mean of the channels, over `count`
// padded rows from `first` (padded row kLead is input row 0; rows outside
// the input are 0).
void guide(const float* x, std::size_t n_in, std::size_t ch, std::size_t first, std::size_t count,
           float* dst) {
  const std::size_t from = std::clamp(first, kLead, kLead + n_in);
  const std::size_t to = std::clamp(first + count, kLead, kLead + n_in);
  std::fill(dst, dst + count, 0.0f);
  if (from >= to) return;
  const float* row = x + (from - kLead) * ch;
  float* m = dst + (from - first);
  const std::size_t rows = to - from;
  if (ch == 2) {  // the common case, in a loop the compiler vectorises
    for (std::size_t r = 0; r < rows; ++r) m[r] = (row[2 * r] + row[2 * r + 1]) / 2.0f;
    return;
  }
  const float channels = static_cast<float>(ch);
  for (std::size_t r = 0; r < rows; ++r, row += ch) {
    float sum = row[0];
    for (std::size_t c = 1; c < ch; ++c) sum += row[c];
    m[r] = sum / channels;
  }
}

void require_finite(const Curve& curve) {
  auto finite = [](double v) { return std::isfinite(v); };
  if (!std::all_of(curve.t.begin(), curve.t.end(), finite) ||
      !std::all_of(curve.s.begin(), curve.s.end(), finite))
    throw ox::Error::value("the speed curve holds a value that is not finite");
}

// Output rows: the curve's last time at SR, to the nearest integer (ties to
// even); negative lengths down to -4096 give no rows, as frames would.
std::size_t output_rows(const Curve& curve, std::size_t ch) {
  if (curve.t.empty()) throw ox::Error::index("index -1 is out of bounds for axis 0 with size 0");
  require_finite(curve);
  const double rows = std::nearbyint(curve.t.back() * SR);
  if (rows < -2.0 * N) throw ox::Error::value("negative dimensions are not allowed");
  if (rows <= 0) return 0;
  const double limit = static_cast<double>(std::numeric_limits<std::ptrdiff_t>::max()) /
                       sizeof(float) / static_cast<double>(std::max<std::size_t>(ch, 1));
  if (rows >= limit)
    throw ox::Error(ox::ErrorKind::MemoryError, "cannot allocate " + std::to_string(rows) +
                                                    " rows of re-timed audio");
  return static_cast<std::size_t>(rows);
}

// The padded row at which frame k's window should start: centred on the
// source position the curve gives for the frame's centre, clamped into the
// padded input.
std::size_t wanted_start(std::size_t k, std::size_t n_in, const Curve& curve) {
  const double centre_t =
      (static_cast<double>((static_cast<std::int64_t>(k) - 1) * HS) + N / 2.0) / SR;
  const double pos = ox::interp(centre_t, curve.t, curve.s) * static_cast<double>(n_in) - N / 2.0;
  if (!std::isfinite(pos)) throw ox::Error::value("the speed curve leaves the finite range");
  const double want = std::nearbyint(pos) + TOL;
  return static_cast<std::size_t>(std::clamp(want, 0.0, static_cast<double>(n_in + TOL)));
}

// HS rows of x from input row `first`, zero outside the input: a pointer
// into x where they all lie inside, else `scratch` filled with them.
const float* rows_at(const float* x, std::size_t n_in, std::size_t ch, std::ptrdiff_t first,
                     const std::vector<float>& zeros, std::vector<float>& scratch) {
  const std::ptrdiff_t rows = static_cast<std::ptrdiff_t>(n_in);
  if (first >= 0 && first + HS <= rows) return x + static_cast<std::size_t>(first) * ch;
  if (first >= rows || first + HS <= 0) return zeros.data();
  std::fill(scratch.begin(), scratch.end(), 0.0f);
  const std::ptrdiff_t from = std::max<std::ptrdiff_t>(first, 0);
  const std::ptrdiff_t to = std::min<std::ptrdiff_t>(first + HS, rows);
  std::copy(x + from * static_cast<std::ptrdiff_t>(ch), x + to * static_cast<std::ptrdiff_t>(ch),
            scratch.begin() + (from - first) * static_cast<std::ptrdiff_t>(ch));
  return scratch.data();
}

}  // namespace

std::vector<std::ptrdiff_t> window_starts(const float* x, std::size_t n_in, std::size_t ch,
                                          const Curve& curve, std::size_t frames) {
  std::vector<std::ptrdiff_t> starts(frames);
  if (ch == 0) return starts;
  WindowSearch search(HS, 2 * TOL + HS);
  std::vector<float> ref(HS);
  std::optional<std::size_t> prev;
  for (std::size_t k = 0; k < frames; ++k) {
    const std::size_t want = wanted_start(k, n_in, curve);
    std::size_t q = want;
    if (prev) {
      // The previous window's second half: what this window should begin with.
      guide(x, n_in, ch, *prev + HS, HS, ref.data());
      if (std::any_of(ref.begin(), ref.end(), [](float v) { return v != 0.0f; })) {
        const std::size_t lo = want > TOL ? want - TOL : 0;
        const std::size_t seg_len = want + TOL + HS - lo;
        guide(x, n_in, ch, lo, seg_len, search.segment());
        q = lo + search.best(seg_len, ref.data());
      }
    }
    starts[k] = static_cast<std::ptrdiff_t>(q) - static_cast<std::ptrdiff_t>(kLead);
    prev = q;
  }
  return starts;
}

Audio stretch(const float* x, std::size_t n_in, std::size_t ch, const Curve& curve) {
  const std::size_t out_n = output_rows(curve, ch);
  Audio out;
  out.cols = ch;
  if (out_n == 0) return out;
  try {
    out.buffer.resize(out_n * ch);
  } catch (const std::bad_alloc&) {
    throw ox::Error(ox::ErrorKind::MemoryError,
                    "cannot allocate " + std::to_string(out_n) + " rows of re-timed audio");
  }
  out.rows = out_n;
  // Frame k covers accumulator rows k HS .. k HS + N - 1 and output row r is
  // accumulator row HS + r, so the rows of block b = r / HS lie in the second
  // half of frame b and the first half of frame b + 1.
  const std::size_t blocks = (out_n + HS - 1) / HS;
  const std::vector<std::ptrdiff_t> starts = window_starts(x, n_in, ch, curve, blocks + 1);
  // Per sample of a block: the weights of the two frames and their sum, in
  // frame order as the overlap-add accumulates them (1 to float32 precision).
  const std::vector<float> win = hann();
  std::vector<float> w_prev(HS * ch), w_this(HS * ch), w_sum(HS * ch);
  for (std::size_t j = 0; j < HS; ++j)
    for (std::size_t k = 0; k < ch; ++k) {
      w_prev[j * ch + k] = win[j + HS];
      w_this[j * ch + k] = win[j];
      w_sum[j * ch + k] = 0.0f + win[j + HS] + win[j];
    }
  const std::vector<float> zeros(HS * ch, 0.0f);
  std::vector<float> window_prev(HS * ch), window_this(HS * ch);
  for (std::size_t b = 0; b < blocks; ++b) {
    const float* a = rows_at(x, n_in, ch, starts[b] + HS, zeros, window_prev);
    const float* c = rows_at(x, n_in, ch, starts[b + 1], zeros, window_this);
    const std::size_t values = std::min<std::size_t>(HS, out_n - b * HS) * ch;
    float* dst = out.buffer.data() + b * HS * ch;
    for (std::size_t i = 0; i < values; ++i)
      dst[i] = (0.0f + a[i] * w_prev[i] + c[i] * w_this[i]) / w_sum[i];
  }
  return out;
}

}  // namespace soundwarp
