#include "remap/numeric.hpp"

#include <algorithm>
#include <cmath>

namespace remap {

Series interp(const Series& x, const Series& xp, const Series& fp) {
  Series out(x.size());
  const std::size_t n = xp.size();
  for (std::size_t i = 0; i < x.size(); ++i) {
    const double xv = x[i];
    if (std::isnan(xv)) {
      out[i] = xv;
      continue;
    }
    if (xv < xp[0]) {
      out[i] = fp[0];
      continue;
    }
    if (xv > xp[n - 1]) {
      out[i] = fp[n - 1];
      continue;
    }
    // The last j with xp[j] <= x, as NumPy's search finds it in a sorted xp.
    std::size_t j = static_cast<std::size_t>(std::upper_bound(xp.begin(), xp.end(), xv) - xp.begin()) - 1;
    if (j == n - 1 || xp[j] == xv) {
      out[i] = fp[j];
      continue;
    }
    const double slope = (fp[j + 1] - fp[j]) / (xp[j + 1] - xp[j]);
    double y = slope * (xv - xp[j]) + fp[j];
    if (std::isnan(y)) {
      y = slope * (xv - xp[j + 1]) + fp[j + 1];
      if (std::isnan(y) && fp[j] == fp[j + 1]) y = fp[j];
    }
    out[i] = y;
  }
  return out;
}

Series diff(const Series& v) {
  Series out(v.empty() ? 0 : v.size() - 1);
  for (std::size_t i = 0; i + 1 < v.size(); ++i) out[i] = v[i + 1] - v[i];
  return out;
}

Series moving_average(const Series& v, std::size_t w) {
  const std::size_t n = v.size();
  const double weight = 1.0 / static_cast<double>(w);
  const std::ptrdiff_t back = static_cast<std::ptrdiff_t>(w / 2);
  const std::ptrdiff_t last = static_cast<std::ptrdiff_t>(n) - 1;
  Series out(n);
  for (std::size_t m = 0; m < n; ++m) {
    // Summed in kernel order from 0, as NumPy's correlation loop does.
    double sum = 0;
    for (std::size_t j = 0; j < w; ++j) {
      std::ptrdiff_t c = static_cast<std::ptrdiff_t>(m) - back + static_cast<std::ptrdiff_t>(j);
      sum += v[static_cast<std::size_t>(std::clamp<std::ptrdiff_t>(c, 0, last))] * weight;
    }
    out[m] = sum;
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
  if (c != 0 && std::isfinite(c)) sum += c;
  return sum;
}

}  // namespace remap
