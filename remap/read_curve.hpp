#pragma once
// Reading a clip's time-remapping keyframes back as a short normalised curve.
#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/error.hpp"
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

struct CurveQuery {
  std::string src;
  // The item's Start and End made ints; beyond 64 bits nullopt, which
  // matches no item.
  std::optional<std::int64_t> start, end;
  std::optional<std::string> seq;
  double max_kf = 8;
  // Why start or end could not be made ints, or why max_kf is no number:
  // raised where the reading first uses them.
  std::optional<ox::Error> ticks_fault, max_kf_fault;
};

CurveReading read_curve(const CurveQuery& q);

// The keyframe rows of a keyframe text: (ticks, source seconds, type).
struct KeyframeRow {
  std::int64_t time;
  double source;
  std::int64_t type;
};
std::vector<KeyframeRow> parse_rows(std::string_view text);

}  // namespace remap
