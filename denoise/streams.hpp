#pragma once
// Counting and selecting the audio streams of a media file.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "denoise/tools.hpp"

namespace denoise {

// The requested stream indexes, produced when the selection needs them (the
// host converts the caller's request only then).
using StreamRequest = std::function<std::vector<std::int64_t>()>;

// The first max(1, n) streams: 0, 1, ..., max(1, n) - 1.
std::vector<std::int64_t> first_streams(std::int64_t n);

// The number of audio streams ffprobe reports for `path`; nothing when the
// probe fails in any way.
std::optional<std::size_t> probe_streams(const Places& places, const std::string& path);

// probe_streams, with 0 for a failed probe.
std::size_t count_streams(const Places& places, const std::string& path);

// Every wanted index lowered to the last stream; the request unchanged when
// the file has no audio stream or cannot be probed.
std::vector<std::int64_t> select_streams(const Places& places, const std::string& path,
                                         std::vector<std::int64_t> want);

}  // namespace denoise
