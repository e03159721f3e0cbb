#pragma once
// A clip's audio re-timed along a speed curve into a WAV file.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "soundwarp/stretch.hpp"

namespace soundwarp {

struct RenderResult {
  bool ok = false;           // false: no sound ("no-sound")
  std::size_t channels = 0;  // of the WAV written
  double seconds = 0.0;      // its duration
};

struct RenderRequest {
  std::string media;
  double in_s = 0, out_s = 0;
  // The speed curve, read only once there is sound to re-time, so that a
  // malformed curve does not hide a missing sound.
  std::function<Curve()> curve;
  std::string dst;
  std::int64_t use = 0;  // streams to use: 0 all, n the first n, -n all but the last n
};

// Probes and decodes the range's audio streams, re-times them and writes the
// WAV. No audio stream, or less than SR / 20 decoded rows, is no sound and
// leaves `dst` untouched; every other failure throws. `here` is the module's
// folder, for the tool lookup.
RenderResult render(const RenderRequest& request, std::string_view here);

}  // namespace soundwarp
