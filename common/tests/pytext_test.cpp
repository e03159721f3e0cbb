#include "common/pytext.hpp"

#include <gtest/gtest.h>

#include "common/error.hpp"

namespace {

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
  EXPECT_EQ(ox::utf8_ignore("a\xffz\xe4\xb8"), "az");
}

TEST(Split, WhitespaceRuns) {
  EXPECT_EQ(ox::split_ws("  2\n1\r\n\t 6 "), (std::vector<std::string>{"2", "1", "6"}));
  EXPECT_TRUE(ox::split_ws(" \n ").empty());
  EXPECT_EQ(ox::strip_ws("\r\n text \n"), "text");
}

}  // namespace
