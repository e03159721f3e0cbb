/*
 * Pins down the series helpers: even grids, moving averages, differences, running maxima and
 * compensated sums. Small inputs are compared with hand-worked values, and a long series compares
 * the wide moving average with a sum taken afresh for each tested window.
 */
#include <gtest/gtest.h>

#include "remap/numeric.hpp"

#include <algorithm>
#include <cmath>

namespace remap {
namespace {

TEST(Numeric, LinspaceEndsOnStop) {
  Series g = linspace(0.1, 0.7, 241);
  EXPECT_EQ(g.front(), 0.1);
  EXPECT_EQ(g.back(), 0.7);
  // Compared bit for bit, so the step must be formed first, then multiplied, then added to the
  // start.
  EXPECT_EQ(g[7], 7 * ((0.7 - 0.1) / 240) + 0.1);
  EXPECT_EQ(linspace(2, 2, 3), (Series{2, 2, 2}));
}

TEST(Numeric, MovingAverageRepeatsTheEdges) {
  // w = 4 reaches two frames back and one forward.
  Series v{4, 8, 0, 0, 8};
  Series m = moving_average(v, 4);
  EXPECT_DOUBLE_EQ(m[0], (4 + 4 + 4 + 8) / 4.0);
  EXPECT_DOUBLE_EQ(m[2], (4 + 8 + 0 + 0) / 4.0);
  EXPECT_DOUBLE_EQ(m[4], (0 + 0 + 8 + 8) / 4.0);
  EXPECT_EQ(diff({1, 4, 2}), (Series{3, -2}));
}

TEST(Numeric, WideWindowsSlideCloseToTheDirectSum) {
  Series v(20000);
  for (std::size_t i = 0; i < v.size(); ++i) v[i] = std::sin(i * 0.01) * 3 + (i % 7) * 0.25;
  const std::size_t w = 500;
  Series slid = moving_average(v, w);
  const double weight = 1.0 / w;
  for (std::size_t m : {std::size_t{0}, std::size_t{1}, std::size_t{499}, std::size_t{777}, std::size_t{19999}}) {
    double direct = 0;
    for (std::size_t j = 0; j < w; ++j) {
      // Signed, since m = 0 and j = 0 give -250, which the clamp turns into the first frame.
      long c = static_cast<long>(m + j) - static_cast<long>(w / 2);
      direct += v[static_cast<std::size_t>(std::clamp<long>(c, 0, 19999))] * weight;
    }
    EXPECT_NEAR(slid[m], direct, 1e-13) << m;
  }
}

TEST(Numeric, RunningMaxAndCompensatedSum) {
  EXPECT_EQ(running_max({1, 3, 2, 5, 4}), (Series{1, 3, 3, 5, 5}));
  // Plain addition loses the 1.0, as doubles near 1e16 are 2 apart, and would return 0.
  EXPECT_EQ(compensated_sum({1e16, 1.0, -1e16}), 1.0);
  EXPECT_EQ(compensated_sum({0.1, 0.2, 0.3}), 0.6);
  EXPECT_EQ(compensated_sum({}), 0.0);
}

}  // namespace
}  // namespace remap
