#pragma once
// The user32 calls of the modules, each named after the function it stands
// for and with its meaning; text is UTF-8 on this side.
#include <cstdint>
#include <functional>
#include <string>

#include "platform/api.hpp"
#include "platform/handles.hpp"

namespace ox::platform {

// Message, flag and style values the modules pass (named in lower case:
// the system headers define the upper-case names as macros).
inline constexpr std::uint32_t wm_command = 0x0111;
inline constexpr std::uint32_t mf_byposition = 0x0400;
inline constexpr std::uint32_t smto_abortifhung = 0x0002;
inline constexpr std::uint32_t keyeventf_keyup = 0x0002;
inline constexpr int gwl_style = -16;
inline constexpr int gwl_exstyle = -20;
inline constexpr std::uint32_t ws_ex_transparent = 0x00000020;
inline constexpr std::uint32_t ws_ex_toolwindow = 0x00000080;
inline constexpr std::uint32_t ws_ex_layered = 0x00080000;
inline constexpr std::uint32_t lwa_alpha = 0x00000002;
inline constexpr std::uint32_t swp_nosize = 0x0001;
inline constexpr std::uint32_t swp_nomove = 0x0002;
inline constexpr std::uint32_t swp_nozorder = 0x0004;
inline constexpr std::uint32_t swp_noactivate = 0x0010;
inline constexpr std::uint32_t mouseeventf_leftdown = 0x0002;
inline constexpr std::uint32_t mouseeventf_leftup = 0x0004;

struct Point {
  std::int32_t x = 0, y = 0;
};

// Calls `visit` with every top-level window, front to back (z-order), until
// it returns false. The windows are those that existed when the call began.
OX_PLATFORM_API bool EnumWindows(const std::function<bool(Hwnd)>& visit);
OX_PLATFORM_API bool IsWindowVisible(Hwnd window);
// The window's class name, at most max_count - 1 characters; "" on failure.
OX_PLATFORM_API std::string GetClassNameW(Hwnd window, int max_count);
// The id of the thread that made the window (0 when it does not exist); its
// process id goes to *process_id when that is given.
OX_PLATFORM_API std::uint32_t GetWindowThreadProcessId(Hwnd window, std::uint32_t* process_id);

// The window's menu bar; 0 when it has none.
OX_PLATFORM_API Hmenu GetMenu(Hwnd window);
// The submenu that the item at `position` opens; 0 when it opens none.
OX_PLATFORM_API Hmenu GetSubMenu(Hmenu menu, int position);
// -1 for a menu that does not exist.
OX_PLATFORM_API int GetMenuItemCount(Hmenu menu);
// The item's command id, read as signed: -1 for an item that opens a
// submenu (and for a bad menu or position), 0 for a separator.
OX_PLATFORM_API std::int32_t GetMenuItemID(Hmenu menu, int position);
// The item's caption, at most max_count - 1 characters; flags hold
// mf_byposition (item by position) or not (item by command id). "" when there
// is no such item.
OX_PLATFORM_API std::string GetMenuStringW(Hmenu menu, std::uint32_t item, int max_count, std::uint32_t flags);

OX_PLATFORM_API bool PostMessageW(Hwnd window, std::uint32_t message, std::uintptr_t wparam, std::intptr_t lparam);
// Non-zero when the window procedure handled the message within timeout_ms;
// its result goes to *result when that is given.
OX_PLATFORM_API std::intptr_t SendMessageTimeoutW(Hwnd window, std::uint32_t message, std::uintptr_t wparam,
                                                  std::intptr_t lparam, std::uint32_t flags,
                                                  std::uint32_t timeout_ms, std::uintptr_t* result);

// 0 when there is no foreground window.
OX_PLATFORM_API Hwnd GetForegroundWindow();
OX_PLATFORM_API bool SetForegroundWindow(Hwnd window);
OX_PLATFORM_API bool AttachThreadInput(std::uint32_t attach, std::uint32_t attach_to, bool on);

// One synthetic key event into the system's input stream.
OX_PLATFORM_API void keybd_event(std::uint8_t virtual_key, std::uint8_t scan_code, std::uint32_t flags,
                                 std::uintptr_t extra_info);

OX_PLATFORM_API std::int32_t GetWindowLongW(Hwnd window, int index);
// Returns the previous value (0 on failure).
OX_PLATFORM_API std::int32_t SetWindowLongW(Hwnd window, int index, std::int32_t value);
OX_PLATFORM_API bool SetLayeredWindowAttributes(Hwnd window, std::uint32_t color_key, std::uint8_t alpha,
                                                std::uint32_t flags);
OX_PLATFORM_API bool SetWindowPos(Hwnd window, Hwnd insert_after, int x, int y, int width, int height,
                                  std::uint32_t flags);

OX_PLATFORM_API bool GetCursorPos(Point* point);
OX_PLATFORM_API bool SetCursorPos(int x, int y);
// One synthetic mouse event into the system's input stream.
OX_PLATFORM_API void mouse_event(std::uint32_t flags, std::uint32_t dx, std::uint32_t dy, std::uint32_t data,
                                 std::uintptr_t extra_info);

}  // namespace ox::platform

// The window relation that the check before synthetic key strokes reads.
namespace ox::platform {

// Whether `window` is a child window of `parent`, directly or further down.
OX_PLATFORM_API bool IsChild(Hwnd parent, Hwnd window);

}  // namespace ox::platform
