#pragma once
// The line of a tool's output that an error reports.
#include <optional>
#include <string>
#include <string_view>

namespace rateheal {

// The last line of the stripped text cut to its first `limit` characters;
// nullopt when the stripped text is empty.
std::optional<std::string> last_line(std::string_view s, std::size_t limit = 200);

}  // namespace rateheal
