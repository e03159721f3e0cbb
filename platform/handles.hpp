#pragma once
// Handle values as the platform calls pass them: pointer-sized, 0 for none.
#include <cstdint>

namespace ox::platform {

using Hwnd = std::uintptr_t;    // window
using Hmenu = std::uintptr_t;   // menu or menu bar
using Handle = std::uintptr_t;  // kernel object (a process)

}  // namespace ox::platform

namespace ox::platform {

using Hdc = std::uintptr_t;      // device context
using Hgdiobj = std::uintptr_t;  // GDI object (a bitmap)

}  // namespace ox::platform
