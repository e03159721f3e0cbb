/*
 * Counts a media file's audio streams with ffprobe and fits requested stream indexes to that
 * count. An empty probe result means the probe failed, which select_streams treats like a count of
 * zero.
 */
#include "denoise/streams.hpp"

#include <algorithm>

#include "common/error.hpp"
#include "common/files.hpp"
#include "common/paths.hpp"
#include "common/process.hpp"
#include "common/pytext.hpp"

namespace denoise {

// Gives at least index 0: both 0 and 1 yield {0}, and 3 yields {0, 1, 2}.
std::vector<std::int64_t> first_streams(std::int64_t n) {
  std::vector<std::int64_t> out;
  for (std::int64_t i = 0; i < std::max<std::int64_t>(1, n); ++i) out.push_back(i);
  return out;
}

std::optional<std::size_t> probe_streams(const Places& places, const std::string& path) {
  try {
    ox::refuse_special_file(path);  // ffprobe would wait on a FIFO
    std::string ffprobe = ffprobe_beside(ffmpeg(places));
    ox::RunResult r = ox::run({ffprobe, "-v", "error", "-select_streams", "a", "-show_entries",
                               "stream=index", "-of", "csv=p=0", "-i", ox::media_arg(path)},
                                 {ox::Output::Capture, ox::Output::Inherit, 60.0});
    // ffprobe prints one index per stream, so the words are the count.
    return ox::split_ws(r.out).size();
  } catch (const ox::Error& e) {
    // An interrupt must end the call, not pass for a failed probe.
    if (e.kind() == ox::ErrorKind::KeyboardInterrupt) throw;
    return std::nullopt;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

std::size_t count_streams(const Places& places, const std::string& path) {
  return probe_streams(places, path).value_or(0);
}

std::vector<std::int64_t> select_streams(const Places& places, const std::string& path,
                                         std::vector<std::int64_t> want) {
  std::optional<std::size_t> n = probe_streams(places, path);
  if (!n || *n == 0) return want;
  auto last = static_cast<std::int64_t>(*n) - 1;
  // With two streams, {0, 5} becomes {0, 1}; duplicates can arise and are kept.
  for (std::int64_t& i : want) i = std::min(i, last);
  return want;
}

}  // namespace denoise
