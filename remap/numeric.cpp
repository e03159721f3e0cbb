/*
 * Redoes NumPy and Python numeric routines on plain vectors in their order of operations, because
 * adding or scaling in another order changes the last bits. The functions share no state and leave
 * their input unchanged.
 */
#include "remap/numeric.hpp"

#include <algorithm>
#include <cmath>

namespace remap {

Series diff(const Series& v) {
  // Without the empty test, size() - 1 would wrap to a huge length.
  Series out(v.empty() ? 0 : v.size() - 1);
  for (std::size_t i = 0; i + 1 < v.size(); ++i) out[i] = v[i + 1] - v[i];
  return out;
}

Series moving_average(const Series& v, std::size_t w) {
  const std::size_t n = v.size();
  const double weight = 1.0 / static_cast<double>(w);
  // An even window reaches one further back than ahead: w = 4 covers m - 2 to m + 1.
  const std::ptrdiff_t back = static_cast<std::ptrdiff_t>(w / 2);
  const std::ptrdiff_t last = static_cast<std::ptrdiff_t>(n) - 1;
  auto term = [&](std::ptrdiff_t c) { return v[static_cast<std::size_t>(std::clamp<std::ptrdiff_t>(c, 0, last))] * weight; };
  // Summed in kernel order from 0, as NumPy's correlation loop does.
  auto window = [&](std::size_t m) {
    double sum = 0;
    for (std::size_t j = 0; j < w; ++j) sum += term(static_cast<std::ptrdiff_t>(m + j) - back);
    return sum;
  };
  Series out(n);
  if (w <= kDirectWindow) {
    for (std::size_t m = 0; m < n; ++m) out[m] = window(m);
    return out;
  }
  // Wide windows: a sliding sum, compensated, summed afresh every w frames
  // so that no rounding error builds up; linear in the frames.
  double sum = 0, comp = 0;
  auto add = [&](double x) {
    const double t = sum + x;
    // comp gathers the low bits lost in t; the larger operand must come first to recover them.
    comp += std::fabs(sum) >= std::fabs(x) ? (sum - t) + x : (x - t) + sum;
    sum = t;
  };
  for (std::size_t m = 0; m < n; ++m) {
    if (m % w == 0) {
      sum = window(m);
      comp = 0;
    } else {
      const std::ptrdiff_t first = static_cast<std::ptrdiff_t>(m) - back;
      // With w = 100 and m = 150 the window is 100 to 199: term 199 enters and term 99 leaves.
      add(term(first + static_cast<std::ptrdiff_t>(w) - 1));
      add(-term(first - 1));
    }
    out[m] = sum + comp;
  }
  return out;
}

Series linspace(double start, double stop, std::size_t num) {
  Series out(num);
  if (num == 0) return out;
  const double div = static_cast<double>(num > 1 ? num - 1 : 1);
  const double delta = stop - start;
  const double step = delta / div;
  for (std::size_t i = 0; i < num; ++i) {
    double y = static_cast<double>(i);
    // step can underflow to 0 while delta is not 0; dividing i first then keeps the points apart.
    y = step == 0 ? (y / div) * delta : y * step;
    out[i] = y + start;
  }
  if (num > 1) out[num - 1] = stop;
  return out;
}

Series running_max(const Series& v) {
  Series out(v);
  for (std::size_t i = 1; i < out.size(); ++i) {
    // np.maximum propagates NaN.
    const double a = out[i - 1], b = out[i];
    out[i] = std::isnan(a) || std::isnan(b) ? std::nan("") : std::max(a, b);
  }
  return out;
}

double compensated_sum(const Series& values) {
  if (values.empty()) return 0.0;
  double sum = values[0], c = 0.0;
  for (std::size_t i = 1; i < values.size(); ++i) {
    const double x = values[i];
    const double t = sum + x;
    c += std::fabs(sum) >= std::fabs(x) ? (sum - t) + x : (x - t) + sum;
    sum = t;
  }
  // When the sum overflows to infinity, c becomes NaN, and adding it would spoil the infinity.
  if (c != 0 && std::isfinite(c)) sum += c;
  return sum;
}

}  // namespace remap
