#include "common/interp.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using Series = std::vector<double>;

TEST(Interp, TakesExactPointsAndClampsOutside) {
  Series xp{0, 1, 3}, fp{10, 20, 0};
  EXPECT_EQ(ox::interp(Series{-1, 0, 0.5, 1, 2, 3, 4}, xp, fp), (Series{10, 10, 15, 20, 10, 0, 0}));
  // Repeated sample points: the last of them wins at and after them.
  Series xq{0, 1, 1, 2}, fq{0, 5, 7, 9};
  EXPECT_EQ(ox::interp(Series{1, 1.5}, xq, fq), (Series{7, 8}));
  Series one{2.0}, value{0.3};
  EXPECT_EQ(ox::interp(0.0, one, value), 0.3);
  EXPECT_EQ(ox::interp(5.0, one, value), 0.3);
  EXPECT_TRUE(std::isnan(ox::interp(std::nan(""), xp, fp)));
}

TEST(Interp, ArithmeticIsNumpys) {
  // slope * (x - xp[j]) + fp[j], not fp[j] + (x - xp[j]) / (xp[j+1] - xp[j]) * (fp[j+1] - fp[j]).
  Series xp{0.1, 0.7}, fp{0.3, 1.9};
  double slope = (1.9 - 0.3) / (0.7 - 0.1);
  EXPECT_EQ(ox::interp(0.45, xp, fp), slope * (0.45 - 0.1) + 0.3);
}

}  // namespace
