/*
 * Checks both filters on signals small enough to work out by hand: normalised weights, the
 * response to an impulse, and windows that run past the ends.
 */
#include "filters1d/smooth.hpp"

#include <gtest/gtest.h>

#include <numeric>

namespace {

TEST(Gaussian, WeightsAreNormalisedAndSymmetric) {
  auto half = filters1d::gaussian_weights(1.0, 4);
  ASSERT_EQ(half.size(), 5u);
  // The centre weight occurs once in the kernel, the others on both sides.
  double total = half[0] + 2 * std::accumulate(half.begin() + 1, half.end(), 0.0);
  EXPECT_NEAR(total, 1.0, 1e-15);
  EXPECT_GT(half[0], half[1]);
}

TEST(Gaussian, ImpulseGivesTheKernelAndEdgesRepeat) {
  auto half = filters1d::gaussian_weights(1.0, 4);
  std::vector<double> x(21, 0.0), out(21);
  x[10] = 1;
  filters1d::gaussian(x.data(), 21, 1, half, out.data());
  for (int k = -4; k <= 4; ++k) EXPECT_DOUBLE_EQ(out[10 + k], half[std::abs(k)]);
  // Sample 5 is five steps from the impulse, one beyond the radius of 4.
  EXPECT_EQ(out[5], 0.0);
  // A radius longer than the signal reads the edge samples many times.
  std::vector<double> y{1, 3}, o2(2);
  auto wide = filters1d::gaussian_weights(5.0, 20);
  filters1d::gaussian(y.data(), 2, 1, wide, o2.data());
  // By symmetry each sample's weight in one output is the other's in the second, so the sum stays
  // 1 + 3.
  EXPECT_NEAR(o2[0] + o2[1], 4.0, 1e-12);
}

TEST(Uniform, MeansOverClampedWindows) {
  std::vector<double> x{0, 0, 0, 3}, out(4);
  filters1d::uniform(x.data(), 4, 1, 3, out.data());
  // The last window reads 0, 3 and the repeated 3: 6 / 3 = 2.
  EXPECT_EQ(out, (std::vector<double>{0, 0, 1, 2}));
  // Two columns, even size: samples i-2 … i+1.
  std::vector<double> xy{1, 10, 2, 20, 3, 30, 4, 40, 5, 50}, o(10);
  filters1d::uniform(xy.data(), 5, 2, 4, o.data());
  EXPECT_DOUBLE_EQ(o[0], (1 + 1 + 1 + 2) / 4.0);
  EXPECT_DOUBLE_EQ(o[9], (30 + 40 + 50 + 50) / 4.0);
}

}  // namespace
