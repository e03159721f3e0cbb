/*
 * Pins down where stretching places its first frame and which error kind each malformed curve
 * raises.
 */
#include "soundwarp/stretch.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "common/error.hpp"

namespace soundwarp {
namespace {

TEST(Stretch, FirstFrameStartsInTheLeadingZeros) {
  std::vector<float> x(48000, 0.25f);
  const auto starts = window_starts(x.data(), x.size(), 1, Curve{{0.0, 1.0}, {0.0, 1.0}}, 2);
  EXPECT_EQ(starts[0], -512);  // nearest(-1024.0) + 512, clamped to padded row 0
}

TEST(Stretch, ErrorKinds) {
  std::vector<float> x(4800, 0.1f);
  auto kind_of = [&](Curve c) {
    try {
      stretch(x.data(), x.size(), 1, c);
    } catch (const ox::Error& e) {
      return e.kind();
    }
    // Reached only when stretch() returns normally; no case expects this kind, so a missing error
    // fails.
    return ox::ErrorKind::EOFError;
  };
  const double nan = std::nan("");
  EXPECT_EQ(kind_of({}), ox::ErrorKind::IndexError);
  EXPECT_EQ(kind_of({{0.0, nan}, {0.0, 1.0}}), ox::ErrorKind::ValueError);
  EXPECT_EQ(kind_of({{0.0, 1.0}, {0.0, nan}}), ox::ErrorKind::ValueError);
  // One sample past the limit: an end of -4097 samples is refused, while -4096 below yields zero
  // rows without an error.
  EXPECT_EQ(kind_of({{0.0, -4097.0 / 48000}, {0.0, 1.0}}), ox::ErrorKind::ValueError);
  EXPECT_EQ(kind_of({{0.0, 1e300}, {0.0, 1.0}}), ox::ErrorKind::MemoryError);
  EXPECT_EQ(stretch(x.data(), x.size(), 1, {{0.0, -4096.0 / 48000}, {0.0, 1.0}}).rows, 0u);
}

}  // namespace
}  // namespace soundwarp
