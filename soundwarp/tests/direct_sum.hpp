#pragma once
// The correlation of a segment with a reference, summed directly.
#include <cstddef>
#include <vector>

namespace soundwarp {

// c[p] in double: near enough the truth to hold the float32 kernels to.
inline std::vector<double> direct(const std::vector<float>& seg, const std::vector<float>& ref,
                                  std::size_t count) {
  std::vector<double> c(count);
  for (std::size_t p = 0; p < count; ++p)
    for (std::size_t j = 0; j < ref.size(); ++j) c[p] += double(seg[p + j]) * ref[j];
  return c;
}

}  // namespace soundwarp
