/*
 * Pins helpers that reproduce Python's rules for division, float-to-int conversion, list indexing
 * and its messages for bad operands and unpacking. error_of turns a throw into a value, so a test
 * can compare the complete report, class name included.
 */
#include "common/hostops.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace {

ox::Error error_of(auto call) {
  try {
    call();
  } catch (const ox::Error& e) {
    return e;
  }
  ADD_FAILURE() << "no error";
  // The failure is already recorded at this point; the empty error only gives the caller something
  // to compare.
  return ox::Error::runtime("");
}

TEST(FloatDivide, ZeroOfEitherSignIsTheHostsError) {
  // Whole-number arguments still divide as doubles, giving about 29.97 and not 29.
  EXPECT_EQ(ox::float_divide(30000, 1001), 30000.0 / 1001.0);
  for (double zero : {0.0, -0.0})
    EXPECT_EQ(error_of([zero] { ox::float_divide(1.0, zero); }).report(), "ZeroDivisionError: float division by zero");
}

TEST(IntOfFloat, OnlyNanAndInfinitiesFail) {
  // This passes by not throwing. The value is far outside 64 bits, but Python integers have no
  // such bound, so size alone is no error.
  ox::require_int_convertible(-1e300);
  EXPECT_EQ(error_of([] { ox::require_int_convertible(std::nan("")); }).report(),
            "ValueError: cannot convert float NaN to integer");
  EXPECT_EQ(error_of([] { ox::require_int_convertible(-INFINITY); }).report(),
            "OverflowError: cannot convert float infinity to integer");
}

TEST(ListIndex, NegativeCountsFromTheEnd) {
  EXPECT_EQ(ox::list_index(0, 3), 0u);
  EXPECT_EQ(ox::list_index(2, 3), 2u);
  EXPECT_EQ(ox::list_index(-1, 3), 2u);
  EXPECT_EQ(ox::list_index(-3, 3), 0u);
  // With length 3 the valid range is -3 to 2, so 3 and -4 lie one past each end. Index 0 is paired
  // with length 0, where no index is valid.
  for (std::int64_t i : {3, -4, 0})
    EXPECT_EQ(error_of([i] { ox::list_index(i, i == 0 ? 0 : 3); }).report(), "IndexError: list index out of range");
}

TEST(HostErrors, TextsAsTheHostWritesThem) {
  EXPECT_EQ(ox::unsupported_operand("+", "int", "str").report(),
            "TypeError: unsupported operand type(s) for +: 'int' and 'str'");
  // Too few values reports both counts, while too many reports only the expected one.
  EXPECT_EQ(ox::unpack_mismatch(2, 1).report(), "ValueError: not enough values to unpack (expected 2, got 1)");
  EXPECT_EQ(ox::unpack_mismatch(2, 0).report(), "ValueError: not enough values to unpack (expected 2, got 0)");
  EXPECT_EQ(ox::unpack_mismatch(2, 3).report(), "ValueError: too many values to unpack (expected 2)");
}

}  // namespace
