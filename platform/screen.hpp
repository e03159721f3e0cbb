#pragma once
// What lies at a point of the screen and the scale its windows are drawn at.
#include <cstdint>

#include "platform/api.hpp"
#include "platform/handles.hpp"
#include "platform/user32.hpp"

namespace ox::platform {

// The window that a click at `point` reaches; 0 where there is none.
OX_PLATFORM_API Hwnd WindowFromPoint(Point point);
// The dots per inch of the window's display (96 at 100 %); 0 for a window
// that does not exist. Throws std::runtime_error where user32 lacks the call
// (systems before Windows 10 1607).
OX_PLATFORM_API std::uint32_t GetDpiForWindow(Hwnd window);

}  // namespace ox::platform
