/*
 * Checks text helpers against Python's str, float and int: splitting lines, stripping white space,
 * repairing UTF-8, counting characters and reading numbers. Inputs are UTF-8 bytes, with non-ASCII
 * characters written as hex escapes. Numbers have two kinds of reader: one throws a ValueError in
 * Python's wording, the other returns an empty optional for the caller to handle.
 */
#include "common/numtext.hpp"
#include "common/pytext.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "common/error.hpp"

namespace {

using Lines = std::vector<std::string_view>;

TEST(SplitLines, BreaksAsTheHostSplitsLines) {
  EXPECT_EQ(ox::split_lines(""), Lines{});
  // A line end at the very end adds no empty last line.
  EXPECT_EQ(ox::split_lines("a\nb\n"), (Lines{"a", "b"}));
  // The pair \r\n is one break and a lone \r is one too, while \n\n leaves an empty line between
  // its two breaks.
  EXPECT_EQ(ox::split_lines("a\r\nb\rc\n\nd"), (Lines{"a", "b", "c", "", "d"}));
  // Literals are split after some escapes because a hex escape takes in each hex digit that
  // follows: "\x1cd" would be read as a single escape.
  EXPECT_EQ(ox::split_lines("a\vb\fc\x1c" "d\xc2\x85" "e\xe2\x80\xa8" "f"), (Lines{"a", "b", "c", "d", "e", "f"}));
}

TEST(Strip, TheHostsWhiteSpaceAtBothEnds) {
  EXPECT_EQ(ox::strip_ws(" \t\n\x1f a b \r\v\f"), "a b");
  EXPECT_EQ(ox::strip_ws("\xc2\xa0\xe2\x80\x83x\xe3\x80\x80\xc2\x85"), "x");  // NBSP, em space, ideographic space, NEL
  // A character that is not white space must come through whole, with neither of its two bytes
  // trimmed.
  EXPECT_EQ(ox::strip_ws("\xc3\xa9"), "\xc3\xa9");
  EXPECT_EQ(ox::strip_ws("\xe2\x80\xa8"), "");
  EXPECT_EQ(ox::strip_ws(""), "");
}

TEST(Utf8Replace, EachBadSubpartBecomesOneReplacementCharacter) {
  EXPECT_EQ(ox::utf8_replace("ok \xc3\xa9"), "ok \xc3\xa9");
  EXPECT_EQ(ox::utf8_replace("a\xff" "b"), "a\xef\xbf\xbd" "b");
  EXPECT_EQ(ox::utf8_replace("\xe2\x82"), "\xef\xbf\xbd");         // truncated sequence
  EXPECT_EQ(ox::utf8_replace("\xe2\x41"), "\xef\xbf\xbd" "A");      // bad continuation
  // E2 82 above is a valid start of a sequence, so its two bytes become one replacement. ED can
  // only be followed by 80 to 9F, so A0 ends it at once and each of the three bytes is replaced
  // separately.
  EXPECT_EQ(ox::utf8_replace("\xed\xa0\x80"), "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd");  // surrogate
}

TEST(HostFloat, ReadsWhatTheHostReads) {
  struct Case {
    const char* text;
    double value;
  } cases[] = {{"1.5", 1.5},          {" -2 ", -2.0},         {"+3e2", 300.0},     {"1_000.5", 1000.5},
               {".5", 0.5},           {"-.5", -0.5},          {"5.", 5.0},         {" 23.976\n", 23.976},
               {"\xc2\xa0" "24", 24.0}, {"1e400", INFINITY},   {"-Infinity", -INFINITY}, {"INF", INFINITY},
               {"1e-400", 0.0}};
  // Values outside the range of a double are not errors: 1e400 becomes infinity and 1e-400 becomes
  // zero.
  for (const Case& c : cases) EXPECT_EQ(ox::float_from_text(c.text), c.value) << c.text;
  // NaN is unequal even to itself, so it cannot be a row of the table.
  EXPECT_TRUE(std::isnan(ox::float_from_text("nan")));
}

TEST(HostFloat, RefusesWhatTheHostRefuses) {
  // C's strtod accepts "0x10" and "nan(1)", so these rows would catch a reader that simply hands
  // the text over to it.
  for (const char* text : {"", " ", "x", "N/A", ".", "1_", "_1", "1__0", "1e", "0x10", "1,5", "nan(1)", "--1"}) {
    try {
      ox::float_from_text(text);
      ADD_FAILURE() << text;
    } catch (const ox::Error& e) {
      EXPECT_EQ(e.kind(), ox::ErrorKind::ValueError);
    }
  }
  // The message quotes the text as it was given, with the leading space that reading would strip.
  try {
    ox::float_from_text(" x");
  } catch (const ox::Error& e) {
    EXPECT_EQ(e.message(), "could not convert string to float: ' x'");
  }
}

TEST(HostInt, ReadsAndRefusesLikeInt) {
  EXPECT_EQ(ox::int_from_text(" 30 "), 30);
  EXPECT_EQ(ox::int_from_text("-1_0"), -10);
  EXPECT_EQ(ox::int_from_text("+7"), 7);
  // The lowest 64-bit value has no positive counterpart, so the digits cannot be read as a
  // positive int64 and negated afterwards.
  EXPECT_EQ(ox::int_from_text("-9223372036854775808"), INT64_MIN);
  for (const char* text : {"", "30.5", "1e3", "x", "- 1"}) {
    try {
      ox::int_from_text(text);
      ADD_FAILURE() << text;
    } catch (const ox::Error& e) {
      EXPECT_EQ(e.kind(), ox::ErrorKind::ValueError);
      // Searching backwards from position 0 can match only at the start, which makes this a prefix
      // test.
      EXPECT_EQ(e.message().rfind("invalid literal for int() with base 10: '", 0), 0u);
    }
  }
  // Python would accept this number, but it is one more than a 64-bit result can hold.
  EXPECT_THROW(ox::int_from_text("9223372036854775808"), ox::Error);
}

TEST(Chars, CountsCharactersNotBytes) {
  EXPECT_EQ(ox::last_chars("abc", 5), "abc");
  // The last two characters take three bytes. Counting two bytes instead would cut the first
  // character in half.
  EXPECT_EQ(ox::last_chars("xy\xc3\xa9z", 2), "\xc3\xa9z");
  EXPECT_EQ(ox::last_chars("", 3), "");
  EXPECT_EQ(ox::first_chars("\xc3\xa9\xc3\xa9x", 2), "\xc3\xa9\xc3\xa9");
  EXPECT_EQ(ox::first_chars("ab", 5), "ab");
}

TEST(HostInt, OptionalReading) {
  EXPECT_EQ(ox::read_int(" 12 "), 12);
  EXPECT_EQ(ox::read_int("+1_000"), 1000);
  EXPECT_EQ(ox::read_int("-9223372036854775808"), std::numeric_limits<std::int64_t>::min());
  for (const char* bad : {"", "1.5", "1__0", "_1", "1_", "0x10", "- 1", "9223372036854775808"})
    EXPECT_FALSE(ox::read_int(bad)) << bad;
}

TEST(HostFloat, OptionalReading) {
  EXPECT_EQ(ox::read_float(" 4.0\n"), 4.0);
  EXPECT_EQ(ox::read_float("-.5"), -0.5);
  // Underscores may separate digits in the fraction too: this reads as 10.25e1, which is 102.5.
  EXPECT_EQ(ox::read_float("1_0.2_5e1"), 102.5);
  EXPECT_EQ(ox::read_float("1E+05"), 1e5);
  EXPECT_EQ(ox::read_float("1e999"), std::numeric_limits<double>::infinity());
  EXPECT_EQ(ox::read_float("1e-999"), 0.0);
  EXPECT_EQ(ox::read_float("-Infinity"), -std::numeric_limits<double>::infinity());
  EXPECT_TRUE(std::isnan(*ox::read_float("nan")));
  // "1._5" fails because its underscore follows the point and not a digit.
  for (const char* bad : {"", "x", "1e", "1._5", "nan(1)", "+-1", "1 2", "0x1p3"}) EXPECT_FALSE(ox::read_float(bad)) << bad;
  try {
    ox::float_from_text("abc");
    FAIL();
  } catch (const ox::Error& e) {
    EXPECT_EQ(e.report(), "ValueError: could not convert string to float: 'abc'");
  }
}

}  // namespace
