#pragma once
// Audio streams of a media file, listed by ffprobe and decoded by ffmpeg.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "soundwarp/audio.hpp"

namespace soundwarp {

// Channel count of each audio stream, in file order; empty when ffprobe's
// output is not a list of integers. A program that cannot be started, or a
// path that names a folder, FIFO, device or socket, throws the host's OSError.
std::vector<std::int64_t> streams(const std::string& path, std::string_view here);

// The ffmpeg arguments that decode audio stream `index` of `path` over
// [start, end) seconds to `channels` channels of raw float32 at SR.
std::vector<std::string> decode_args(const std::string& ffmpeg, const std::string& path,
                                     double start, double end, std::size_t index,
                                     std::int64_t channels);

// The streams of `st` decoded over [start, end): a lone stream keeps its
// channels, several are mixed to one column each; all cut to the shortest.
// (0, 1) when any stream gave no complete row. A path that names a folder,
// FIFO, device or socket throws the host's OSError.
Audio decode(const std::string& path, double start, double end,
             const std::vector<std::int64_t>& st, std::string_view here);

// The float32 rows in `raw` (ffmpeg's output for `channels` channels), the
// incomplete last row dropped. Exposed for tests.
std::size_t whole_rows(const std::string& raw, std::int64_t channels);

}  // namespace soundwarp
