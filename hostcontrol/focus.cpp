/*
 * Builds tests that judge a foreground window by its process, window_of also by its place under
 * one window. focused() applies such a test to the window in front at that moment, so its answer
 * can go stale right after.
 */
#include "hostcontrol/focus.hpp"

#include "hostcontrol/windows.hpp"
#include "platform/user32.hpp"

namespace hostcontrol {

namespace pf = ox::platform;

namespace {

std::uint32_t process_of(Hwnd window) {
  std::uint32_t pid = 0;
  pf::GetWindowThreadProcessId(window, &pid);
  return pid;
}

}  // namespace

KeyTarget owner_of(Hwnd window) {
  // A pid of 0 means the window had no process to read; such a target refuses every window.
  return [pid = process_of(window)](Hwnd fg) { return pid && process_of(fg) == pid; };
}

KeyTarget window_of(std::uint32_t pid, Hwnd window) {
  return [pid, window](Hwnd fg) { return process_of(fg) == pid && (fg == window || pf::IsChild(window, fg)); };
}

KeyTarget any_editor() {
  return [](Hwnd fg) { return is_editor_process(process_of(fg)); };
}

bool focused(const KeyTarget& target) {
  Hwnd fg = pf::GetForegroundWindow();
  return fg && target(fg);
}

}  // namespace hostcontrol
