/*
 * Checks that number parsing and tail cutting agree with Python's float(), int() and
 * character-based slicing: accepted and refused spellings, range limits, and the kind and text of
 * the errors.
 */
#include "denoise/hosttext.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "common/error.hpp"

namespace {

TEST(HostFloat, ReadsWhatTheHostReads) {
  struct Case {
    const char* text;
    double value;
  } cases[] = {{"1.5", 1.5}, {" -2 ", -2.0}, {"+3e2", 300.0}, {"1_000.5", 1000.5}, {".5", 0.5},
               {"5.", 5.0},  {"1e400", INFINITY}, {"-Infinity", -INFINITY}, {"1e-400", 0.0}};
  // The comparison is exact: 1e400 overflows to infinity and 1e-400 underflows to zero, and
  // neither is an error.
  for (const Case& c : cases) EXPECT_EQ(denoise::host_float(c.text), c.value) << c.text;
  // NaN equals nothing, itself included, so it cannot sit in the table.
  EXPECT_TRUE(std::isnan(denoise::host_float("nan")));
}

TEST(HostFloat, RefusesWhatTheHostRefuses) {
  for (const char* text : {"", " ", "x", "1_", "_1", "1__0", "1e", "0x10", "1,5", "nan(1)"}) {
    try {
      denoise::host_float(text);
      ADD_FAILURE() << text;
    } catch (const ox::Error& e) {
      EXPECT_EQ(e.kind(), ox::ErrorKind::ValueError);
    }
  }
  try {
    denoise::host_float(" x");
  } catch (const ox::Error& e) {
    EXPECT_EQ(e.message(), "could not convert string to float: ' x'");
  }
}

TEST(HostInt, ReadsAndRefusesLikeInt) {
  EXPECT_EQ(denoise::host_int(" 30 "), 30);
  EXPECT_EQ(denoise::host_int("-1_0"), -10);
  EXPECT_EQ(denoise::host_int("+7"), 7);
  EXPECT_EQ(denoise::host_int("-9223372036854775808"), INT64_MIN);
  for (const char* text : {"", "30.5", "1e3", "x", "- 1"}) {
    try {
      denoise::host_int(text);
      ADD_FAILURE() << text;
    } catch (const ox::Error& e) {
      EXPECT_EQ(e.kind(), ox::ErrorKind::ValueError);
      // rfind with position 0 can match at the start only, which makes this a prefix test.
      EXPECT_EQ(e.message().rfind("invalid literal for int() with base 10: '", 0), 0u);
    }
  }
  // One above INT64_MAX is refused, not wrapped.
  EXPECT_THROW(denoise::host_int("9223372036854775808"), ox::Error);
}

TEST(TailChars, CountsCharactersNotBytes) {
  EXPECT_EQ(denoise::tail_chars("abc", 5), "abc");
  // The accented letter takes two bytes, so the last two characters are three bytes.
  EXPECT_EQ(denoise::tail_chars("xy\xc3\xa9z", 2), "\xc3\xa9z");
  EXPECT_EQ(denoise::tail_chars("", 3), "");
}

}  // namespace
