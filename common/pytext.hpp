#pragma once
// Host text conventions shared by the cores.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace ox {

// repr() of a host str holding the UTF-8 text s.
std::string str_repr(std::string_view s);

// Checks that s is UTF-8 as the host's strict decoder accepts it; throws the
// host's UnicodeDecodeError otherwise.
void require_utf8(std::string_view s);

// The host's "utf-8" decoding with errors="ignore": undecodable bytes dropped.
std::string utf8_ignore(std::string_view s);

// bytes.decode("utf-8", "replace"): each maximal bad subpart becomes U+FFFD.
std::string utf8_replace(std::string_view s);

// str.split() with no arguments: pieces between runs of ASCII white space
// (all that tool output holds).
std::vector<std::string> split_ws(std::string_view s);

// str.split(sep) for a one-character `sep`: empty pieces kept.
std::vector<std::string> split_on(std::string_view s, char sep);

// str.strip() with no arguments: the host's white space, Unicode's included.
std::string_view strip_ws(std::string_view s);

// str.splitlines(): the line breaks of the host's str, "\r\n" counting once.
std::vector<std::string_view> split_lines(std::string_view s);

// text[:count] and text[-count:] of UTF-8 text: characters, not bytes.
std::string_view first_chars(std::string_view utf8, std::size_t count);
std::string_view last_chars(std::string_view utf8, std::size_t count);

// str.lower() for ASCII letters; other characters are kept.
std::string ascii_lower(std::string_view s);

}  // namespace ox
