/*
 * Picks the ffmpeg to run by testing candidate paths in order, and derives the matching ffprobe
 * path by text replacement alone.
 */
#include "soundwarp/tools.hpp"

#include "common/files.hpp"
#include "common/paths.hpp"

namespace soundwarp {

namespace {

constexpr std::string_view kFfmpegExe = "ffmpeg.exe";
constexpr std::string_view kFfprobeExe = "ffprobe.exe";

}  // namespace

std::string ffmpeg_program(std::string_view here) {
  const std::string candidates[] = {
      ox::path_join(ox::env_get("LOCALAPPDATA"), "Oxtavel", "ffmpeg", kFfmpegExe),
      ox::path_join(here, kFfmpegExe),
  };
  for (const std::string& c : candidates)
    if (ox::exists(c)) return c;
  return "ffmpeg";
}

std::string ffprobe_for(const std::string& ffmpeg) {
  if (!ffmpeg.ends_with(kFfmpegExe)) return "ffprobe";
  std::string probe;
  std::size_t from = 0;
  // For "/x/ffmpeg.exe.d/ffmpeg.exe" matches fall at 3 and 16. Resuming past each match copies the
  // ".d/" between them unchanged.
  for (std::size_t at; (at = ffmpeg.find(kFfmpegExe, from)) != std::string::npos;
       from = at + kFfmpegExe.size())
    probe.append(ffmpeg, from, at - from).append(kFfprobeExe);
  return probe.append(ffmpeg, from);
}

}  // namespace soundwarp
