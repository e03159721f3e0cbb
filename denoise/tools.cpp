/*
 * Finds the outside programs by testing fixed places on each call, with nothing cached, and
 * computes two values meant for them: the limiter's ceiling and the attenuation limit.
 */
#include "denoise/tools.hpp"

#include <cmath>

#include "common/files.hpp"
#include "common/numtext.hpp"
#include "common/paths.hpp"

namespace denoise {

std::string limit_stage() {
  // Decibels to linear amplitude: (-4.2 - 0.4) / 20 = -0.23, and 10^-0.23 is about 0.58884.
  double ceiling = std::pow(10.0, (PEAK_DB - MARGIN) / 20.0);
  return "alimiter=limit=" + ox::fixed(ceiling, 5) + ":attack=5:release=60:level=0";
}

std::string root_from_env() {
  bool set = false;
  std::string base = ox::env_get("LOCALAPPDATA", &set);
  return ox::path_join(set ? base : ".", "Oxtavel");
}

std::string ffmpeg(const Places& places) {
  std::string candidate = ox::path_join(places.root, "ffmpeg", "ffmpeg.exe");
  return ox::exists(candidate) ? candidate : "ffmpeg";
}

// The result is not checked for existence; a plain "ffmpeg" has no folder part and takes the first
// branch.
std::string ffprobe_beside(const std::string& ff) {
  std::string folder = ox::path_dirname(ff);
  if (folder.empty()) return ox::program_name("ffprobe");
  return ox::path_join(folder, "ffprobe.exe");
}

std::optional<std::string> deep_filter(const Places& places) {
  for (std::string candidate : {ox::path_join(places.here, "deep-filter.exe"),
                                ox::path_join(places.root, "bin", "deep-filter.exe")})
    if (ox::exists(candidate)) return candidate;
  return std::nullopt;
}

double atten_db(double strength) {
  // min(100.0, x) keeps 100.0 for NaN, as the host's min() does.
  double clamped = strength < 100.0 ? strength : 100.0;
  clamped = clamped > 0.0 ? clamped : 0.0;
  double s = clamped / 100.0;
  // The top step leaves the linear scale: below it the result is at most 36.0, from 99.9 on it is
  // 100.0.
  if (s >= 0.999) return 100.0;
  return ox::round_half_even(36.0 * s, 1);
}

}  // namespace denoise
