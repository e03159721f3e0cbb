#include "soundwarp/search.hpp"

#include <algorithm>

#include "soundwarp/correlate.hpp"

namespace soundwarp {

namespace {

// power[i] = sum of the exact squares of seg[k] for k < i, in double. Where
// a window is all zeros both ends of its difference are the same double, so
// its energy, and with it its score, is exactly 0. Four values per step keep
// the chain of dependent additions short; the partial sums within a step
// add the same terms in the same order, so that identity holds for them too.
void running_power(const float* seg, std::size_t n, double* power) {
  double run = 0.0;
  power[0] = 0.0;
  std::size_t i = 0;
  for (; i + 4 <= n; i += 4) {
    const double a = double(seg[i]) * seg[i], b = double(seg[i + 1]) * seg[i + 1];
    const double c = double(seg[i + 2]) * seg[i + 2], d = double(seg[i + 3]) * seg[i + 3];
    power[i + 1] = run + a;
    power[i + 2] = run + (a + b);
    power[i + 3] = run + ((a + b) + c);
    run += ((a + b) + c) + d;
    power[i + 4] = run;
  }
  for (; i < n; ++i) {
    run += double(seg[i]) * seg[i];
    power[i + 1] = run;
  }
}

}  // namespace

WindowSearch::WindowSearch(std::size_t len, std::size_t max_seg)
    : len_(len),
      seg_(max_seg + kKernelPad),
      power_(max_seg + 1),
      corr_(max_seg + kKernelPad) {}

std::size_t WindowSearch::best(std::size_t seg_len, const float* ref) {
  const std::size_t count = seg_len - len_ + 1;
  std::fill(seg_.begin() + static_cast<std::ptrdiff_t>(seg_len),
            seg_.begin() + static_cast<std::ptrdiff_t>(seg_len + kKernelPad), 0.0f);
  correlate(seg_.data(), ref, len_, count, corr_.data());
  running_power(seg_.data(), seg_len, power_.data());
  return best_score(corr_.data(), power_.data(), len_, count);
}

}  // namespace soundwarp
