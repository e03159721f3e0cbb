#pragma once
// The Windows services the modules call. On Windows they are the system's
// own (platform/win32); elsewhere stand-ins take their place
// (platform/standin). user32.hpp and kernel32.hpp hold the window, menu,
// message, input, process and pause calls.
#include "platform/api.hpp"

namespace ox::platform {

// Whether the process runs with administrator rights (shell32's
// IsUserAnAdmin); elsewhere, whether the effective user is root. A failure to
// ask gives false.
OX_PLATFORM_API bool is_admin();

}  // namespace ox::platform
