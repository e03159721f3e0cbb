#include "soundwarp/search.hpp"

#include <algorithm>

#include "soundwarp/correlate.hpp"

namespace soundwarp {

namespace {

// sums[i] = sum of the exact squares of v[k * step] for k < i, in double.
// Four values per step keep the chain of dependent additions short.
void running_squares(const float* v, std::ptrdiff_t step, std::size_t n, double* sums) {
  double run = 0.0;
  sums[0] = 0.0;
  std::size_t i = 0;
  auto sq = [&](std::size_t k) {
    const double x = v[static_cast<std::ptrdiff_t>(k) * step];
    return x * x;
  };
  for (; i + 4 <= n; i += 4) {
    const double a = sq(i), b = sq(i + 1), c = sq(i + 2), d = sq(i + 3);
    sums[i + 1] = run + a;
    sums[i + 2] = run + (a + b);
    sums[i + 3] = run + ((a + b) + c);
    run += ((a + b) + c) + d;
    sums[i + 4] = run;
  }
  for (; i < n; ++i) {
    run += sq(i);
    sums[i + 1] = run;
  }
}

}  // namespace

WindowSearch::WindowSearch(std::size_t len, std::size_t max_seg)
    : len_(len),
      seg_(max_seg + kKernelPad),
      before_(len + 1),
      after_(max_seg - len + 1),
      energy_(max_seg - len + 1),
      corr_(max_seg + kKernelPad) {}

std::size_t WindowSearch::best(std::size_t seg_len, const float* ref) {
  const std::size_t count = seg_len - len_ + 1;
  std::fill(seg_.begin() + static_cast<std::ptrdiff_t>(seg_len),
            seg_.begin() + static_cast<std::ptrdiff_t>(seg_len + kKernelPad), 0.0f);
  correlate(seg_.data(), ref, len_, count, corr_.data());
  // Every candidate window holds seg[len - 1] or starts at len: its energy
  // is the sum running back from len - 1 to its start plus the sum running
  // on from len to its end. Only its own samples enter it, so a quiet window
  // next to loud ones keeps its precision, and digital silence gives 0.
  running_squares(seg_.data() + len_ - 1, -1, len_, before_.data());
  running_squares(seg_.data() + len_, 1, count - 1, after_.data());
  for (std::size_t p = 0; p < count; ++p)
    energy_[p] = static_cast<float>(before_[len_ - p] + after_[p]);
  return best_score(corr_.data(), energy_.data(), count);
}

}  // namespace soundwarp
