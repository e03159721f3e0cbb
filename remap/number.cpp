/*
 * Does tick arithmetic with the results Python would give, as long as ints fit in 64 bits. Two
 * ints give an int or raise tick_overflow, tested before the operation because signed overflow is
 * undefined in C++. One float operand turns a sum or difference into floating point.
 */
#include "remap/number.hpp"

#include <charconv>
#include <cmath>
#include <limits>

#include "common/error.hpp"
#include "common/hostops.hpp"
#include "common/numtext.hpp"
#include "common/pytext.hpp"

namespace remap {

namespace {

// 2**63 is exact as a double while the largest int64 is not, so range tests use >= against this
// value.
constexpr double kTwo63 = 9223372036854775808.0;

std::int64_t checked_add(std::int64_t a, std::int64_t b) {
  constexpr auto hi = std::numeric_limits<std::int64_t>::max();
  constexpr auto lo = std::numeric_limits<std::int64_t>::min();
  // hi - b and lo - b cannot overflow for the sign of b tested beside them. With b = 1, a = hi is
  // refused because hi > hi - 1.
  if ((b > 0 && a > hi - b) || (b < 0 && a < lo - b)) throw tick_overflow();
  return a + b;
}

}  // namespace

double Number::to_double() const { return is_int() ? static_cast<double>(as_int()) : as_float(); }

// NaN counts as true, as in Python.
bool Number::truth() const { return is_int() ? as_int() != 0 : as_float() != 0; }

bool equals(std::int64_t a, const Number& b) {
  return b.is_int() ? a == b.as_int() : ox::exact_equal(a, b.as_float());
}

bool at_least(std::int64_t a, const Number& b) {
  if (b.is_int()) return a >= b.as_int();
  double d = b.as_float();
  if (std::isnan(d)) return false;
  // Both range tests must precede the cast below, which is undefined for a double outside int64.
  if (d >= kTwo63) return false;
  if (d < -kTwo63) return true;
  double whole = std::ceil(d);  // a >= d  <=>  a >= ceil(d) for an integer a
  return a >= static_cast<std::int64_t>(whole);
}

Number add(const Number& a, const Number& b) {
  if (a.is_int() && b.is_int()) {
    return checked_add(a.as_int(), b.as_int());
  }
  return a.to_double() + b.to_double();
}

Number subtract(const Number& a, const Number& b) {
  if (a.is_int() && b.is_int()) {
    if (b.as_int() == std::numeric_limits<std::int64_t>::min()) throw tick_overflow();
    return checked_add(a.as_int(), -b.as_int());
  }
  return a.to_double() - b.to_double();
}

std::int64_t multiply(std::int64_t a, std::int64_t b) {
  if (a == 0 || b == 0) return 0;
  constexpr auto hi = std::numeric_limits<std::int64_t>::max();
  constexpr auto lo = std::numeric_limits<std::int64_t>::min();
  // Equal signs are checked against hi, mixed signs against lo. The mixed case divides by the
  // positive operand, since lo / -1 would itself overflow.
  bool fits = (a > 0) == (b > 0) ? (a > 0 ? a <= hi / b : a >= hi / b) : (a > 0 ? b >= lo / a : a >= lo / b);
  if (!fits) throw tick_overflow();
  return a * b;
}

std::string int_text(const Number& x) {
  if (x.is_int()) return std::to_string(x.as_int());
  double d = x.as_float();
  ox::require_int_convertible(d);
  std::string t = ox::fixed(std::trunc(d), 0);
  // -0.4 is cut to -0, which Python's %d prints as 0.
  return t == "-0" ? "0" : t;
}

std::int64_t whole_to_int(double x) {
  ox::require_int_convertible(x);
  if (x >= kTwo63 || x < -kTwo63) throw tick_overflow();
  return static_cast<std::int64_t>(x);
}

double true_divide(std::int64_t a, std::int64_t b) {
  if (b == 0) throw ox::Error(ox::ErrorKind::ZeroDivisionError, "division by zero");
  constexpr std::int64_t exact = std::int64_t{1} << 53;
  // Ints up to 2**53 convert exactly, so this division rounds only once.
  if (a >= -exact && a <= exact && b >= -exact && b <= exact) return static_cast<double>(a) / static_cast<double>(b);
  // Beyond 2**53 a conversion to double would round before the division
  // does; the host rounds the exact quotient once. Long division gives 55
  // significant bits and a sticky bit, rounded to 53 with halves to even.
  const bool negative = (a < 0) != (b < 0);
  // Magnitudes are unsigned because that of the smallest int64, 2**63, has no signed form.
  const std::uint64_t n = a < 0 ? 0 - static_cast<std::uint64_t>(a) : static_cast<std::uint64_t>(a);
  const std::uint64_t d = b < 0 ? 0 - static_cast<std::uint64_t>(b) : static_cast<std::uint64_t>(b);
  std::uint64_t q = n / d, r = n % d;
  int exp = 0;  // value = q * 2**exp (+ r / d * 2**exp)
  while (q < (std::uint64_t{1} << 55) && (q != 0 || r != 0)) {
    // r < d <= 2**63, so 2r - d cannot overflow when taken this way.
    bool bit = r >= d - r;
    r = bit ? r - (d - r) : 2 * r;
    q = 2 * q + (bit ? 1 : 0);
    --exp;
  }
  int extra = 0;
  for (std::uint64_t t = q; t >= (std::uint64_t{1} << 53); t >>= 1) ++extra;
  std::uint64_t kept = q >> extra;
  if (extra > 0) {
    const std::uint64_t rest = q & ((std::uint64_t{1} << extra) - 1), half = std::uint64_t{1} << (extra - 1);
    // At exactly half, a remainder r means the true quotient lies above it, so it rounds up;
    // otherwise an odd kept goes up to even. If kept reaches 2**53, it still converts exactly.
    if (rest > half || (rest == half && (r != 0 || (kept & 1)))) ++kept;
  }
  const double value = std::ldexp(static_cast<double>(kept), exp + extra);
  return negative ? -value : value;
}

ox::Error tick_overflow() { return {ox::ErrorKind::OverflowError, "int too large: a tick must fit in 64 bits"}; }

std::int64_t tick_of(std::string_view digits) {
  auto v = ox::read_int(digits);
  if (!v) throw tick_overflow();
  return *v;
}

}  // namespace remap
