/*
 * Decides from the arguments alone whether a filter smooths, how far the Gaussian reaches and
 * which shapes are accepted, raising errors worded as a Python caller would expect them.
 */
#include "filters1d/rules.hpp"

#include <cmath>
#include <limits>
#include <string>

#include "common/error.hpp"
#include "common/hostops.hpp"

namespace filters1d {

// Not the same as sigma > 0: a NaN fails the comparison, so the negation lets it through.
bool gaussian_smooths(double sigma) { return !(sigma <= 0); }

long gaussian_radius(double sigma, double truncate) {
  const double reach = std::trunc(truncate * sigma + 0.5);
  // Must precede the range checks, since a NaN would pass both of them.
  ox::require_int_convertible(reach);
  if (reach < 0) throw ox::Error::value("index can't contain negative values");
  // The limit is written as max + 1, a power of two that a double holds exactly, whereas the
  // maximum of a 64-bit long would be rounded.
  if (reach >= static_cast<double>(std::numeric_limits<long>::max()) + 1.0)
    throw ox::Error(ox::ErrorKind::OverflowError, "Python int too large to convert to C long");
  return static_cast<long>(reach);
}

bool uniform_smooths(std::int64_t size) { return size > 1; }

Extent extent(std::span<const std::ptrdiff_t> shape, bool radius_zero) {
  if (shape.size() != 1 && shape.size() != 2)
    throw ox::Error::value("only one- and two-dimensional input can be smoothed, not " +
                           std::to_string(shape.size()) + "-dimensional");
  Extent e{static_cast<std::size_t>(shape[0]), shape.size() == 1 ? 1 : static_cast<std::size_t>(shape[1])};
  if (e.n == 0 && !(radius_zero && e.m == 0))
    throw ox::Error::value("can't extend empty axis 0 using modes other than 'constant' or 'empty'");
  return e;
}

}  // namespace filters1d
