/*
 * Holds correlate and best_score, and their portable counterparts, to the same results on seeded
 * random data. Correlations may differ from the direct sum in double by rounding, so they are
 * compared with a tolerance; best_score returns an index, so it must match exactly, ties included.
 */
#include "soundwarp/correlate.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <random>
#include <vector>

#include "soundwarp/tests/direct_sum.hpp"

namespace soundwarp {
namespace {

TEST(Correlate, KernelsAgreeWithTheDirectSum) {
  std::mt19937 gen(3);
  std::normal_distribution<float> noise;
  for (std::size_t count : {1u, 31u, 32u, 64u, 100u, 1025u}) {
    // The last window starts at count - 1 and ends at sample count + 1022, hence count + 1023
    // values; kKernelPad adds room past them, as WindowSearch does for its own buffers.
    std::vector<float> ref(1024), seg(count + 1023 + kKernelPad);
    for (float& v : ref) v = noise(gen);
    for (float& v : seg) v = noise(gen);
    const std::vector<double> truth = direct(seg, ref, count);
    std::vector<float> fast(count + kKernelPad), portable(count + kKernelPad);
    correlate(seg.data(), ref.data(), ref.size(), count, fast.data());
    correlate_portable(seg.data(), ref.data(), ref.size(), count, portable.data());
    for (std::size_t p = 0; p < count; ++p) {
      EXPECT_NEAR(fast[p], truth[p], 1e-3) << count << " " << p;
      EXPECT_NEAR(portable[p], truth[p], 1e-3) << count << " " << p;
    }
  }
}

TEST(Correlate, BestScoreKernelsAgree) {
  // Correlations of a few distinct values over windows of equal energy (many
  // exact ties) and over loud and silent windows (exact zeros); then a NaN.
  std::mt19937 gen(4);
  std::normal_distribution<float> noise;
  for (bool equal_energy : {true, false}) {
    for (std::size_t count : {1u, 7u, 8u, 9u, 100u, 1025u}) {
      std::vector<float> seg(count + 1023);
      for (std::size_t i = 0; i < seg.size(); ++i)
        seg[i] = equal_energy ? 0.5f : (i / 300) % 2 ? 0.0f : noise(gen);
      std::vector<float> energy(count);
      for (std::size_t p = 0; p < count; ++p) {
        double sum = 0.0;
        for (std::size_t j = 0; j < 1024; ++j) sum += double(seg[p + j]) * seg[p + j];
        energy[p] = static_cast<float>(sum);
      }
      std::vector<float> c(count);
      // Rounding leaves multiples of 0.25, so values repeat; over equal energies equal values
      // score the same, and both functions must then pick the same index.
      for (std::size_t p = 0; p < count; ++p) c[p] = std::round(noise(gen)) / 4.0f;
      EXPECT_EQ(best_score(c.data(), energy.data(), count),
                best_score_portable(c.data(), energy.data(), count))
          << count;
      // A NaN counts as the largest score, so its index must win: 0 for count 1, 4 for count 9.
      c[count / 2] = std::nanf("");
      EXPECT_EQ(best_score(c.data(), energy.data(), count), count / 2);
      EXPECT_EQ(best_score_portable(c.data(), energy.data(), count), count / 2);
    }
  }
}

}  // namespace
}  // namespace soundwarp
