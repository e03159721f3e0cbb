#include "common/childtext.hpp"

#include <gtest/gtest.h>

#include "common/error.hpp"

namespace ox {
namespace {

TEST(ChildText, NormalisesLineEnds) { EXPECT_EQ(child_text("a\r\nb\rc\n"), "a\nb\nc\n"); }

#ifndef _WIN32  // Windows reads child output in its ANSI code page, where every byte is text
TEST(ChildText, RejectsBadUtf8) {
  try {
    child_text("ab\xff");
    FAIL();
  } catch (const Error& e) {
    EXPECT_EQ(e.kind(), ErrorKind::UnicodeDecodeError);
    EXPECT_EQ(e.text(), "'utf-8' codec can't decode byte 0xff in position 2: invalid start byte");
  }
}
#endif

}  // namespace
}  // namespace ox
