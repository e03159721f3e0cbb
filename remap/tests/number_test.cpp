/*
 * Checks the number helpers where int64 and double disagree: printing as an integer, mixed
 * comparison, arithmetic and true division. Inputs sit at 2^53, where doubles start to skip
 * integers, and at the int64 limits. Expected doubles are compared for exact equality, so one
 * wrong rounding fails a case.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "common/error.hpp"
#include "remap/number.hpp"

namespace remap {
namespace {

TEST(Number, IntTextAsThePercentD) {
  EXPECT_EQ(int_text(Number(std::int64_t{-5})), "-5");
  // Fractions are cut toward zero, and -0.5 gives "0" without a sign.
  EXPECT_EQ(int_text(Number(2.9)), "2");
  EXPECT_EQ(int_text(Number(-0.5)), "0");
  EXPECT_EQ(int_text(Number(1e20)), "100000000000000000000");
  EXPECT_THROW(int_text(Number(std::nan(""))), ox::Error);
}

TEST(Number, MixedComparisonsAreExact) {
  // 2^53 + 1 has no double: the cast rounds it to 2^53, so comparing both sides as doubles would
  // wrongly call them equal.
  const std::int64_t big = (std::int64_t{1} << 53) + 1;
  EXPECT_FALSE(equals(big, Number(static_cast<double>(big))));
  EXPECT_TRUE(equals(big - 1, Number(static_cast<double>(big - 1))));
  EXPECT_TRUE(at_least(5, Number(4.5)));
  EXPECT_FALSE(at_least(4, Number(4.5)));
  EXPECT_TRUE(at_least(big, Number(static_cast<double>(big - 1))));
  EXPECT_FALSE(at_least(big - 1, Number(9007199254740994.0)));
  EXPECT_FALSE(at_least(0, Number(std::nan(""))));
  EXPECT_TRUE(at_least(std::numeric_limits<std::int64_t>::min(), Number(-1e30)));
  // The int64 maximum is 2^63 - 1 but becomes 2^63 as a double, so a comparison in doubles would
  // answer true.
  EXPECT_FALSE(at_least(std::numeric_limits<std::int64_t>::max(), Number(9223372036854775808.0)));
}

TEST(Number, ArithmeticKeepsIntsAndRefusesOverflow) {
  EXPECT_TRUE(add(Number(std::int64_t{2}), Number(std::int64_t{3})).is_int());
  EXPECT_EQ(add(Number(std::int64_t{2}), Number(0.5)).as_float(), 2.5);
  EXPECT_THROW(add(Number(std::numeric_limits<std::int64_t>::max()), Number(std::int64_t{1})), ox::Error);
  // The result would be 2^63, one more than int64 holds.
  EXPECT_THROW(subtract(Number(std::int64_t{0}), Number(std::numeric_limits<std::int64_t>::min())), ox::Error);
  EXPECT_THROW(multiply(std::int64_t{1} << 40, std::int64_t{1} << 30), ox::Error);
  EXPECT_EQ(multiply(-7, 6), -42);
}

TEST(Number, TrueDivisionRoundsTheExactQuotientOnce) {
  EXPECT_EQ(true_divide(762048000000, TICKS), 3.0);
  // int/int of the host, checked there: values beyond 2**53.
  EXPECT_EQ(true_divide(9007199254740993, 1), 9007199254740992.0);
  // 2^53 + 3 lies halfway between two doubles, and the tie goes to the even one, 2^53 + 4.
  EXPECT_EQ(true_divide(9007199254740995, 1), 9007199254740996.0);
  EXPECT_EQ(true_divide(std::numeric_limits<std::int64_t>::max(), TICKS), 36310201.07731315);
  EXPECT_EQ(true_divide(-27021597764222977, 3), -9007199254740992.0);
  EXPECT_EQ(true_divide(18014398509481985, 2), 9007199254740992.0);
  EXPECT_EQ(true_divide(std::numeric_limits<std::int64_t>::min(), -1), 9223372036854775808.0);
  EXPECT_EQ(true_divide(12345678901234567, TICKS), 48601.97350259262);
  EXPECT_EQ(true_divide(-98765432109876543, 7), -1.4109347444268078e+16);
  // The quotient is exact. Rounding the dividend to a double first would lose 1 and give
  // 3002399751580330.5.
  EXPECT_EQ(true_divide(9007199254740993, 3), 3002399751580331.0);
  EXPECT_EQ(true_divide(4611686018427387905, 4611686018427387903), 1.0);
  EXPECT_THROW(true_divide(1, 0), ox::Error);
}

}  // namespace
}  // namespace remap
