/*
 * Checks the text helpers against fixed expected results: quoting, UTF-8 decoding in its strict,
 * ignoring and replacing forms, splitting, stripping and cutting by characters. Inputs are raw
 * bytes written as hex escapes, so the tests do not depend on the source file's encoding.
 */
#include "common/pytext.hpp"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

#include "common/error.hpp"

namespace {

using Lines = std::vector<std::string_view>;

// Double quotes are chosen when the text has an apostrophe and no double quote; with both, single
// quotes stay and the apostrophe is escaped. A printable character such as U+00E9 is kept, while
// the no-break space U+00A0 is written as an escape.
TEST(StrRepr, MatchesHost) {
  struct Case {
    const char *s, *repr;
  } cases[] = {
      {"abc", "'abc'"},
      {"it's", "\"it's\""},
      {"say \"hi\"", "'say \"hi\"'"},
      {"both ' and \"", "'both \\' and \"'"},
      {"tab\t\n\x01\x7f", "'tab\\t\\n\\x01\\x7f'"},
      {"\xc3\xa9\xc2\xa0", "'\xc3\xa9\\xa0'"},
  };
  for (const auto& c : cases) EXPECT_EQ(ox::str_repr(c.s), c.repr) << c.s;
}

// The reported range covers the bytes that were still valid as a start. In e4 b8 'x' that is
// positions 0-1, in e4 'x' just position 0. After ed the byte a0 is not allowed, as it would begin
// a surrogate, so the error names ed alone.
TEST(Utf8, StrictDecodingReportsAsHost) {
  struct Case {
    std::string bytes;
    const char* text;
  } cases[] = {
      {"ab\x8b", "'utf-8' codec can't decode byte 0x8b in position 2: invalid start byte"},
      {"\xe4\xb8x", "'utf-8' codec can't decode bytes in position 0-1: invalid continuation byte"},
      {"\xe4x", "'utf-8' codec can't decode byte 0xe4 in position 0: invalid continuation byte"},
      {"x\xe4\xb8", "'utf-8' codec can't decode bytes in position 1-2: unexpected end of data"},
      {"\xed\xa0\x80", "'utf-8' codec can't decode byte 0xed in position 0: invalid continuation byte"},
  };
  for (const auto& c : cases) {
    try {
      ox::require_utf8(c.bytes);
      ADD_FAILURE() << "accepted";
    } catch (const ox::Error& e) {
      EXPECT_EQ(e.text(), c.text);
    }
  }
  EXPECT_NO_THROW(ox::require_utf8("\xc3\xa9\xf0\x9f\x98\x80"));
  // The stray ff and the unfinished e4 b8 at the end are both dropped.
  EXPECT_EQ(ox::utf8_ignore("a\xffz\xe4\xb8"), "az");
}

TEST(Split, WhitespaceRuns) {
  EXPECT_EQ(ox::split_ws("  2\n1\r\n\t 6 "), (std::vector<std::string>{"2", "1", "6"}));
  EXPECT_TRUE(ox::split_ws(" \n ").empty());
  EXPECT_EQ(ox::strip_ws("\r\n text \n"), "text");
}

TEST(SplitLines, BreaksAsTheHostSplitsLines) {
  EXPECT_EQ(ox::split_lines(""), Lines{});
  // A break at the very end adds no empty last line, but an empty line inside the text is kept, as
  // the next check shows.
  EXPECT_EQ(ox::split_lines("a\nb\n"), (Lines{"a", "b"}));
  EXPECT_EQ(ox::split_lines("a\r\nb\rc\n\nd"), (Lines{"a", "b", "c", "", "d"}));
  // The literals are cut after some escapes because a hex escape takes in every hex digit that
  // follows: "\x1cd" would be read as one number.
  EXPECT_EQ(ox::split_lines("a\vb\fc\x1c" "d\xc2\x85" "e\xe2\x80\xa8" "f"), (Lines{"a", "b", "c", "d", "e", "f"}));
}

TEST(Strip, TheHostsWhiteSpaceAtBothEnds) {
  EXPECT_EQ(ox::strip_ws(" \t\n\x1f a b \r\v\f"), "a b");
  EXPECT_EQ(ox::strip_ws("\xc2\xa0\xe2\x80\x83x\xe3\x80\x80\xc2\x85"), "x");  // NBSP, em space, ideographic space, NEL
  EXPECT_EQ(ox::strip_ws("\xc3\xa9"), "\xc3\xa9");
  EXPECT_EQ(ox::strip_ws("\xe2\x80\xa8"), "");
  EXPECT_EQ(ox::strip_ws(""), "");
}

TEST(Utf8Replace, EachBadSubpartBecomesOneReplacementCharacter) {
  EXPECT_EQ(ox::utf8_replace("ok \xc3\xa9"), "ok \xc3\xa9");
  EXPECT_EQ(ox::utf8_replace("a\xff" "b"), "a\xef\xbf\xbd" "b");
  EXPECT_EQ(ox::utf8_replace("\xe2\x82"), "\xef\xbf\xbd");         // truncated sequence
  EXPECT_EQ(ox::utf8_replace("\xe2\x41"), "\xef\xbf\xbd" "A");      // bad continuation
  // e2 82 above is the start of a valid sequence and counts as one bad part. Here a0 cannot follow
  // ed, so each of the three bytes is replaced by itself.
  EXPECT_EQ(ox::utf8_replace("\xed\xa0\x80"), "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd");  // surrogate
}

TEST(Chars, CountsCharactersNotBytes) {
  EXPECT_EQ(ox::last_chars("abc", 5), "abc");
  // Two characters are three bytes here; a cut by bytes would leave the tail a9 'z', which is not
  // valid UTF-8.
  EXPECT_EQ(ox::last_chars("xy\xc3\xa9z", 2), "\xc3\xa9z");
  EXPECT_EQ(ox::last_chars("", 3), "");
  EXPECT_EQ(ox::first_chars("\xc3\xa9\xc3\xa9x", 2), "\xc3\xa9\xc3\xa9");
  EXPECT_EQ(ox::first_chars("ab", 5), "ab");
}

}  // namespace
