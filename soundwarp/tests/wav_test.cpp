/*
 * Checks clipping, truncation and NaN handling when samples become 16-bit integers.
 */
#include "soundwarp/wav.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <utility>

namespace soundwarp {
namespace {

TEST(Wav, SampleConversion) {
  // Full scale is symmetric: -1 gives -32767, so -32768 never appears here.
  const std::pair<float, int> cases[] = {
      {1.5f, 32767}, {1.0f, 32767}, {-1.0f, -32767}, {-7.0f, -32767}, {0.5f, 16383},
      {-0.5f, -16383}, {0.0f, 0}, {-0.0f, 0}, {1e-9f, 0}, {std::nanf(""), 0},
      {std::numeric_limits<float>::infinity(), 32767},
  };
  for (const auto& [v, expected] : cases) EXPECT_EQ(pcm16(v), expected) << v;
  // The product is float32: 0.99999 * 32767 rounds to 32766.672 in float32.
  EXPECT_EQ(pcm16(0.99999f), 32766);
  // Double overload: 8191.75 truncates to 8191.
  EXPECT_EQ(pcm16(0.25), 8191);
}

}  // namespace
}  // namespace soundwarp
