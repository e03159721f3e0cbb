#pragma once
// np.interp with NumPy's own arithmetic, so that every bit of a result agrees.
#include <span>
#include <vector>

namespace ox {

// np.interp(x, xp, fp) for sorted xp of at least one point: fp[j] where x
// equals xp[j] (the last of equal points), else
// slope * (x - xp[j]) + fp[j] with slope = (fp[j+1] - fp[j]) / (xp[j+1] - xp[j]);
// the end values outside [xp[0], xp[-1]]; NaN for NaN.
double interp(double x, std::span<const double> xp, std::span<const double> fp);
std::vector<double> interp(std::span<const double> x, std::span<const double> xp, std::span<const double> fp);

}  // namespace ox
