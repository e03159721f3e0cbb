#pragma once
// Windows of this process for the tests on the system's own user32.
#include <windows.h>

namespace ox::test {

// Registers the window class `cls` with `proc` and background `brush` (none:
// the window paints its own), then opens a window of it at (x, y), w x h.
inline HWND open_window(const wchar_t* cls, DWORD exstyle, DWORD style, int x, int y, int w, int h,
                        WNDPROC proc = DefWindowProcW, HBRUSH brush = nullptr) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = proc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = cls;
  wc.hbrBackground = brush;
  RegisterClassW(&wc);
  return CreateWindowExW(exstyle, cls, L"", style, x, y, w, h, nullptr, nullptr, wc.hInstance, nullptr);
}

}  // namespace ox::test
