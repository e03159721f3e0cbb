#pragma once
// The NumPy operations the curves are computed with, reproduced with
// NumPy's own arithmetic so that every bit of the results agrees.
#include <cstddef>
#include <vector>

namespace remap {

using Series = std::vector<double>;

// np.diff(v)
Series diff(const Series& v);

// np.convolve(np.pad(v, w, mode="edge"), np.ones(w) / w, mode="same")[w:-w]:
// a moving average of w values, the edge values repeated past both ends.
// Windows of up to kDirectWindow values are summed in NumPy's order; wider
// ones slide, which may differ from a direct sum in the last bits.
inline constexpr std::size_t kDirectWindow = 64;
Series moving_average(const Series& v, std::size_t w);

// np.linspace(start, stop, num)
Series linspace(double start, double stop, std::size_t num);

// np.maximum.accumulate(v)
Series running_max(const Series& v);

// sum(values) of the host: Neumaier's compensated summation.
double compensated_sum(const Series& values);

}  // namespace remap
