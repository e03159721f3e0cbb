#pragma once
// Writing a speed curve into a copy of a saved project: the clip gets new
// time-remapping keyframes, its item and the later items of its sequence
// move with its new end, and the copy is written only when it is sound.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/error.hpp"
#include "remap/keyframes.hpp"
#include "remap/number.hpp"

namespace remap {

// A speed curve as the caller gave it: the points that could be read, the
// number of points given, and why the point after the last read one could
// not be (raised where the curve check reaches it). A curve without a length
// is not `sized`, and `fault` says why.
struct Curve {
  std::vector<Point> points;
  std::size_t size = 0;
  std::optional<ox::Error> fault;
  bool sized = true;
};

struct ApplyRequest {
  std::string src, dst;
  Number start, end;  // the clip item's Start and End in ticks
  Curve pts;
  Number frame_ticks;
  // The sequence's ObjectUID; nullopt searches every sequence.
  std::optional<std::string> seq;
  double src_len = 0;  // used when above 0, else read from the project
  std::optional<std::string> name;  // the sequence's new name
  // Why the name given cannot be put in: raised where the rename would.
  std::optional<ox::Error> name_fault;
  // Why the frame duration given is no number: raised where it is first used.
  std::optional<ox::Error> frame_ticks_fault;
  unsigned threads = 0;  // threads that compress the copy; 0: ox::usable_cpus()
};

struct ApplyResult {
  std::int64_t ticks = 0;  // the clip's new duration
  double seconds = 0;
  Number delta;            // the change of the clip's length in ticks
  double src_len = 0;
  std::size_t rows = 0;    // points in the curve
};

ApplyResult apply(const ApplyRequest& request);

}  // namespace remap
