// Hit testing and display scale as the system provides them.
#include <windows.h>

#include <stdexcept>

#include "platform/screen.hpp"

namespace ox::platform {

Hwnd WindowFromPoint(Point point) { return reinterpret_cast<Hwnd>(::WindowFromPoint(POINT{point.x, point.y})); }

std::uint32_t GetDpiForWindow(Hwnd window) {
  using Function = UINT(WINAPI*)(HWND);
  static const auto f = reinterpret_cast<Function>(
      reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
  if (!f) throw std::runtime_error("user32 has no GetDpiForWindow");
  return f(reinterpret_cast<HWND>(window));
}

}  // namespace ox::platform
