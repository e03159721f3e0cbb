#pragma once
// A speed curve turned into the editor's time-remapping keyframes: per-frame
// speeds, smoothed, simplified, cut into holds and ramps, and written as the
// Speed parameter's keyframe text.
#include <cstdint>
#include <string>
#include <vector>

#include "remap/number.hpp"

namespace remap {

// One point of a speed curve: output time t in seconds, source position s
// as a fraction of the source length.
struct Point {
  double t = 0;
  double s = 0;
};

// "%.24f" % x
std::string fmt(double x);

// Ramer-Douglas-Peucker: the indexes of v kept at tolerance tol, ascending,
// always with 0 and v.size() - 1.
std::vector<std::int64_t> rdp(const std::vector<double>& v, double tol);

struct NativeRows {
  std::string text;        // the keyframe text
  std::int64_t ticks = 0;  // the new clip duration
};

// The keyframes of curve `pts` (at least two points) over a source of
// `src_len` seconds, with output frames of `frame_ticks` ticks.
NativeRows native_rows(const std::vector<Point>& pts, double src_len, const Number& frame_ticks);

}  // namespace remap
