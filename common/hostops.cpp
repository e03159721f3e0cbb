/*
 * Checks that turn the edge cases of division, float conversion, indexing and unpacking into Error
 * values with fixed texts. The first three throw the error themselves; the last two return it, and
 * the caller has to throw it.
 */
#include "common/hostops.hpp"

#include <cmath>
#include <string>

namespace ox {

double float_divide(double a, double b) {
  // Catches -0.0 too, which compares equal to 0.
  if (b == 0) throw Error(ErrorKind::ZeroDivisionError, "float division by zero");
  return a / b;
}

void require_int_convertible(double x) {
  if (std::isnan(x)) throw Error::value("cannot convert float NaN to integer");
  if (std::isinf(x)) throw Error(ErrorKind::OverflowError, "cannot convert float infinity to integer");
}

std::size_t list_index(std::int64_t i, std::size_t size) {
  const auto n = static_cast<std::int64_t>(size);
  // With 5 items -2 becomes 3, while -6 becomes -1 and is refused by the next test.
  if (i < 0) i += n;
  if (i < 0 || i >= n) throw Error::index("list index out of range");
  return static_cast<std::size_t>(i);
}

Error unsupported_operand(std::string_view op, std::string_view left, std::string_view right) {
  return Error::type("unsupported operand type(s) for " + std::string(op) + ": '" + std::string(left) + "' and '" +
                     std::string(right) + "'");
}

Error unpack_mismatch(std::size_t expected, std::size_t got) {
  if (got > expected) return Error::value("too many values to unpack (expected " + std::to_string(expected) + ")");
  return Error::value("not enough values to unpack (expected " + std::to_string(expected) + ", got " +
                      std::to_string(got) + ")");
}

}  // namespace ox
