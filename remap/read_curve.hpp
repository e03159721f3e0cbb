#pragma once
// Reading a clip's time-remapping keyframes back as a short normalised curve.
#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "remap/number.hpp"

namespace remap {

struct CurveReading {
  bool has = false;  // false: the clip has no usable curve, and nothing else is set
  double len = 0;      // seconds from the first to the last keyframe
  double src_len = 0;  // seconds of source the y values are fractions of
  std::vector<std::pair<double, double>> pts;  // [x, y], both fractions, rounded to 6 places
  std::size_t rows = 0;  // keyframe rows used
  double err = 0;        // largest distance of the kept points' curve from the samples
};

// start and end are the item's Start and End, already made ints; a value
// beyond 64 bits is nullopt and matches no item.
CurveReading read_curve(const std::string& src, std::optional<std::int64_t> start,
                        std::optional<std::int64_t> end, const std::optional<std::string>& seq,
                        double max_kf);

// The keyframe rows of a keyframe text: (ticks, source seconds, type).
struct KeyframeRow {
  std::int64_t time;
  double source;
  std::int64_t type;
};
std::vector<KeyframeRow> parse_rows(std::string_view text);

}  // namespace remap
