#pragma once
// Host text rules that the repair needs on tool output and arguments.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rateheal {

// str.strip() of UTF-8 text: the host's white space, Unicode's included.
std::string_view strip(std::string_view s);

// str.splitlines(): the line breaks of the host's str, "\r\n" counting once.
std::vector<std::string_view> split_lines(std::string_view s);

// The last line of the stripped text cut to its first `limit` characters;
// nullopt when the stripped text is empty.
std::optional<std::string> last_line(std::string_view s, std::size_t limit = 200);

// bytes.decode("utf-8", "replace"): each maximal bad subpart becomes U+FFFD.
std::string utf8_replace(std::string_view s);

// A child's output as text mode reads it: decoded in the ANSI code page on
// Windows and as UTF-8 elsewhere (the host's decoding error on bad bytes),
// with "\r\n" and "\r" turned into "\n".
std::string child_text(std::string_view bytes);

// float(s) of a host str; ValueError "could not convert string to float: ..."
double parse_float(std::string_view s);

// a / b of host floats; ZeroDivisionError when b is zero.
double divide(double a, double b);

}  // namespace rateheal
