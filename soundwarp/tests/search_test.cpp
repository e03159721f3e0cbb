#include "soundwarp/search.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <random>
#include <vector>

#include "soundwarp/tests/direct_sum.hpp"

namespace soundwarp {
namespace {

std::size_t best_of(WindowSearch& search, const float* seg, std::size_t seg_len, const float* ref) {
  std::copy(seg, seg + seg_len, search.segment());
  return search.best(seg_len, ref);
}

TEST(WindowSearch, BestNormalisedCorrelation) {
  std::mt19937 gen(5);
  std::normal_distribution<float> noise;
  std::vector<float> seg(2048);
  for (float& v : seg) v = noise(gen);
  WindowSearch search(1024, 2048);
  // The reference is the window at 700, scaled: it scores best there.
  std::vector<float> ref(seg.begin() + 700, seg.begin() + 1724);
  for (float& v : ref) v *= 0.3f;
  EXPECT_EQ(best_of(search, seg.data(), seg.size(), ref.data()), 700u);
  // A shorter segment has fewer candidates.
  EXPECT_EQ(best_of(search, seg.data() + 600, 1200, ref.data()), 100u);
}

TEST(WindowSearch, SilentWindowsScoreExactlyZeroAndTheFirstWins) {
  // Loud samples at the start, digital silence after them, and a reference
  // that anti-correlates with every window touching the loud part: those
  // score below 0, the silent ones exactly 0, and the first silent one wins.
  std::vector<float> seg(2048, 0.0f), ref(1024, -1.0f);
  std::mt19937 gen(9);
  std::uniform_real_distribution<float> loud(100.0f, 1000.0f);
  for (std::size_t i = 0; i < 300; ++i) seg[i] = loud(gen);
  WindowSearch search(1024, 2048);
  EXPECT_EQ(best_of(search, seg.data(), seg.size(), ref.data()), 300u);
}

TEST(WindowSearch, QuietWindowsBesideLoudOnesScoreOnTheirOwnEnergy) {
  // A loud burst, quiet noise and then noise at full scale: each quiet
  // window's energy must come from its own samples, not from sums that the
  // burst dwarfs. Held against the scores taken in double.
  std::mt19937 gen(12);
  std::normal_distribution<float> noise;
  WindowSearch search(1024, 2048);
  for (int trial = 0; trial < 40; ++trial) {
    std::vector<float> seg(2048), ref(1024);
    for (std::size_t i = 0; i < seg.size(); ++i)
      seg[i] = (i < 50 ? 1e4f : i < 1200 ? 1e-4f : 1.0f) * noise(gen);
    for (float& v : ref) v = noise(gen);
    const std::vector<double> c = direct(seg, ref, 1025);
    std::vector<double> score(1025);
    for (std::size_t p = 0; p < score.size(); ++p) {
      double energy = 0.0;
      for (std::size_t j = 0; j < 1024; ++j) energy += double(seg[p + j]) * seg[p + j];
      score[p] = c[p] / std::sqrt(energy + 1e-9);
    }
    const auto top = static_cast<std::size_t>(
        std::max_element(score.begin(), score.end()) - score.begin());
    const std::size_t got = best_of(search, seg.data(), seg.size(), ref.data());
    EXPECT_TRUE(got == top || std::abs(score[got] - score[top]) < 1e-6 * std::abs(score[top]))
        << trial << ": " << got << " scores " << score[got] << ", " << top << " scores "
        << score[top];
  }
}

TEST(WindowSearch, NanScoresCountAsTheLargest) {
  std::vector<float> seg(2048, 0.5f), ref(1024, 0.5f);
  seg[1500] = std::nanf("");
  WindowSearch search(1024, 2048);
  EXPECT_EQ(best_of(search, seg.data(), seg.size(), ref.data()), 477u);  // the first window holding it
}

}  // namespace
}  // namespace soundwarp
