/*
 * Checks how a loudness value is read from report text and how the finishing chain is built from
 * repeated measurements. A Script takes the measurer's place: it hands out prepared values in
 * order and keeps each chain it was asked about, so a test can check both the final chain and the
 * passes before it. The expected gains are distances to the LUFS target of -16.
 */
#include "denoise/finish.hpp"

#include <gtest/gtest.h>

#include <deque>

#include "common/error.hpp"
#include "denoise/tools.hpp"

namespace {

// The trim of 0.005 s is as long as the limiter's attack of 5 ms. It belongs to the finished
// chain; the measured chain checked below ends at limit_stage().
const std::string kLimit = denoise::limit_stage() + ",atrim=start=0.005,asetpts=PTS-STARTPTS";

TEST(ReadLoudness, TakesTheFirstBlockWithInputI) {
  std::string report =
      "[Parsed_loudnorm_1] {\n\t\"other\" : \"1\"\n}\n{ \"input_i\" : \"-23.45\", \"input_tp\" : \"-3.1\" }\n"
      "{ \"input_i\" : \"-10\" }";
  EXPECT_EQ(denoise::read_loudness(report), -23.45);
  EXPECT_EQ(denoise::read_loudness("{ \"input_i\" : -7 }"), -7.0);
  // A brace inside breaks the block; the next one counts.
  EXPECT_EQ(denoise::read_loudness("{ \"input_i\" { } {\"input_i\": \"-1.5\"}"), -1.5);
  // Undecodable bytes are dropped before the search.
  EXPECT_EQ(denoise::read_loudness("\xff{\"input_i\": \"-\xfe" "2\"}"), -2.0);
}

TEST(ReadLoudness, ImplausibleOrMissingGivesNothing) {
  for (const char* report : {"", "no json here", "{ \"input_i\" : \"-inf\" }", "{ \"input_i\" : \"nan\" }",
                             "{ \"input_i\" : \"200\" }", "{ \"input_i\" : \"-200.0\" }",
                             "{ \"input_i\" : \"-23\", }", "{ input_i }"})
    EXPECT_FALSE(denoise::read_loudness(report)) << report;
  EXPECT_EQ(denoise::read_loudness("{ \"input_i\" : \"199.9\" }"), 199.9);
}

TEST(ReadLoudness, BadValueRaises) {
  // Here input_i occurs only as a value, so the block is chosen but has no such key, which raises
  // instead of giving nothing.
  EXPECT_THROW(denoise::read_loudness("{ \"x\" : 1, \"y\" : \"input_i\" }"), ox::Error);
  EXPECT_THROW(denoise::read_loudness("{ \"input_i\" : \"loud\" }"), ox::Error);
  EXPECT_THROW(denoise::read_loudness("{ \"input_i\" : null }"), ox::Error);
}

// A measurer that answers from a script and records the chains it measured.
struct Script {
  Script(std::initializer_list<std::optional<double>> a) : answers(a) {}
  std::deque<std::optional<double>> answers;
  std::vector<std::string> chains;
  // Counts calls from 1; -1 matches none, so no call throws.
  int throw_at = -1;
  denoise::Measure measure() {
    return [this](const std::string& af) {
      chains.push_back(af);
      if (static_cast<int>(chains.size()) == throw_at) throw ox::Error::timeout("['ffmpeg']", 900);
      // Each answered pass uses up one value; front() on an empty deque is undefined, so a script
      // must hold enough of them.
      std::optional<double> v = answers.front();
      answers.pop_front();
      return v;
    };
  }
};

std::string chain_with_gain(const std::string& gain, const std::string& pad = "apad=whole_dur=12.000") {
  std::string head = std::string(denoise::COMP) + ",";
  return head + (gain.empty() ? "" : "volume=" + gain + "dB,") + kLimit + "," + pad;
}

TEST(FinishChain, StopsWhenCloseEnough) {
  // -26 is 10 dB under the target, so the gain becomes 10; -16.1 is then only 0.1 off and brings
  // no further correction.
  Script s{-26.0, -16.1};
  EXPECT_EQ(denoise::finish_chain(12.0, s.measure()), chain_with_gain("10.000"));
  ASSERT_EQ(s.chains.size(), 2u);
  EXPECT_EQ(s.chains[0], denoise::COMP);
  EXPECT_EQ(s.chains[1], std::string(denoise::COMP) + ",volume=10.000dB," + denoise::limit_stage());
}

TEST(FinishChain, CarriesTheThirdCorrectionUnmeasured) {
  Script s{-26.0, -17.0, -16.5, -16.3};
  // 10 + 1 + 0.5 + 0.3, at full precision until written.
  EXPECT_EQ(denoise::finish_chain(12.0, s.measure()), chain_with_gain("11.800"));
  EXPECT_EQ(s.chains.size(), 4u);
}

TEST(FinishChain, LaterMissingMeasurementKeepsTheCurrentGain) {
  // -16 - (-12.875) = -3.125: sound louder than the target gets a negative gain.
  Script s{-12.875, std::nullopt};
  EXPECT_EQ(denoise::finish_chain(12.0, s.measure()), chain_with_gain("-3.125"));
}

TEST(FinishChain, NoFirstMeasurementMeansNoGain) {
  Script s{std::nullopt};
  EXPECT_EQ(denoise::finish_chain(12.3456, s.measure()), chain_with_gain("", "apad=whole_dur=12.346"));
  EXPECT_EQ(s.chains.size(), 1u);
}

TEST(FinishChain, AnErrorInAnyPassDropsTheGain) {
  Script s{-26.0, -17.0, -16.5};
  // The two passes before had already added up 11 dB, and that is dropped too.
  s.throw_at = 3;
  EXPECT_EQ(denoise::finish_chain(12.0, s.measure()), chain_with_gain(""));
}

}  // namespace
