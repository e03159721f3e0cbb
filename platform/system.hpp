#pragma once
// The system's folder and the code page of its consoles.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/api.hpp"

namespace ox::platform {

inline constexpr std::uint32_t cp_utf8 = 65001;

// The system folder (System32), UTF-8; "" on failure.
OX_PLATFORM_API std::string GetSystemDirectoryW();
// The OEM code page: the one a console program's redirected output is in.
OX_PLATFORM_API std::uint32_t GetOEMCP();
// `bytes` of code page `code_page` as UTF-8 text; what does not decode
// becomes U+FFFD.
OX_PLATFORM_API std::string MultiByteToWideChar(std::uint32_t code_page, std::string_view bytes);

}  // namespace ox::platform
