/*
 * Checks percent_text and counts, which work on plain numbers and need no window.
 */
#include <gtest/gtest.h>

#include "hostcontrol/menus.hpp"
#include "hostcontrol/speed.hpp"

namespace hostcontrol {
namespace {

TEST(PercentText, FourDecimalsWithoutTrailingZerosOrPoint) {
  struct Case {
    double pct;
    const char* text;
  };
  // 1.00004 and 1.00005 fall on either side of rounding at the fourth decimal, and 99.99996
  // carries over into 100.
  for (const Case& c : {Case{100, "100"}, Case{12.5, "12.5"}, Case{33.333333, "33.3333"}, Case{10000, "10000"},
                        Case{1.00004, "1"}, Case{1.00005, "1.0001"}, Case{99.99996, "100"}, Case{0.1, "0.1"},
                        Case{1000.25, "1000.25"}})
    EXPECT_EQ(percent_text(c.pct), c.text) << c.pct;
}

TEST(Counts, SeparatorsAndSubmenuMarkersDoNot) {
  EXPECT_FALSE(counts(0));
  EXPECT_FALSE(counts(-1));
  EXPECT_FALSE(counts(4294967295));
  EXPECT_TRUE(counts(1));
  EXPECT_TRUE(counts(11524));
  // Negative ids other than -1 still count.
  EXPECT_TRUE(counts(-2));
}

}  // namespace
}  // namespace hostcontrol
