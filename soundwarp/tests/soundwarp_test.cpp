/*
 * Checks the soundwarp helpers against fixed answers, from tool paths and decode arguments to
 * sample conversion, stretching and correlation search. The correlation tests build on one
 * another: direct() sums in double, the float32 kernels are held to those sums, the two best_score
 * kernels to each other, and WindowSearch is then run whole through best_of. Random input comes
 * from generators with fixed seeds, so a failing case comes back on the next run.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "common/error.hpp"
#include "soundwarp/correlate.hpp"
#include "soundwarp/media.hpp"
#include "soundwarp/search.hpp"
#include "soundwarp/stretch.hpp"
#include "soundwarp/tools.hpp"
#include "soundwarp/wav.hpp"

namespace soundwarp {
namespace {

TEST(Tools, FfprobeBesideAFoundFfmpeg) {
  // Every match is replaced, a folder's name included, but only if the path ends in lower-case
  // "ffmpeg.exe". Upper case or a trailing slash gives the bare name.
  const std::pair<std::string, std::string> cases[] = {
      {"ffmpeg", "ffprobe"},
      {"Oxtavel/ffmpeg/ffmpeg.exe", "Oxtavel/ffmpeg/ffprobe.exe"},
      {"C:\\Users\\a\\AppData\\Local\\Oxtavel\\ffmpeg\\ffmpeg.exe",
       "C:\\Users\\a\\AppData\\Local\\Oxtavel\\ffmpeg\\ffprobe.exe"},
      {"/x/ffmpeg.exe.d/ffmpeg.exe", "/x/ffprobe.exe.d/ffprobe.exe"},
      {"/x/FFMPEG.EXE", "ffprobe"},
      {"/x/ffmpeg.exe/", "ffprobe"},
  };
  for (const auto& [ffmpeg, probe] : cases) EXPECT_EQ(ffprobe_for(ffmpeg), probe) << ffmpeg;
}

TEST(Decode, Arguments) {
  // The length is the end less the start, 2 - 1.23456 = 0.76544, and both times are printed to
  // four decimals. Stream 3 becomes "0:a:3" and the last argument becomes the -ac count.
  EXPECT_EQ(decode_args("ff", "in.mkv", 1.23456, 2, 3, 1),
            (std::vector<std::string>{"ff", "-v", "error", "-ss", "1.2346", "-t", "0.7654", "-i",
                                      "in.mkv", "-map", "0:a:3", "-vn", "-ac", "1", "-ar", "48000",
                                      "-f", "f32le", "-"}));
  const auto args = decode_args("ff", "in.mkv", 12, 10, 0, 2);
  EXPECT_EQ(args[4], "12.0000");
  EXPECT_EQ(args[6], "-2.0000");  // the length is not tested
  EXPECT_EQ(args[13], "2");
}

TEST(Decode, WholeRows) {
  EXPECT_EQ(whole_rows(std::string(20, '\0'), 2), 2u);  // 5 floats: the last is dropped
  EXPECT_EQ(whole_rows("", 2), 0u);
  auto kind_of = [](const std::string& raw, std::int64_t n) {
    try {
      whole_rows(raw, n);
    } catch (const ox::Error& e) {
      return e.kind();
    }
    // Stands for "nothing was thrown": no case expects this kind, so a missing throw fails the
    // comparison.
    return ox::ErrorKind::EOFError;
  };
  // Three bytes are not a whole number of 4-byte floats, which is an error, unlike whole floats
  // that merely leave a row unfinished.
  EXPECT_EQ(kind_of("abc", 1), ox::ErrorKind::ValueError);
  EXPECT_EQ(kind_of("abcd", 0), ox::ErrorKind::ZeroDivisionError);
  EXPECT_EQ(kind_of("abcd", -2), ox::ErrorKind::ValueError);
}

TEST(Wav, SampleConversion) {
  const std::pair<float, int> cases[] = {
      {1.5f, 32767}, {1.0f, 32767}, {-1.0f, -32767}, {-7.0f, -32767}, {0.5f, 16383},
      {-0.5f, -16383}, {0.0f, 0}, {-0.0f, 0}, {1e-9f, 0}, {std::nanf(""), 0},
      {std::numeric_limits<float>::infinity(), 32767},
  };
  // Conversion truncates and does not round: 0.5 * 32767 = 16383.5 gives 16383, and the negative
  // side mirrors it.
  for (const auto& [v, expected] : cases) EXPECT_EQ(pcm16(v), expected) << v;
  // The product is float32: 0.99999 * 32767 rounds to 32766.672 in float32.
  EXPECT_EQ(pcm16(0.99999f), 32766);
  // A double literal, so this takes the other overload: 8191.75 truncates to 8191.
  EXPECT_EQ(pcm16(0.25), 8191);
}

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
    return ox::ErrorKind::EOFError;
  };
  const double nan = std::nan("");
  EXPECT_EQ(kind_of({}), ox::ErrorKind::IndexError);
  EXPECT_EQ(kind_of({{0.0, nan}, {0.0, 1.0}}), ox::ErrorKind::ValueError);
  EXPECT_EQ(kind_of({{0.0, 1.0}, {0.0, nan}}), ox::ErrorKind::ValueError);
  // The end of the first list decides the outcome here: -4097 samples at 48000 per second is an
  // error, while -4096, checked last, still gives an empty result.
  EXPECT_EQ(kind_of({{0.0, -4097.0 / 48000}, {0.0, 1.0}}), ox::ErrorKind::ValueError);
  EXPECT_EQ(kind_of({{0.0, 1e300}, {0.0, 1.0}}), ox::ErrorKind::MemoryError);
  EXPECT_EQ(stretch(x.data(), x.size(), 1, {{0.0, -4096.0 / 48000}, {0.0, 1.0}}).rows, 0u);
}

// c[p] in double: near enough the truth to hold the float32 kernels to.
std::vector<double> direct(const std::vector<float>& seg, const std::vector<float>& ref,
                           std::size_t count) {
  std::vector<double> c(count);
  for (std::size_t p = 0; p < count; ++p)
    for (std::size_t j = 0; j < ref.size(); ++j) c[p] += double(seg[p + j]) * ref[j];
  return c;
}

TEST(Correlate, KernelsAgreeWithTheDirectSum) {
  std::mt19937 gen(3);
  std::normal_distribution<float> noise;
  // Counts just below, at and past multiples of 32, so whole blocks and leftovers are both
  // covered: 100 = 3 * 32 + 4 and 1025 = 32 * 32 + 1.
  for (std::size_t count : {1u, 31u, 32u, 64u, 100u, 1025u}) {
    // The last position reads up to seg[count + 1022]; kKernelPad comes on top of that. The
    // outputs are padded too, and the comparison stops at count, so values in their pad do not
    // matter.
    std::vector<float> ref(1024), seg(count + 1023 + kKernelPad);
    for (float& v : ref) v = noise(gen);
    for (float& v : seg) v = noise(gen);
    const std::vector<double> truth = direct(seg, ref, count);
    std::vector<float> fast(count + kKernelPad), portable(count + kKernelPad);
    correlate(seg.data(), ref.data(), ref.size(), count, fast.data());
    correlate_portable(seg.data(), ref.data(), ref.size(), count, portable.data());
    for (std::size_t p = 0; p < count; ++p) {
      // A sum of 1024 products of unit normals is typically about 32 in size, so this absolute
      // tolerance is roughly 3e-5 of it.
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
        // Summed in double and narrowed once. With every sample at 0.5 each window gives exactly
        // 1024 * 0.25 = 256, so the ranking then rests on c alone.
        energy[p] = static_cast<float>(sum);
      }
      std::vector<float> c(count);
      // Rounding first leaves multiples of 0.25 (0.6 becomes 1, then 0.25), so equal scores are
      // common and both kernels must settle a tie on the same index.
      for (std::size_t p = 0; p < count; ++p) c[p] = std::round(noise(gen)) / 4.0f;
      EXPECT_EQ(best_score(c.data(), energy.data(), count),
                best_score_portable(c.data(), energy.data(), count))
          << count;
      // The middle index moves with the count (0 for 1, 3 for 7, 4 for 8), so the NaN is met at
      // different places in a block. It must beat every ordinary score.
      c[count / 2] = std::nanf("");
      EXPECT_EQ(best_score(c.data(), energy.data(), count), count / 2);
      EXPECT_EQ(best_score_portable(c.data(), energy.data(), count), count / 2);
    }
  }
}

// The segment has to be in the search's own buffer before best() runs. seg_len must not exceed the
// buffer, which the tests size with the constructor's second argument, and ref must hold a full
// window, as its length is not passed.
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
  // Scaling the reference multiplies every score by the same positive factor, so the winner stays
  // where the window is proportional to it.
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
  // The window at 299 still holds the last loud sample, so 300 is the first silent one. With a
  // reference of all -1 a window's correlation is minus its sum, hence negative before that.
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
  // One search serves all the trials, so anything carried over from an earlier segment would show
  // up as a wrong pick.
  WindowSearch search(1024, 2048);
  for (int trial = 0; trial < 40; ++trial) {
    std::vector<float> seg(2048), ref(1024);
    // Burst samples have squares near 1e8 and quiet ones near 1e-8, far beyond the seven or so
    // digits of a float32 sum. Windows 50 to 176 hold quiet samples only, with an energy of about
    // 1024 * 1e-8 = 1e-5.
    for (std::size_t i = 0; i < seg.size(); ++i)
      seg[i] = (i < 50 ? 1e4f : i < 1200 ? 1e-4f : 1.0f) * noise(gen);
    for (float& v : ref) v = noise(gen);
    const std::vector<double> c = direct(seg, ref, 1025);
    std::vector<double> score(1025);
    for (std::size_t p = 0; p < score.size(); ++p) {
      double energy = 0.0;
      for (std::size_t j = 0; j < 1024; ++j) energy += double(seg[p + j]) * seg[p + j];
      // The small term keeps the divisor above zero and is slight beside the 1e-5 of a quiet
      // window.
      score[p] = c[p] / std::sqrt(energy + 1e-9);
    }
    const auto top = static_cast<std::size_t>(
        std::max_element(score.begin(), score.end()) - score.begin());
    const std::size_t got = best_of(search, seg.data(), seg.size(), ref.data());
    // Two windows may score almost alike, and float32 may then pick the other one; that passes if
    // its score is within a millionth of the top.
    EXPECT_TRUE(got == top || std::abs(score[got] - score[top]) < 1e-6 * std::abs(score[top]))
        << trial << ": " << got << " scores " << score[got] << ", " << top << " scores "
        << score[top];
  }
}

TEST(WindowSearch, NanScoresCountAsTheLargest) {
  std::vector<float> seg(2048, 0.5f), ref(1024, 0.5f);
  // Windows 477 to 1024 contain this sample, as 1500 - 1023 = 477. All of them score NaN, and the
  // earliest must win.
  seg[1500] = std::nanf("");
  WindowSearch search(1024, 2048);
  EXPECT_EQ(best_of(search, seg.data(), seg.size(), ref.data()), 477u);  // the first window holding it
}

}  // namespace
}  // namespace soundwarp
