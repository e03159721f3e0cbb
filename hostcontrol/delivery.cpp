/*
 * Looks through the editor's windows for one whose menu yields a command id, brings it forward,
 * moves the keyboard focus to the timeline, then posts or sends WM_COMMAND. The focus steps come
 * before the command, and a refused key press ends the run. open_panel takes a shorter path that
 * posts the command without touching the focus.
 */
#include "hostcontrol/delivery.hpp"

#include "hostcontrol/constants.hpp"
#include "hostcontrol/keys.hpp"
#include "hostcontrol/menus.hpp"
#include "hostcontrol/windows.hpp"
#include "platform/kernel32.hpp"
#include "platform/user32.hpp"

namespace hostcontrol {

namespace pf = ox::platform;

void foreground(Hwnd h) {
  Hwnd fg = pf::GetForegroundWindow();
  if (fg == h) return;
  std::uint32_t self = pf::GetCurrentThreadId();
  std::uint32_t owner = pf::GetWindowThreadProcessId(fg, nullptr);
  // Windows limits which threads may change the foreground; sharing input with the thread that
  // holds it lets the change through.
  pf::AttachThreadInput(self, owner, true);
  pf::SetForegroundWindow(h);
  pf::AttachThreadInput(self, owner, false);
  pf::Sleep(400);
}

Outcome send(const SendRequest& request) {
  Hwnd h = 0;
  Hmenu top = 0;
  std::int64_t command = 0;
  for (Hwnd w : editor_windows()) {
    top = pf::GetMenu(w);
    command = request.cid;
    if (!command) command = find(top);
    if (!command) command = fallback(top);
    if (command) {
      h = w;
      break;
    }
  }
  if (!command) return {false, "no-menu"};

  if (!request.quick) {
    foreground(h);
    std::int32_t timeline =
        !request.seq.empty() && request.nofocus == NoFocus::Off ? focus_timeline(top, request.seq) : 0;
    // Off without a timeline item presses Shift+3, and so does Key; On and Other press nothing.
    if (timeline)
      pf::PostMessageW(h, WM_COMMAND, static_cast<std::uintptr_t>(timeline), 0);
    else if ((request.nofocus == NoFocus::Off || request.nofocus == NoFocus::Key) && !press(SHIFT_3, owner_of(h)))
      return NOT_FOCUSED;
    pf::Sleep(request.nofocus == NoFocus::On ? 300 : 600);
  }

  auto wparam = static_cast<std::uintptr_t>(command);
  if (request.post) {
    pf::PostMessageW(h, WM_COMMAND, wparam, 0);
    if (request.enter) {
      // Posting returns before the command is handled, so Enter waits for it to take effect.
      pf::Sleep(1500);
      if (!press(ENTER, owner_of(h))) return NOT_FOCUSED;
    }
    return {true, ""};
  }
  std::uintptr_t result = 0;
  // Waits up to 60 s for the window to handle the command, less when the system takes it for hung.
  if (pf::SendMessageTimeoutW(h, WM_COMMAND, wparam, 0, pf::smto_abortifhung, 60000, &result)) return {true, ""};
  return {false, "timeout"};
}

bool open_panel(std::string_view label) {
  for (Hwnd h : editor_windows()) {
    if (std::int32_t mid = item_by_text(pf::GetMenu(h), label)) {
      pf::PostMessageW(h, WM_COMMAND, static_cast<std::uintptr_t>(mid), 0);
      return true;
    }
  }
  return false;
}

}  // namespace hostcontrol
