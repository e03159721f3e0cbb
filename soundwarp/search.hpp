#pragma once
// The search for the window start whose waveform best continues the previous
// window: the largest normalised cross-correlation with a reference.
#include <cstddef>
#include <vector>

namespace soundwarp {

class WindowSearch {
 public:
  // For references of `len` values and segments of `len` to 2 len values
  // (at most `max_seg`); the working buffers are allocated here, once.
  WindowSearch(std::size_t len, std::size_t max_seg);

  // Where to write the segment: room for max_seg values.
  float* segment() { return seg_.data(); }

  // For the segment of seg_len values written to segment(), the p in
  // [0, seg_len - len] that maximises
  //   sum_j seg[p + j] * ref[j] / sqrt(sum_j seg[p + j]^2 + 1e-9),
  // the first of equal scores (a NaN score counts as the largest). A window
  // of digital silence scores exactly 0. Needs len <= seg_len <= max_seg.
  std::size_t best(std::size_t seg_len, const float* ref);

 private:
  std::size_t len_;
  std::vector<float> seg_;      // the segment, padded for the kernels
  std::vector<double> before_;  // before_[i] = sum of seg[k]^2 for len - i <= k < len
  std::vector<double> after_;   // after_[i] = sum of seg[k]^2 for len <= k < len + i
  std::vector<float> energy_;   // energy_[p] = sum of seg[k]^2 for p <= k < p + len
  std::vector<float> corr_;
};

}  // namespace soundwarp
