/*
 * Holds number formatting, rounding and parsing to Python's results, using edge values such as
 * ties, signed zeros, subnormals, infinities and NaN. Formatting and rounding start from the exact
 * binary value of the double, not from the decimal digits in the source, and this explains
 * expected values that look off by one. Where == cannot tell the outcome, as with -0.0 or NaN, the
 * tests ask signbit or isnan instead.
 */
#include "common/numtext.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "common/error.hpp"

namespace {

TEST(FloatRepr, MatchesHost) {
  // Plain notation runs from 0.0001 up to just below 1e+16; outside that range an exponent of at
  // least two digits is used. Whole numbers in plain notation keep ".0", so the text still reads
  // as a float.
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
  // NaN is written without a sign even when it was negated.
  for (const auto& c : cases) EXPECT_EQ(ox::float_repr(c.x), c.text) << c.text;
}

TEST(RoundHalfEven, MatchesHost) {
  // The even rule applies only to exact ties. 0.125 is exactly halfway and goes to 0.12, but 2.675
  // is stored slightly below the tie and so gives 2.67.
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
  // A negative count rounds to the left of the point: at -1 both 15 and 25 become 20, the even
  // ten, and 123.456 at -5 becomes 0.
  for (const auto& c : cases) EXPECT_EQ(ox::round_half_even(c.x, c.n), c.want) << c.x << " " << c.n;
  // The result is -0.0, which would also compare equal to 0.0, so the sign is tested by itself.
  EXPECT_TRUE(std::signbit(ox::round_half_even(-0.5, 0)));
  EXPECT_TRUE(std::isnan(ox::round_half_even(std::nan(""), 3)));
}

TEST(Fixed, MatchesPercentF) {
  // Asking for 24 places exposes the stored value: 0.1 continues as 0.100000000000000005551115 and
  // is not padded with zeros.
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
  // Exact ties go to the even digit here too, so 2.5 gives 2 and 3.5 gives 4. A negative zero
  // keeps its minus sign.
  for (const auto& c : cases) EXPECT_EQ(ox::fixed(c.x, c.n), c.text) << c.text;
}

TEST(ExactEqual, ComparesWithoutRounding) {
  EXPECT_TRUE(ox::exact_equal(254016000000, 254016000000.0));
  EXPECT_FALSE(ox::exact_equal(254016000000, 254016000000.5));
  // 2**53 + 1 has no double: the nearest one is not equal to it.
  EXPECT_FALSE(ox::exact_equal(9007199254740993, 9007199254740992.0));
  // INT64_MAX is 2**63 - 1 and converts to the double 2**63, so comparing after conversion would
  // call them equal. Converting the other way is no help, because 2**63 does not fit an int64.
  EXPECT_FALSE(ox::exact_equal(INT64_MAX, 9223372036854775808.0));
  EXPECT_FALSE(ox::exact_equal(0, std::nan("")));
}

TEST(HostFloat, ReadsWhatTheHostReads) {
  struct Case {
    const char* text;
    double value;
  } cases[] = {{"1.5", 1.5},          {" -2 ", -2.0},         {"+3e2", 300.0},     {"1_000.5", 1000.5},
               {".5", 0.5},           {"-.5", -0.5},          {"5.", 5.0},         {" 23.976\n", 23.976},
               {"\xc2\xa0" "24", 24.0}, {"1e400", INFINITY},   {"-Infinity", -INFINITY}, {"INF", INFINITY},
               {"1e-400", 0.0}};
  // Digits may be absent on one side of the point, as in ".5" and "5.", and the letter case of
  // "INF" does not matter. The bytes C2 A0 are a no-break space, which is stripped like an
  // ordinary one.
  for (const Case& c : cases) EXPECT_EQ(ox::float_from_text(c.text), c.value) << c.text;
  EXPECT_TRUE(std::isnan(ox::float_from_text("nan")));
}

TEST(HostFloat, RefusesWhatTheHostRefuses) {
  // An underscore needs a digit on both sides, so "1_", "_1" and "1__0" fail although "1_000.5" is
  // read. A point with no digits at all fails too.
  for (const char* text : {"", " ", "x", "N/A", ".", "1_", "_1", "1__0", "1e", "0x10", "1,5", "nan(1)", "--1"}) {
    try {
      ox::float_from_text(text);
      ADD_FAILURE() << text;
    } catch (const ox::Error& e) {
      EXPECT_EQ(e.kind(), ox::ErrorKind::ValueError);
    }
  }
  try {
    ox::float_from_text(" x");
  } catch (const ox::Error& e) {
    EXPECT_EQ(e.message(), "could not convert string to float: ' x'");
  }
}

TEST(HostInt, ReadsAndRefusesLikeInt) {
  EXPECT_EQ(ox::int_from_text(" 30 "), 30);
  EXPECT_EQ(ox::int_from_text("-1_0"), -10);
  EXPECT_EQ(ox::int_from_text("+7"), 7);
  EXPECT_EQ(ox::int_from_text("-9223372036854775808"), INT64_MIN);
  // A fraction or an exponent is refused even where the value would be whole, as in "1e3", and a
  // sign must touch its digits.
  for (const char* text : {"", "30.5", "1e3", "x", "- 1"}) {
    try {
      ox::int_from_text(text);
      ADD_FAILURE() << text;
    } catch (const ox::Error& e) {
      EXPECT_EQ(e.kind(), ox::ErrorKind::ValueError);
      EXPECT_EQ(e.message().rfind("invalid literal for int() with base 10: '", 0), 0u);
    }
  }
  // Well-formed digits still fail when the value is past INT64_MAX; the result is not clamped or
  // wrapped.
  EXPECT_THROW(ox::int_from_text("9223372036854775808"), ox::Error);
}

TEST(HostInt, OptionalReading) {
  EXPECT_EQ(ox::read_int(" 12 "), 12);
  EXPECT_EQ(ox::read_int("+1_000"), 1000);
  EXPECT_EQ(ox::read_int("-9223372036854775808"), std::numeric_limits<std::int64_t>::min());
  // The last entry is INT64_MAX + 1, so an empty result means either bad text or a number out of
  // range, and the caller cannot tell which.
  for (const char* bad : {"", "1.5", "1__0", "_1", "1_", "0x10", "- 1", "9223372036854775808"})
    EXPECT_FALSE(ox::read_int(bad)) << bad;
}

TEST(HostFloat, OptionalReading) {
  EXPECT_EQ(ox::read_float(" 4.0\n"), 4.0);
  EXPECT_EQ(ox::read_float("-.5"), -0.5);
  EXPECT_EQ(ox::read_float("1_0.2_5e1"), 102.5);
  EXPECT_EQ(ox::read_float("1E+05"), 1e5);
  // Unlike integers, floats out of range still produce a value: infinity here and zero on the next
  // line.
  EXPECT_EQ(ox::read_float("1e999"), std::numeric_limits<double>::infinity());
  EXPECT_EQ(ox::read_float("1e-999"), 0.0);
  EXPECT_EQ(ox::read_float("-Infinity"), -std::numeric_limits<double>::infinity());
  EXPECT_TRUE(std::isnan(*ox::read_float("nan")));
  // "0x1p3" is a hexadecimal float in C, but Python's float() does not read that form.
  for (const char* bad : {"", "x", "1e", "1._5", "nan(1)", "+-1", "1 2", "0x1p3"}) EXPECT_FALSE(ox::read_float(bad)) << bad;
  try {
    ox::float_from_text("abc");
    FAIL();
  } catch (const ox::Error& e) {
    EXPECT_EQ(e.report(), "ValueError: could not convert string to float: 'abc'");
  }
}

}  // namespace
