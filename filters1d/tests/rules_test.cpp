/*
 * Pins down the argument rules without any smoothing: when a filter runs, how the radius is
 * rounded, and which shapes pass. Error cases compare the complete report, kind and message
 * together, because callers in Python see both.
 */
#include "filters1d/rules.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "common/error.hpp"

namespace {

using Shape = std::vector<std::ptrdiff_t>;

// Turns the outcome into a string, so a call that wrongly succeeds shows up as "no error" in the
// comparison. Exceptions of other types are not caught and fail the test.
std::string report_of(auto call) {
  try {
    call();
  } catch (const ox::Error& e) {
    return e.report();
  }
  return "no error";
}

TEST(Rules, SmoothingOnlyForAPositiveSigmaOrASizeAboveOne) {
  EXPECT_FALSE(filters1d::gaussian_smooths(0.0));
  EXPECT_FALSE(filters1d::gaussian_smooths(-2.0));
  EXPECT_TRUE(filters1d::gaussian_smooths(0.01));
  EXPECT_TRUE(filters1d::gaussian_smooths(std::nan("")));  // fails later, in the radius
  EXPECT_FALSE(filters1d::uniform_smooths(1));
  EXPECT_FALSE(filters1d::uniform_smooths(-5));
  EXPECT_TRUE(filters1d::uniform_smooths(2));
}

TEST(Rules, RadiusIsTruncateTimesSigmaRoundedHalfUp) {
  EXPECT_EQ(filters1d::gaussian_radius(1.0, 4.0), 4);
  // 4 x 2.5 + 0.5 = 10.5 is cut to 10. Next, 0.5 + 0.5 gives exactly 1, while 0.4 + 0.5 = 0.9 is
  // cut to 0.
  EXPECT_EQ(filters1d::gaussian_radius(2.5, 4.0), 10);
  EXPECT_EQ(filters1d::gaussian_radius(0.125, 4.0), 1);
  EXPECT_EQ(filters1d::gaussian_radius(0.1, 4.0), 0);
  EXPECT_EQ(filters1d::gaussian_radius(1.0, -0.9), 0);  // int(-0.4) is 0
  // -4 + 0.5 = -3.5 is cut to -3, which is still negative.
  EXPECT_EQ(report_of([] { filters1d::gaussian_radius(1.0, -4.0); }), "ValueError: index can't contain negative values");
  EXPECT_EQ(report_of([] { filters1d::gaussian_radius(std::nan(""), 4.0); }),
            "ValueError: cannot convert float NaN to integer");
  EXPECT_EQ(report_of([] { filters1d::gaussian_radius(1.0, INFINITY); }),
            "OverflowError: cannot convert float infinity to integer");
  // 4e300 is finite, so it passes the conversion check and fails only at the range of a long.
  EXPECT_EQ(report_of([] { filters1d::gaussian_radius(1e300, 4.0); }),
            "OverflowError: Python int too large to convert to C long");
}

TEST(Rules, OneAndTwoDimensionsWithSamples) {
  // The temporary shape lives until the call ends, and the returned extent holds plain numbers, so
  // nothing refers to it afterwards.
  auto e = filters1d::extent(Shape{5}, false);
  EXPECT_EQ((std::pair{e.n, e.m}), (std::pair<std::size_t, std::size_t>{5, 1}));
  e = filters1d::extent(Shape{4, 3}, false);
  EXPECT_EQ((std::pair{e.n, e.m}), (std::pair<std::size_t, std::size_t>{4, 3}));
  e = filters1d::extent(Shape{0, 0}, true);  // nothing to extend with a radius of 0
  EXPECT_EQ((std::pair{e.n, e.m}), (std::pair<std::size_t, std::size_t>{0, 0}));
  const std::string empty = "ValueError: can't extend empty axis 0 using modes other than 'constant' or 'empty'";
  EXPECT_EQ(report_of([] { filters1d::extent(Shape{0, 0}, false); }), empty);
  // One dimension counts as one column, so a radius of 0 does not excuse the empty axis here; the
  // next shape has two columns and fails alike.
  EXPECT_EQ(report_of([] { filters1d::extent(Shape{0}, true); }), empty);
  EXPECT_EQ(report_of([] { filters1d::extent(Shape{0, 2}, true); }), empty);
  EXPECT_EQ(report_of([] { filters1d::extent(Shape{}, false); }),
            "ValueError: only one- and two-dimensional input can be smoothed, not 0-dimensional");
  EXPECT_EQ(report_of([] { filters1d::extent(Shape{2, 2, 2}, false); }),
            "ValueError: only one- and two-dimensional input can be smoothed, not 3-dimensional");
}

}  // namespace
