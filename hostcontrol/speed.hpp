#pragma once
// The editor's speed dialog, driven unseen: its command is found by the
// accelerator "ctrl+r", the dialog that opens is hidden and typed into.
#include <string>
#include <string_view>

#include "hostcontrol/delivery.hpp"
#include "hostcontrol/menus.hpp"

namespace hostcontrol {

// Makes `h` layered, fully transparent, click-through, a tool window, and
// moves it off-screen; failures are ignored.
void hide(Hwnd h);

// The percentage as it is typed: "%.4f" without trailing zeros and point.
std::string percent_text(double pct);

// Enters `pct` (1 to 10000) into the speed dialog; `seq` names the sequence
// whose timeline is focused first, `lower` lower-cases accelerator texts.
// NOT_FOCUSED when Shift+3 was due while no window of the editor's process
// was in the foreground, or the dialog's keys while the dialog was not.
Outcome speed_dialog(double pct, std::string_view seq, const Lower& lower);

}  // namespace hostcontrol
