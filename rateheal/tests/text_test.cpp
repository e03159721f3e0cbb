#include "rateheal/text.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "common/error.hpp"

namespace rateheal {
namespace {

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

}  // namespace
}  // namespace rateheal
