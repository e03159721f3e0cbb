#pragma once
// Time stretch along a speed curve by waveform-similarity overlap-add.
#include <cstddef>
#include <vector>

#include "soundwarp/audio.hpp"

namespace soundwarp {

// Speed curve: output times t in seconds and source positions s as fractions
// of the input (0 is row 0, 1 is one past the last row), point by point.
struct Curve {
  std::vector<double> t, s;
};

// Windows of N input rows laid every HS output rows, each start moved up to
// TOL rows from where the curve asks, to best continue the previous window;
// every channel uses the starts chosen on the channel mean. `x` holds n_in
// rows of ch interleaved channels. The output lasts the curve's last time.
// Throws IndexError for an empty curve, ValueError for non-finite points or
// a negative size, MemoryError for an output that cannot be allocated.
Audio stretch(const float* x, std::size_t n_in, std::size_t ch, const Curve& curve);

// The input row at which each of the first `frames` output frames' windows
// starts; down to -TOL, in the silence before the input. Exposed for tests.
std::vector<std::ptrdiff_t> window_starts(const float* x, std::size_t n_in, std::size_t ch,
                                          const Curve& curve, std::size_t frames);

}  // namespace soundwarp
