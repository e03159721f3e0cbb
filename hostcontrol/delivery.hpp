#pragma once
// Bringing an editor window forward and running menu commands in it.
#include <cstdint>
#include <string>

#include "platform/handles.hpp"

namespace hostcontrol {

using ox::platform::Hwnd;

// A result record: {"ok", "why"}; why is "" on success.
struct Outcome {
  bool ok = true;
  std::string why;
  bool operator==(const Outcome&) const = default;
};

// Keys were due while the foreground window was not the one they were meant
// for: nothing more was pressed or sent.
inline const Outcome NOT_FOCUSED{false, "focus"};

// Makes `h` the foreground window, with the input of the calling thread
// attached to the foreground window's thread meanwhile; pauses 0.4 s after a
// change.
void foreground(Hwnd h);

// How `send` focuses the timeline, by the caller's `nofocus`: a false value,
// the value true itself, the text "key", any other true value.
enum class NoFocus { Off, On, Key, Other };

struct SendRequest {
  std::int64_t cid = 0;  // 0: look the command up
  bool post = false;
  bool enter = false;
  bool quick = false;
  std::string seq;       // a sequence name whose menu item focuses its timeline
  NoFocus nofocus = NoFocus::Off;
};

// Runs one menu command in the first editor window that gives a command id:
// {"ok": false, "why": "no-menu"} when none does, "timeout" when a sent
// command was not handled, NOT_FOCUSED when Shift+3 or Enter was due while
// no window of the editor's process was in the foreground (a command already
// posted stays posted).
Outcome send(const SendRequest& request);

// Posts the command of the menu item captioned `label` to the first editor
// window that has one; false when none has.
bool open_panel(std::string_view label);

}  // namespace hostcontrol
