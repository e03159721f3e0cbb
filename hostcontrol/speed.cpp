/*
 * Enters a percentage into the editor's speed dialog and confirms it. speed_dialog finds the
 * command, focuses the timeline, notes which dialogs the process already has, posts the command
 * and polls for a dialog that was not there before. It hides that dialog, types into it and waits
 * until it is gone. The dialogs must be noted before the command is posted, or the new one could
 * pass for an old one.
 */
#include "hostcontrol/speed.hpp"

#include <charconv>
#include <set>

#include "common/numtext.hpp"
#include "hostcontrol/constants.hpp"
#include "hostcontrol/keys.hpp"
#include "hostcontrol/menus.hpp"
#include "hostcontrol/windows.hpp"
#include "platform/kernel32.hpp"
#include "platform/user32.hpp"

namespace hostcontrol {

namespace pf = ox::platform;

namespace {

// hex() of a handle: "0x" and lower-case digits.
std::string hex(Hwnd h) {
  // Two hex digits per byte is the longest a handle can get, so to_chars has room for any value.
  char digits[2 * sizeof(Hwnd)];
  auto end = std::to_chars(digits, digits + sizeof digits, h, 16).ptr;
  return "0x" + std::string(digits, end);
}

// A dialog of `pid` that is not in `before`, or 0.
Hwnd new_dialog(std::uint32_t pid, const std::set<Hwnd>& before) {
  for (Hwnd d : dialogs(pid))
    if (!before.count(d)) return d;
  return 0;
}

}  // namespace

void hide(Hwnd h) {
  std::int32_t ex = pf::GetWindowLongW(h, pf::gwl_exstyle);
  // The new bits are added to the styles already set. The layered style has to be in place before
  // the window's alpha can be set below.
  pf::SetWindowLongW(h, pf::gwl_exstyle,
                     ex | static_cast<std::int32_t>(pf::ws_ex_layered | pf::ws_ex_transparent | pf::ws_ex_toolwindow));
  pf::SetLayeredWindowAttributes(h, 0, 0, pf::lwa_alpha);
  pf::SetWindowPos(h, 0, -32000, -32000, 0, 0, pf::swp_nosize | pf::swp_nozorder | pf::swp_noactivate);
}

std::string percent_text(double pct) {
  // 12.5 gives "12.5000" and then "12.5"; 100 gives "100.0000", where the point keeps the loop
  // from eating the zeros of 100 itself.
  std::string text = ox::fixed(pct, 4);
  while (!text.empty() && text.back() == '0') text.pop_back();
  if (!text.empty() && text.back() == '.') text.pop_back();
  return text;
}

Outcome speed_dialog(double pct, std::string_view seq, const Lower& lower) {
  // Written as a negation so that NaN, for which both comparisons are false, is refused too.
  if (!(pct >= 1 && pct <= 10000)) return {false, "range"};

  Hwnd h = 0;
  std::int32_t mid = 0;
  for (Hwnd w : editor_windows()) {
    mid = item_by_accel(pf::GetMenu(w), "ctrl+r", lower);
    if (mid) {
      h = w;
      break;
    }
  }
  if (!mid) return {false, "no-menu"};

  std::uint32_t pid = 0;
  pf::GetWindowThreadProcessId(h, &pid);
  foreground(h);
  std::int32_t timeline = seq.empty() ? 0 : focus_timeline(pf::GetMenu(h), seq);
  if (timeline)
    pf::PostMessageW(h, WM_COMMAND, static_cast<std::uintptr_t>(timeline), 0);
  else if (!press(SHIFT_3, owner_of(h)))
    return NOT_FOCUSED;
  pf::Sleep(800);

  std::set<Hwnd> before = dialogs(pid);
  pf::PostMessageW(h, WM_COMMAND, static_cast<std::uintptr_t>(mid), 0);
  Hwnd dlg = 0;
  // Up to 1500 polls of 10 ms, about 15 s; the short step keeps the time the dialog is seen before
  // hide() small.
  for (int poll = 0; poll < 1500 && !dlg; ++poll) {
    pf::Sleep(10);
    dlg = new_dialog(pid, before);
  }
  if (!dlg) return {false, "no-dialog fg=" + hex(pf::GetForegroundWindow()) + " before=" + std::to_string(before.size())};
  hide(dlg);

  pf::Sleep(400);
  foreground(dlg);
  KeyTarget dialog = window_of(pid, dlg);
  // Ctrl+A selects the old value, so the first digit typed replaces it.
  if (!press(CTRL_A, dialog) || !type_text(percent_text(pct), dialog)) return NOT_FOCUSED;
  pf::Sleep(200);
  if (!press(ENTER, dialog)) return NOT_FOCUSED;
  for (int poll = 0; poll < 100; ++poll) {
    pf::Sleep(100);
    // The dialog's absence is taken as the sign that Enter worked; the polls allow about 10 s.
    if (!dialogs(pid).count(dlg)) return {true, ""};
  }
  return {false, "dialog-stuck"};
}

}  // namespace hostcontrol
