#pragma once
// What the two filters do with their arguments before any smoothing: when
// they smooth at all, the Gaussian's radius and which arrays they take.
#include <cstddef>
#include <cstdint>
#include <span>

namespace filters1d {

// gaussian_filter1d smooths unless sigma <= 0 (it then returns a copy of any
// input); a NaN sigma goes on and fails in the radius.
bool gaussian_smooths(double sigma);

// The kernel radius: int(truncate × sigma + 0.5). The host's int() errors
// for NaN and infinity, OverflowError beyond a long, and the edge
// extension's ValueError for a negative radius.
long gaussian_radius(double sigma, double truncate);

// uniform_filter1d smooths unless size <= 1.
bool uniform_smooths(std::int64_t size);

// The samples along the first axis and the columns of each.
struct Extent {
  std::size_t n = 0;
  std::size_t m = 0;
};

// The extent of an array of `shape` that is smoothed along its first axis,
// one column for one dimension. ValueError for other than one or two
// dimensions, and for an empty first axis, unless `radius_zero` and the
// array has no columns either.
Extent extent(std::span<const std::ptrdiff_t> shape, bool radius_zero);

}  // namespace filters1d
