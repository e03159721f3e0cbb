/*
 * Builds the ffmpeg filter chain that brings a range to the LUFS target. finish_filter binds
 * measure to one source file and passes it to finish_chain, which sees it only as a function from
 * a chain to a loudness. Each measurement runs ffmpeg and reads the loudness out of the JSON block
 * in its error output. The readings set a volume stage between the compressor and the limiter.
 */
#include "denoise/finish.hpp"

#include <cmath>
#include <variant>
#include <vector>

#include "common/error.hpp"
#include "common/json.hpp"
#include "common/numtext.hpp"
#include "common/paths.hpp"
#include "common/process.hpp"
#include "common/pytext.hpp"
#include "denoise/tools.hpp"

namespace denoise {

namespace {

// The first "{...}" without inner braces that holds "input_i" in quotes.
std::optional<std::string_view> report_block(std::string_view text) {
  std::size_t open = text.find('{');
  while (open != std::string_view::npos) {
    std::size_t next = text.find_first_of("{}", open + 1);
    if (next == std::string_view::npos) return std::nullopt;
    if (text[next] == '}') {
      std::string_view block = text.substr(open, next - open + 1);
      if (block.find("\"input_i\"") != std::string_view::npos) return block;
      open = text.find('{', next + 1);
    } else {
      // A second "{" before any "}" restarts the search there, so in "{a {b}" only "{b}" is a
      // candidate.
      open = next;
    }
  }
  return std::nullopt;
}

// float() of a JSON value.
double to_float(const ox::Json& v) {
  if (v.is_bool()) return v.as_bool() ? 1.0 : 0.0;
  if (v.is_float()) return v.as_float();
  if (v.is_int()) {
    if (const auto* i = std::get_if<std::int64_t>(&v.value())) return static_cast<double>(*i);
    // An integer too large for 64 bits is held as digits, so it is converted from its text.
    return ox::float_from_text(std::get<ox::BigInt>(v.value()).digits);
  }
  if (v.is_string()) return ox::float_from_text(v.as_string());
  const char* type = v.is_null() ? "NoneType" : v.is_array() ? "list" : "dict";
  throw ox::Error::type(std::string("float() argument must be a string or a real number, not '") + type + "'");
}

}  // namespace

std::optional<double> read_loudness(std::string_view report) {
  std::string text = ox::utf8_ignore(report);
  std::optional<std::string_view> block = report_block(text);
  if (!block) return std::nullopt;
  ox::Json doc;
  try {
    // Only a parse failure is turned into no reading; the lookup and conversion below stay outside
    // the try, so their errors reach the caller.
    doc = ox::json_parse(*block);
  } catch (const ox::Error&) {
    return std::nullopt;
  }
  const ox::Json* value = doc.find("input_i");
  if (!value) throw ox::Error::key("input_i");
  double v = to_float(*value);
  // Infinity and NaN fail this comparison too, so a reading of "-inf" counts as no reading.
  if (std::fabs(v) < 200.0) return v;
  return std::nullopt;
}

std::optional<double> measure(const std::string& ff, const std::string& src, const std::string& af,
                              double timeout) {
  // The loudnorm stage is here for its report; the filtered audio goes to the null output and is
  // discarded.
  std::string chain = af + ",loudnorm=I=" + ox::fixed(LUFS, 1) + ":TP=-1:LRA=50:print_format=json";
  ox::RunResult r = ox::run({ff, "-hide_banner", "-nostats", "-i", ox::media_arg(src), "-af", chain, "-f", "null", "-"},
                               {ox::Output::Capture, ox::Output::Capture, timeout});
  return read_loudness(r.err);
}

std::string pad_stage(double dur) { return "apad=whole_dur=" + ox::fixed(dur, 3); }

std::string finish_chain(double dur, const Measure& measure) {
  std::vector<std::string> stages{COMP};
  std::string limit = limit_stage();
  try {
    std::optional<double> v = measure(COMP);
    if (v) {
      // The first guess is the plain difference, which the limiter can make fall short. If COMP
      // alone reads 6 below the target, g starts at 6; if the limited result still reads 1 below,
      // g becomes 7.
      double g = LUFS - *v;
      for (int refinement = 0; refinement < 3; ++refinement) {
        std::optional<double> w =
            measure(std::string(COMP) + ",volume=" + ox::fixed(g, 3) + "dB," + limit);
        // A missing reading keeps the gain found so far. After the third correction the loop ends
        // without measuring again.
        if (!w || std::fabs(LUFS - *w) < 0.25) break;
        g += LUFS - *w;
      }
      // Reached only when no measurement threw, so a failure during refinement drops the gain
      // stage altogether.
      stages.push_back("volume=" + ox::fixed(g, 3) + "dB");
    }
  } catch (const ox::Error& e) {
    // An interrupt must pass through, or the run would carry on with an unadjusted chain.
    if (e.kind() == ox::ErrorKind::KeyboardInterrupt) throw;
    // A failed measurement leaves the chain without a gain stage.
  } catch (const std::exception&) {
    // Any other failure likewise.
  }
  // The trim cuts the first 5 ms and restarts the timestamps at zero. Padding comes after it, so
  // the silence also makes up for the cut.
  stages.push_back(limit + ",atrim=start=0.005,asetpts=PTS-STARTPTS");
  stages.push_back(pad_stage(dur));
  std::string chain;
  for (const std::string& s : stages) chain += (chain.empty() ? "" : ",") + s;
  return chain;
}

std::string finish_filter(const std::string& ff, const std::string& src, double dur, double measure_timeout) {
  return finish_chain(dur, [&](const std::string& af) { return measure(ff, src, af, measure_timeout); });
}

}  // namespace denoise
