#include "soundwarp/search.hpp"

#include <algorithm>
#include <cmath>

#include "soundwarp/correlate.hpp"

namespace soundwarp {

WindowSearch::WindowSearch(std::size_t len, std::size_t max_seg)
    : len_(len), seg_(max_seg + kCorrelatePad), power_(max_seg + 1), corr_(max_seg) {}

std::size_t WindowSearch::best(const float* seg, std::size_t seg_len, const float* ref) {
  const std::size_t count = seg_len - len_ + 1;
  std::copy(seg, seg + seg_len, seg_.begin());
  std::fill(seg_.begin() + static_cast<std::ptrdiff_t>(seg_len), seg_.end(), 0.0f);
  correlate(seg_.data(), ref, len_, count, corr_.data());

  // Window energies as differences of a running sum of exact squares: where a
  // window is all zeros both ends of the difference are the same double, so
  // its energy, and with it its score, is exactly 0.
  double run = 0.0;
  power_[0] = 0.0;
  for (std::size_t i = 0; i < seg_len; ++i) {
    const double v = seg[i];
    run += v * v;
    power_[i + 1] = run;
  }

  std::size_t best_p = 0;
  float best_score = 0.0f;
  for (std::size_t p = 0; p < count; ++p) {
    const float energy = static_cast<float>(power_[p + len_] - power_[p]);
    const float score = corr_[p] / std::sqrt(energy + 1e-09f);
    if (p == 0 || score > best_score || std::isnan(score)) {
      best_p = p;
      best_score = score;
      if (std::isnan(score)) break;
    }
  }
  return best_p;
}

}  // namespace soundwarp
