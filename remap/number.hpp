#pragma once
// Tick values as the host holds them: an int (64 bits here) or a float, with
// the host's arithmetic and exact mixed comparisons, and the host's int() and
// float() readings of number text.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "common/error.hpp"

namespace remap {

inline constexpr std::int64_t TICKS = 254016000000;

class Number {
 public:
  Number(std::int64_t i = 0) : v_(i) {}
  Number(double d) : v_(d) {}

  bool is_int() const { return std::holds_alternative<std::int64_t>(v_); }
  std::int64_t as_int() const { return std::get<std::int64_t>(v_); }
  double as_float() const { return std::get<double>(v_); }
  // float(x)
  double to_double() const;
  // bool(x)
  bool truth() const;

 private:
  std::variant<std::int64_t, double> v_;
};

// a == b, a >= b exactly, as the host compares an int with a number.
bool equals(std::int64_t a, const Number& b);
bool at_least(std::int64_t a, const Number& b);

// a + b and a - b; an int result that leaves 64 bits raises OverflowError.
Number add(const Number& a, const Number& b);
Number subtract(const Number& a, const Number& b);

// a * b of two ints, OverflowError beyond 64 bits.
std::int64_t multiply(std::int64_t a, std::int64_t b);

// "%d" % x: floats cut toward zero (ValueError for NaN, OverflowError for
// an infinity).
std::string int_text(const Number& x);

// int(x) of a finite float already rounded to a whole number; OverflowError
// beyond 64 bits, ValueError for NaN.
std::int64_t whole_to_int(double x);

// a / b with the host's true division of two ints: ZeroDivisionError for b == 0.
double true_divide(std::int64_t a, std::int64_t b);

// The OverflowError of a tick that leaves 64 bits.
ox::Error tick_overflow();
// int(text) of a tick written as -?\d+; OverflowError beyond 64 bits.
std::int64_t tick_of(std::string_view digits);

}  // namespace remap
