#pragma once
// Host text rules that the repair needs on tool output and arguments.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rateheal {

// The last line of the stripped text cut to its first `limit` characters;
// nullopt when the stripped text is empty.
std::optional<std::string> last_line(std::string_view s, std::size_t limit = 200);

// A child's output as text mode reads it: decoded in the ANSI code page on
// Windows and as UTF-8 elsewhere (the host's decoding error on bad bytes),
// with "\r\n" and "\r" turned into "\n".
std::string child_text(std::string_view bytes);

}  // namespace rateheal
