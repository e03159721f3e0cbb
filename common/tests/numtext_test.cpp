#include "common/numtext.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

TEST(FloatRepr, MatchesHost) {
  struct Case {
    double x;
    const char* text;
  } cases[] = {
      {2.0, "2.0"},
      {0.1, "0.1"},
      {1e-05, "1e-05"},
      {1e+16, "1e+16"},
      {1000000000000000.0, "1000000000000000.0"},
      {1.2345678901234568e+17, "1.2345678901234568e+17"},
      {0.0001, "0.0001"},
      {-0.0, "-0.0"},
      {1.5e-07, "1.5e-07"},
      {3.141592653589793, "3.141592653589793"},
      {1e+22, "1e+22"},
      {5e-324, "5e-324"},
      {1.7976931348623157e+308, "1.7976931348623157e+308"},
      {100.0, "100.0"},
      {-2.5, "-2.5"},
      {1.0 / 3, "0.3333333333333333"},
      {HUGE_VAL, "inf"},
      {-HUGE_VAL, "-inf"},
      {std::numeric_limits<double>::quiet_NaN(), "nan"},
      {-std::numeric_limits<double>::quiet_NaN(), "nan"},
  };
  for (const auto& c : cases) EXPECT_EQ(ox::float_repr(c.x), c.text) << c.text;
}

TEST(RoundHalfEven, MatchesHost) {
  struct Case {
    double x;
    int n;
    double want;
  } cases[] = {
      {2.675, 2, 2.67},   {0.125, 2, 0.12},        {0.375, 2, 0.38},         {2.5, 0, 2.0},
      {3.5, 0, 4.0},      {1234.5, -1, 1230.0},    {15, -1, 20},             {25, -1, 20},
      {95, -1, 100},      {0.1234567891, 6, 0.123457}, {1e+300, -299, 1e+300}, {5e-324, 323, 0.0},
      {123.456, -5, 0.0}, {1.0000005, 6, 1.000001}, {5e-07, 6, 0.0},         {1.5e-06, 6, 2e-06},
      {99.5, 0, 100.0},
  };
  for (const auto& c : cases) EXPECT_EQ(ox::round_half_even(c.x, c.n), c.want) << c.x << " " << c.n;
  EXPECT_TRUE(std::signbit(ox::round_half_even(-0.5, 0)));
  EXPECT_TRUE(std::isnan(ox::round_half_even(std::nan(""), 3)));
}

TEST(Fixed, MatchesPercentF) {
  struct Case {
    double x;
    int n;
    const char* text;
  } cases[] = {
      {0.125, 2, "0.12"},
      {0.1, 24, "0.100000000000000005551115"},
      {1.0 / 3, 24, "0.333333333333333314829616"},
      {2.5, 0, "2"},
      {3.5, 0, "4"},
      {-1.5, 0, "-2"},
      {1e+20, 3, "100000000000000000000.000"},
      {123.456, 1, "123.5"},
      {-0.0, 2, "-0.00"},
      {5e-324, 24, "0.000000000000000000000000"},
  };
  for (const auto& c : cases) EXPECT_EQ(ox::fixed(c.x, c.n), c.text) << c.text;
}

TEST(ExactEqual, ComparesWithoutRounding) {
  EXPECT_TRUE(ox::exact_equal(254016000000, 254016000000.0));
  EXPECT_FALSE(ox::exact_equal(254016000000, 254016000000.5));
  // 2**53 + 1 has no double: the nearest one is not equal to it.
  EXPECT_FALSE(ox::exact_equal(9007199254740993, 9007199254740992.0));
  EXPECT_FALSE(ox::exact_equal(INT64_MAX, 9223372036854775808.0));
  EXPECT_FALSE(ox::exact_equal(0, std::nan("")));
}

}  // namespace
