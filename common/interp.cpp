/*
 * Piecewise linear interpolation over sorted points, one x at a time or a whole span.
 */
#include "common/interp.hpp"

#include <algorithm>
#include <cmath>

namespace ox {

double interp(double x, std::span<const double> xp, std::span<const double> fp) {
  const std::size_t n = xp.size();
  if (std::isnan(x)) return x;
  // Reads xp[0] unchecked, so xp needs a point and fp as many values. Both range tests keep j
  // below from wrapping under 0.
  if (x < xp[0]) return fp[0];
  if (x > xp[n - 1]) return fp[n - 1];
  // The last j with xp[j] <= x, as NumPy's search finds it in a sorted xp.
  const std::size_t j = static_cast<std::size_t>(std::upper_bound(xp.begin(), xp.end(), x) - xp.begin()) - 1;
  if (j == n - 1 || xp[j] == x) return fp[j];
  const double slope = (fp[j + 1] - fp[j]) / (xp[j + 1] - xp[j]);
  double y = slope * (x - xp[j]) + fp[j];
  // With fp -inf then 1 the slope is inf, and inf + -inf is NaN; from the right point it comes out
  // as -inf.
  if (std::isnan(y)) {
    y = slope * (x - xp[j + 1]) + fp[j + 1];
    if (std::isnan(y) && fp[j] == fp[j + 1]) y = fp[j];
  }
  return y;
}

std::vector<double> interp(std::span<const double> x, std::span<const double> xp, std::span<const double> fp) {
  std::vector<double> out(x.size());
  for (std::size_t i = 0; i < x.size(); ++i) out[i] = interp(x[i], xp, fp);
  return out;
}

}  // namespace ox
