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

// Python's str.split() with no arguments: pieces between runs of white space.
std::vector<std::string> split_ws(std::string_view s);

// str.strip() with no arguments.
std::string_view strip_ws(std::string_view s);

}  // namespace ox
