/*
 * Exercises the text-level edits of project markup, the well-formedness guard and the keyframe
 * rows. Markup is handled as plain text, so the expected strings and byte offsets fix the exact
 * spacing and the tag at which a block ends.
 */
#include <gtest/gtest.h>

#include "common/error.hpp"
#include "remap/guard.hpp"
#include "remap/keyframes.hpp"
#include "remap/project.hpp"

namespace remap {
namespace {

TEST(Project, BlockEndsAtTheFirstClosingTagOfItsName) {
  std::string_view s = R"(<A ObjectID="1"><A ObjectID="2"></A></A>)";
  // Nesting is not counted: both openings take the first closing tag, which ends at byte 36.
  EXPECT_EQ(block(s, "A", "1"), (Span{0, 36}));
  EXPECT_EQ(block(s, "A", "2"), (Span{16, 36}));
}

TEST(Project, SetStartEndTakesTheWhiteSpaceBeforeStart) {
  EXPECT_EQ(set_start_end("<T>\r\n  <Start>5</Start>\n  <End>9</End></T>", Number(std::int64_t{5}), Number(std::int64_t{12})),
            "<T>\n  <Start>5</Start><End>12</End></T>");
  // The Start holding x has no digits and stays. The numeric one goes with the blank before it,
  // because a start of 0 is not written.
  EXPECT_EQ(set_start_end("<Start>x</Start> <Start>0</Start><End>1</End>", Number(0.0), Number(std::int64_t{2})),
            "<Start>x</Start><End>2</End>");
}

TEST(Project, FindItemCountsEveryMatch) {
  std::string s = R"(<VideoClipTrackItem ObjectID="1"><End>5</End></VideoClipTrackItem>)"
                  R"(<VideoClipTrackItem ObjectID="2"><End>5</End></VideoClipTrackItem>)";
  // Both items run from 0 to 5, a missing Start counting as 0, so the match is ambiguous and
  // nothing is returned. The first 66 bytes hold just the first item.
  EXPECT_FALSE(find_item(s, Number(std::int64_t{0}), Number(std::int64_t{5}), std::nullopt));
  EXPECT_EQ(*find_item(s.substr(0, 66), Number(0.0), Number(5.0), std::nullopt), "1");
}

TEST(Project, TicksBeyond64BitsAreRefused) {
  EXPECT_THROW(start_end("<End>99999999999999999999</End>"), ox::Error);
}

TEST(Guard, EmptyAndDeclarations) {
  EXPECT_FALSE(wellformed(""));
  EXPECT_FALSE(wellformed("<!DOCTYPE a><a/>"));
  EXPECT_TRUE(wellformed("<?xml version=\"1.0\"?>\n<a b=\"1\">&amp;</a>\n"));
}

TEST(Keyframes, FreezeIsADivisionByZero) {
  try {
    // The second coordinate stays at 0.5 between the two points, so the curve has no slope to
    // divide by.
    native_rows({{0, 0.5}, {1, 0.5}}, 4, Number(std::int64_t{TICKS / 25}));
    FAIL();
  } catch (const ox::Error& e) {
    EXPECT_EQ(e.report(), "ZeroDivisionError: float division by zero");
  }
}

}  // namespace
}  // namespace remap
