#pragma once
// The module's constants, the lookup of its outside programs and the
// strength scale.
#include <optional>
#include <string>

namespace denoise {

inline constexpr unsigned long NO_WINDOW = 134217728;
inline constexpr const char* COMP =
    "acompressor=threshold=0.06310:ratio=3:attack=15:release=250:makeup=1.58489:knee=3";
inline constexpr double LUFS = -16.0;
inline constexpr double PEAK_DB = -4.2;
inline constexpr double MARGIN = 0.4;
// The limiter stage, its ceiling MARGIN dB under PEAK_DB.
std::string limit_stage();

// Where the programs are looked for: HERE, the folder of the module's own
// file, and ROOT, the product data folder.
struct Places {
  std::string here;
  std::string root;
};

// LOCALAPPDATA (or ".") joined with "Oxtavel".
std::string root_from_env();

// ROOT/ffmpeg/ffmpeg.exe when it exists, else the bare name "ffmpeg".
std::string ffmpeg(const Places& places);
// "ffprobe.exe" beside the given ffmpeg; the platform's bare name when ffmpeg
// is a bare name itself.
std::string ffprobe_beside(const std::string& ff);
// HERE/deep-filter.exe, else ROOT/bin/deep-filter.exe, else nothing.
std::optional<std::string> deep_filter(const Places& places);

// deep-filter's attenuation limit in dB for a strength on the 0 to 100 scale.
double atten_db(double strength);

}  // namespace denoise
