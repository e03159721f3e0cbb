#pragma once
// Host text rules that the cores ask the binding for.
#include <string>
#include <string_view>

namespace ox::bind {

// str.lower() of UTF-8 text, by the host's own Unicode rules; bytes that are
// not UTF-8 stay as they are. Takes the interpreter lock itself, so a core
// may call it with the lock let go.
std::string host_lower(std::string_view text);

}  // namespace ox::bind
