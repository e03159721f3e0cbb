// user32 as the system provides it.
#include <windows.h>

#include <exception>
#include <vector>

#include "common/wintext.hpp"
#include "platform/user32.hpp"

namespace ox::platform {

namespace {

// The handle's bits are only reinterpreted, with no lookup, so a null or stale handle reaches the
// system as given and the system call reports it.
HWND hwnd(Hwnd h) { return reinterpret_cast<HWND>(h); }
HMENU hmenu(Hmenu m) { return reinterpret_cast<HMENU>(m); }

// Carried through EnumWindows as its LPARAM. Pointing at the caller's function and living on the
// stack is enough, because the enumeration ends before EnumWindows returns.
struct Visit {
  const std::function<bool(Hwnd)>* visit;
  std::exception_ptr error;
};

// An exception must not unwind through the system's frames: it is kept and
// raised again once EnumWindows has returned.
BOOL CALLBACK visit_window(HWND h, LPARAM state) {
  auto* v = reinterpret_cast<Visit*>(state);
  try {
    return (*v->visit)(reinterpret_cast<Hwnd>(h)) ? TRUE : FALSE;
  } catch (...) {
    v->error = std::current_exception();
    // FALSE ends the enumeration, so no further window is visited after an exception.
    return FALSE;
  }
}

// The length is what the system call returned: zero stands for a failure as well as for an empty
// text, and both give an empty string.
std::string text_of(const std::vector<wchar_t>& buffer, int length) {
  return length > 0 ? wide_to_utf8(std::wstring_view(buffer.data(), static_cast<std::size_t>(length))) : std::string();
}

}  // namespace

bool EnumWindows(const std::function<bool(Hwnd)>& visit) {
  Visit v{&visit, nullptr};
  BOOL done = ::EnumWindows(visit_window, reinterpret_cast<LPARAM>(&v));
  // Looked at before the result, since an exception also makes the enumeration come back as FALSE.
  if (v.error) std::rethrow_exception(v.error);
  // False also when the visitor stopped the enumeration itself, so it does not by itself mean that
  // the system call failed.
  return done != FALSE;
}

bool IsWindowVisible(Hwnd window) { return ::IsWindowVisible(hwnd(window)) != FALSE; }

std::string GetClassNameW(Hwnd window, int max_count) {
  // A negative count would turn into a huge buffer size below. Here the count includes the
  // terminator: 5 gives at most 4 characters of the name, and a longer one is cut.
  if (max_count <= 0) return {};
  std::vector<wchar_t> buffer(static_cast<std::size_t>(max_count));
  return text_of(buffer, ::GetClassNameW(hwnd(window), buffer.data(), max_count));
}

std::uint32_t GetWindowThreadProcessId(Hwnd window, std::uint32_t* process_id) {
  // Stays 0 if the call fails, so the caller's variable is written with a defined value either
  // way.
  DWORD pid = 0;
  DWORD thread = ::GetWindowThreadProcessId(hwnd(window), process_id ? &pid : nullptr);
  if (process_id) *process_id = pid;
  return thread;
}

Hmenu GetMenu(Hwnd window) { return reinterpret_cast<Hmenu>(::GetMenu(hwnd(window))); }

Hmenu GetSubMenu(Hmenu menu, int position) { return reinterpret_cast<Hmenu>(::GetSubMenu(hmenu(menu), position)); }

// The system's -1 for a failure is passed on, so a loop up to the count simply does not run.
int GetMenuItemCount(Hmenu menu) { return ::GetMenuItemCount(hmenu(menu)); }

std::int32_t GetMenuItemID(Hmenu menu, int position) {
  // The system returns an unsigned 0xFFFFFFFF for an item that opens a submenu; the cast makes
  // that -1.
  return static_cast<std::int32_t>(::GetMenuItemID(hmenu(menu), position));
}

std::string GetMenuStringW(Hmenu menu, std::uint32_t item, int max_count, std::uint32_t flags) {
  if (max_count <= 0) return {};
  // Room for a terminator beyond max_count characters: the count is not
  // documented to include it.
  std::vector<wchar_t> buffer(static_cast<std::size_t>(max_count) + 1);
  // The flags decide whether the item is a command identifier or a zero-based position.
  return text_of(buffer, ::GetMenuStringW(hmenu(menu), item, buffer.data(), max_count, flags));
}

// True means only that the message was queued; the window may handle it later or not at all.
bool PostMessageW(Hwnd window, std::uint32_t message, std::uintptr_t wparam, std::intptr_t lparam) {
  return ::PostMessageW(hwnd(window), message, wparam, lparam) != FALSE;
}

std::intptr_t SendMessageTimeoutW(Hwnd window, std::uint32_t message, std::uintptr_t wparam, std::intptr_t lparam,
                                  std::uint32_t flags, std::uint32_t timeout_ms, std::uintptr_t* result) {
  DWORD_PTR value = 0;
  // The return value tells whether the window answered, zero meaning failure or timeout; the
  // answer itself goes to the separate result, which is 0 if nothing was stored.
  LRESULT done = ::SendMessageTimeoutW(hwnd(window), message, wparam, lparam, flags, timeout_ms, &value);
  if (result) *result = value;
  return done;
}

Hwnd GetForegroundWindow() { return reinterpret_cast<Hwnd>(::GetForegroundWindow()); }

bool SetForegroundWindow(Hwnd window) { return ::SetForegroundWindow(hwnd(window)) != FALSE; }

bool AttachThreadInput(std::uint32_t attach, std::uint32_t attach_to, bool on) {
  return ::AttachThreadInput(attach, attach_to, on ? TRUE : FALSE) != FALSE;
}

void keybd_event(std::uint8_t virtual_key, std::uint8_t scan_code, std::uint32_t flags, std::uintptr_t extra_info) {
  ::keybd_event(virtual_key, scan_code, flags, extra_info);
}

std::int32_t GetWindowLongW(Hwnd window, int index) { return ::GetWindowLongW(hwnd(window), index); }

std::int32_t SetWindowLongW(Hwnd window, int index, std::int32_t value) {
  // Returns the previous value, so a 0 may mean a failure or a previous value of 0.
  return ::SetWindowLongW(hwnd(window), index, value);
}

bool SetLayeredWindowAttributes(Hwnd window, std::uint32_t color_key, std::uint8_t alpha, std::uint32_t flags) {
  return ::SetLayeredWindowAttributes(hwnd(window), color_key, alpha, flags) != FALSE;
}

bool SetWindowPos(Hwnd window, Hwnd insert_after, int x, int y, int width, int height, std::uint32_t flags) {
  // Special values of insert_after, such as HWND_TOPMOST, go through the same cast as real
  // windows.
  return ::SetWindowPos(hwnd(window), hwnd(insert_after), x, y, width, height, flags) != FALSE;
}

}  // namespace ox::platform

namespace ox::platform {

// The point must not be null: it is written even on failure, then with the zeros that p starts
// from.
bool GetCursorPos(Point* point) {
  POINT p{};
  BOOL done = ::GetCursorPos(&p);
  *point = {p.x, p.y};
  return done != FALSE;
}

bool SetCursorPos(int x, int y) { return ::SetCursorPos(x, y) != FALSE; }

// Relative moves to the left or up travel as wrapped unsigned numbers: -5 is passed as 4294967291.
void mouse_event(std::uint32_t flags, std::uint32_t dx, std::uint32_t dy, std::uint32_t data,
                 std::uintptr_t extra_info) {
  ::mouse_event(flags, dx, dy, data, extra_info);
}

}  // namespace ox::platform

namespace ox::platform {

// True for descendants at any depth, not just direct children; a window is not its own child.
bool IsChild(Hwnd parent, Hwnd window) { return ::IsChild(hwnd(parent), hwnd(window)) != FALSE; }

}  // namespace ox::platform
