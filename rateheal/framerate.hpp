#pragma once
// Frame rates as ffprobe reports them.
#include <string>
#include <string_view>

namespace rateheal {

// Frames per second from ffprobe's r_frame_rate text ("30000/1001", "25/1",
// "24"): the first line that is not blank, up to its first ",".
double rate(std::string_view s);

// The frame rate of the first video stream of `p`.
double vfps(const std::string& ffprobe, const std::string& p);

}  // namespace rateheal
