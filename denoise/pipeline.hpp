#pragma once
// The per-stream pipeline (extract, suppress noise, finish, render) and the
// cleaning calls that run it on the worker pool.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "denoise/streams.hpp"
#include "denoise/tools.hpp"

namespace denoise {

// Time-outs of the child processes of a stream job, in seconds.
struct Limits {
  double extract = 600.0;
  double suppress = 1800.0;
  double render = 900.0;
  double measure = 900.0;
};

// One entry of the strength list: the strength key (none in a single-strength
// run) and its attenuation in dB.
struct Level {
  std::optional<std::int64_t> st;
  double db;
};

// The cleaned file of each strength key, in the order of the strength list.
using Cleaned = std::vector<std::pair<std::optional<std::int64_t>, std::string>>;
// A stream's result: nothing when the stream gave no usable audio.
using StreamResult = std::optional<Cleaned>;

struct StreamJob {
  std::string path;
  std::int64_t k;    // audio-stream index
  std::int64_t pos;  // position in the selection, used in the file names
  double start;
  double dur;
  std::vector<Level> levels;
  std::string out_dir;
  std::string tag;
  std::string ff;
  std::string df;
};

// The cleaned file's name: "Oxtavel_clean_<tag>_<pos>.wav", or with the
// strength before the position in a level run.
std::string cleaned_name(const std::string& tag, std::optional<std::int64_t> st, std::int64_t pos);

// One stream job in its own work folder, which is removed however it ends.
StreamResult one_stream(const StreamJob& job, const Limits& limits = {});

// One stream result per selected stream, in selection order.
std::vector<StreamResult> run_streams(const Places& places, const std::string& path,
                                      const StreamRequest& streams, double start, double dur,
                                      const std::vector<Level>& levels, const std::string& out_dir,
                                      const std::string& tag, const Limits& limits = {});

// max(0.05, end - start).
double range_length(double start, double end);

// The cleaned files of one strength, in stream order.
std::vector<std::string> clean(const Places& places, const std::string& path, double start, double end,
                               double strength, const std::string& out_dir, const std::string& tag,
                               const StreamRequest& streams, const Limits& limits = {});

// The cleaned files of each distinct strength, in the order of first mention.
std::vector<std::pair<std::int64_t, std::vector<std::string>>> clean_levels(
    const Places& places, const std::string& path, double start, double end,
    const std::vector<std::int64_t>& strengths, const std::string& out_dir, const std::string& tag,
    const StreamRequest& streams, const Limits& limits = {});

}  // namespace denoise
