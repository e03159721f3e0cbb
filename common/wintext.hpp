#pragma once
// UTF-8 and the UTF-16 text of Windows' wide-character functions.
#ifdef _WIN32
#include <optional>
#include <string>
#include <string_view>

#include "common/error.hpp"

namespace ox {

std::wstring utf8_to_wide(std::string_view s);
std::string wide_to_utf8(std::wstring_view s);

// The errno value the host gives an OSError for a Windows error code.
int errno_of_win32(unsigned long code);

// The host's OSError for the calling thread's last Windows error.
Error last_error(std::optional<std::string> filename = std::nullopt);

}  // namespace ox
#endif
