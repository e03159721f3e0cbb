#pragma once
// The host's conversions of text that the command line and ffmpeg's reports
// go through, and small text rules of the host's str type.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace denoise {

// float(text): blanks around the number, "_" between digits, "inf",
// "infinity" and "nan" in any case; ValueError "could not convert string to
// float: '...'" otherwise.
double host_float(std::string_view text);

// int(text) in base 10: blanks around, a sign, "_" between digits; ValueError
// "invalid literal for int() with base 10: '...'" otherwise. Values beyond 64
// bits raise OverflowError.
std::int64_t host_int(std::string_view text);

// str.lower() for ASCII letters; other characters are kept.
std::string lower(std::string_view text);

// The last `count` characters (code points) of UTF-8 text, as text[-count:].
std::string tail_chars(std::string_view utf8, std::size_t count);

}  // namespace denoise
