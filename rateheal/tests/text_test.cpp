#include "rateheal/text.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "common/error.hpp"

namespace rateheal {
namespace {

using Lines = std::vector<std::string_view>;

TEST(SplitLines, BreaksAsTheHostSplitsLines) {
  EXPECT_EQ(split_lines(""), Lines{});
  EXPECT_EQ(split_lines("a\nb\n"), (Lines{"a", "b"}));
  EXPECT_EQ(split_lines("a\r\nb\rc\n\nd"), (Lines{"a", "b", "c", "", "d"}));
  EXPECT_EQ(split_lines("a\vb\fc\x1c" "d\xc2\x85" "e\xe2\x80\xa8" "f"), (Lines{"a", "b", "c", "d", "e", "f"}));
}

TEST(Strip, TheHostsWhiteSpaceAtBothEnds) {
  EXPECT_EQ(strip(" \t\n\x1f a b \r\v\f"), "a b");
  EXPECT_EQ(strip("\xc2\xa0\xe2\x80\x83x\xe3\x80\x80\xc2\x85"), "x");  // NBSP, em space, ideographic space, NEL
  EXPECT_EQ(strip("\xc3\xa9"), "\xc3\xa9");
  EXPECT_EQ(strip("\xe2\x80\xa8"), "");
  EXPECT_EQ(strip(""), "");
}

TEST(LastLine, StrippedLastLineCutToItsFirstCharacters) {
  EXPECT_EQ(last_line("a\nb\n"), "b");
  EXPECT_EQ(last_line("  \n\t "), std::nullopt);
  EXPECT_EQ(last_line(""), std::nullopt);
  EXPECT_EQ(last_line("\xc2\x85"), std::nullopt);
  EXPECT_EQ(last_line(std::string(300, 'x')), std::string(200, 'x'));
  // Characters, not bytes: 250 two-byte letters keep 200 letters.
  std::string e_acute;
  for (int i = 0; i < 250; ++i) e_acute += "\xc3\xa9";
  EXPECT_EQ(last_line(e_acute)->size(), 400u);
}

TEST(Utf8Replace, EachBadSubpartBecomesOneReplacementCharacter) {
  EXPECT_EQ(utf8_replace("ok \xc3\xa9"), "ok \xc3\xa9");
  EXPECT_EQ(utf8_replace("a\xff" "b"), "a\xef\xbf\xbd" "b");
  EXPECT_EQ(utf8_replace("\xe2\x82"), "\xef\xbf\xbd");         // truncated sequence
  EXPECT_EQ(utf8_replace("\xe2\x41"), "\xef\xbf\xbd" "A");      // bad continuation
  EXPECT_EQ(utf8_replace("\xed\xa0\x80"), "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd");  // surrogate
}

TEST(ChildText, NormalisesLineEndsAndRejectsBadUtf8) {
  EXPECT_EQ(child_text("a\r\nb\rc\n"), "a\nb\nc\n");
#ifndef _WIN32  // Windows reads child output in its ANSI code page, where every byte is text
  try {
    child_text("ab\xff");
    FAIL();
  } catch (const ox::Error& e) {
    EXPECT_EQ(e.kind(), ox::ErrorKind::UnicodeDecodeError);
    EXPECT_EQ(e.text(), "'utf-8' codec can't decode byte 0xff in position 2: invalid start byte");
  }
#endif
}

TEST(ParseFloat, AcceptsWhatTheHostsFloatAccepts) {
  struct Case {
    const char* text;
    double value;
  } cases[] = {{"25", 25.0},       {" 23.976\n", 23.976}, {"\xc2\xa0" "24", 24.0}, {"+1e3", 1000.0}, {"-.5", -0.5},
               {"5.", 5.0},        {"1_000.5", 1000.5},   {"1e999", HUGE_VAL}, {"1e-400", 0.0},
               {"-Infinity", -HUGE_VAL}, {"INF", HUGE_VAL}};
  for (const Case& c : cases) EXPECT_EQ(parse_float(c.text), c.value) << c.text;
  EXPECT_TRUE(std::isnan(parse_float("nan")));
}

TEST(ParseFloat, RejectsOtherTextWithTheHostsMessage) {
  for (const char* text : {"", " ", "abc", "N/A", "1e", ".", "1_", "_1", "1__0", "0x10", "nan(1)", "1,5", "--1"}) {
    try {
      parse_float(text);
      ADD_FAILURE() << text;
    } catch (const ox::Error& e) {
      EXPECT_EQ(e.kind(), ox::ErrorKind::ValueError);
    }
  }
  try {
    parse_float("abc");
  } catch (const ox::Error& e) {
    EXPECT_EQ(e.text(), "could not convert string to float: 'abc'");
  }
}

TEST(Divide, ZeroDenominatorIsAnError) {
  EXPECT_EQ(divide(30000, 1001), 30000.0 / 1001.0);
  for (double zero : {0.0, -0.0}) {
    try {
      divide(0.0, zero);
      FAIL();
    } catch (const ox::Error& e) {
      EXPECT_EQ(e.kind(), ox::ErrorKind::ZeroDivisionError);
    }
  }
}

}  // namespace
}  // namespace rateheal
