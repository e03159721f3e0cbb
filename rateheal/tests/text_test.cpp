/*
 * Checks that last_line strips before it picks a line, cuts by characters and gives nullopt for
 * blank text.
 */
#include "rateheal/text.hpp"

#include <gtest/gtest.h>


namespace rateheal {
namespace {

TEST(LastLine, StrippedLastLineCutToItsFirstCharacters) {
  EXPECT_EQ(last_line("a\nb\n"), "b");
  EXPECT_EQ(last_line("  \n\t "), std::nullopt);
  EXPECT_EQ(last_line(""), std::nullopt);
  // These two bytes are U+0085 in UTF-8, which counts as white space, so nothing is left after
  // stripping.
  EXPECT_EQ(last_line("\xc2\x85"), std::nullopt);
  EXPECT_EQ(last_line(std::string(300, 'x')), std::string(200, 'x'));
  // Characters, not bytes: 250 two-byte letters keep 200 letters.
  std::string e_acute;
  for (int i = 0; i < 250; ++i) e_acute += "\xc3\xa9";
  EXPECT_EQ(last_line(e_acute)->size(), 400u);
}

}  // namespace
}  // namespace rateheal
