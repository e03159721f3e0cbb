/*
 * Asks ffprobe for the frame rate of a video and turns the fraction it prints into a double. vfps
 * runs the program and hands its output to rate, which only parses text.
 */
#include "rateheal/framerate.hpp"

#include <vector>

#include "common/files.hpp"
#include "common/hostops.hpp"
#include "common/numtext.hpp"
#include "common/paths.hpp"
#include "common/pytext.hpp"
#include "rateheal/runner.hpp"
#include "rateheal/text.hpp"

namespace rateheal {

double rate(std::string_view s) {
  std::string_view first;
  for (std::string_view line : ox::split_lines(s)) {
    if (!ox::strip_ws(line).empty()) {
      first = line;
      break;
    }
  }
  std::string_view field = ox::strip_ws(first);
  // Without a comma, find gives npos and the whole field stays. "30000/1001," becomes
  // "30000/1001", which divides to about 29.97.
  field = field.substr(0, field.find(','));
  std::size_t slash = field.find('/');
  if (slash == std::string_view::npos) return ox::float_divide(ox::float_from_text(field), 1.0);
  std::string_view denominator = field.substr(slash + 1);
  // A second slash ends the denominator: "25/1/2" is read as 25/1.
  denominator = denominator.substr(0, denominator.find('/'));
  double numerator = ox::float_from_text(field.substr(0, slash));
  return ox::float_divide(numerator, ox::float_from_text(denominator));
}

double vfps(const std::string& ffprobe, const std::string& p) {
  ox::refuse_special_file(p);  // ffprobe would wait on a FIFO
  return rate(run({ffprobe, "-v", "error", "-select_streams", "v:0", "-show_entries", "stream=r_frame_rate", "-of",
                   "csv=p=0", "-i", ox::media_arg(p)}));
}

}  // namespace rateheal
