/*
 * Covers the scanning layer: patterns with one captured run, searches for opening and closing
 * tags, backward runs and the resuming finder. Results are byte offsets or views into the searched
 * text, so several cases use multi-byte characters or near misses placed before the real match.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "remap/scan.hpp"

namespace remap {
namespace {

TEST(Pattern, FindsTheLeftmostMatchAndItsGroup) {
  Pattern p(R"re(<Start>(-?\d+)</Start>)re");
  std::string_view s = "<Start>x</Start><Start>-12</Start><Start>3</Start>";
  auto m = p.find(s);
  ASSERT_TRUE(m);
  EXPECT_EQ(m->group, "-12");
  EXPECT_EQ(s.substr(m->start, m->end - m->start), "<Start>-12</Start>");
  EXPECT_EQ(p.find(s, m->end)->group, "3");
  // The first candidate has a sign but no digit, and in the second a blank separates the digits
  // from the closing tag.
  EXPECT_FALSE(p.find("<Start>-</Start><Start>1 </Start>"));
}

TEST(Pattern, RunsStopWhereTheirClassEnds) {
  EXPECT_EQ(Pattern(R"re(<T Index="\d+" Ref="([^"]+)"/>)re").find(R"(<T Index="1" Ref="a b"/>)")->group, "a b");
  EXPECT_FALSE(Pattern(R"re(<T Ref="([^"]+)"/>)re").find(R"(<T Ref=""/>)"));
  EXPECT_EQ(Pattern(R"re(<K>([^<]*)</K>)re").find("<K></K>")->group, "");
  EXPECT_FALSE(Pattern(R"re(<K>([^<]+)</K>)re").find("<K></K>"));
  // The first K fails because its run stops empty at the inner tag, where the closing text does
  // not follow; the search then moves on.
  EXPECT_EQ(Pattern(R"re(<K>([^<]*)</K>)re").find("<K><b/></K><K>é;x</K>")->group, "é;x");
}

TEST(Pattern, EveryMatchWithoutOverlap) {
  std::vector<std::string_view> ids;
  // Adjacent matches need no gap, as the search resumes at the end of the last match. The kept
  // views stay valid because the literal outlives the call.
  Pattern(R"re(ObjectID="(\d+)")re").each(R"(ObjectID="1" ObjectID="22"ObjectID="x" ObjectID="3")",
                                          [&](const Match& m) { ids.push_back(m.group); });
  EXPECT_EQ(ids, (std::vector<std::string_view>{"1", "22", "3"}));
}

TEST(Pattern, RefusesWhatItCannotMatchWithoutBacktracking) {
  // The first pattern has no literal to start from. In the other two the run can itself hold the
  // text that follows it, so where it ends is not settled.
  EXPECT_THROW(Pattern(R"re((\d+)x)re"), std::logic_error);
  EXPECT_THROW(Pattern(R"re(<a>\d+5)re"), std::logic_error);
  EXPECT_THROW(Pattern(R"re(<a>[^<]*x)re"), std::logic_error);
}

TEST(Scan, OpenTagNeedsABlankOrAngleAfterTheId) {
  std::string_view s = R"(<A ObjectID="12"/><A ObjectID="1"x><A ObjectID="1" y="2"><A ObjectID="1">)";
  // Id 12 is ruled out by the closing quote, and the second tag by the x after it.
  EXPECT_EQ(find_open_tag(s, "A", "1"), s.find(R"(<A ObjectID="1" y)"));
  EXPECT_EQ(find_open_tag(s, "A", "1", s.find(R"(<A ObjectID="1" y)") + 1), s.rfind('<'));
  EXPECT_EQ(find_open_tag(s, "B", "1"), npos);
  EXPECT_EQ(element_end("<A>x</A>", "A", 0), 8u);
  EXPECT_EQ(element_end("<A>x</B>", "A", 0), npos);
}

TEST(Scan, WhiteSpaceAndWordRunsBackwards) {
  std::string s = "x \t\n\xC2\xA0\xE2\x80\x83<";  // blank, tab, line end, U+00A0, U+2003
  // The two Unicode spaces take two and three bytes, and the walk must cross each whole to arrive
  // at byte 1.
  EXPECT_EQ(space_run_start(s, s.size() - 1), 1u);
  EXPECT_EQ(space_run_start("ab", 2), 2u);
  EXPECT_EQ(word_run_start("<Video_1 ", 8), 1u);
  EXPECT_EQ(word_run_start("<\xC3\xA9t ", 4), 1u);
}

TEST(Scan, NextFinderResumes) {
  NextFinder f("a.b.c", ".");
  EXPECT_EQ(f.at_or_after(0), 1u);
  // Asking again at the position of a hit returns the same hit.
  EXPECT_EQ(f.at_or_after(1), 1u);
  EXPECT_EQ(f.at_or_after(2), 3u);
  EXPECT_EQ(f.at_or_after(4), npos);
}

}  // namespace
}  // namespace remap
