#pragma once
// The loudness finishing chain: compressor, measured gain, limiter with a
// short head trim, and silence up to the range length.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace denoise {

// The integrated loudness in ffmpeg's loudnorm report (its standard error):
// nothing when no report block is found, it is not JSON, or the value is not
// plausible (magnitude 200 or more, not finite). A block whose "input_i" is
// missing or not a number raises the host's KeyError or conversion error.
std::optional<double> read_loudness(std::string_view report);

// The loudness of `src` after the filter chain `af`, from one measuring pass
// of ffmpeg `ff`, bounded by `timeout` seconds.
std::optional<double> measure(const std::string& ff, const std::string& src, const std::string& af,
                              double timeout = 900.0);

// Measures the loudness after a filter chain; may raise.
using Measure = std::function<std::optional<double>(const std::string& af)>;

// The chain for a range of `dur` seconds, its gain found with `measure`.
std::string finish_chain(double dur, const Measure& measure);

// finish_chain measured on `src` with ffmpeg `ff`.
std::string finish_filter(const std::string& ff, const std::string& src, double dur,
                          double measure_timeout = 900.0);

// The stage that pads the audio with silence to `dur` seconds.
std::string pad_stage(double dur);

}  // namespace denoise
