#pragma once
// Where synthetic key strokes may land. They reach whatever window has the
// keyboard focus when they are processed, so every key sequence is pressed
// only after the foreground window was seen to be one the keys are meant for.
#include <cstdint>
#include <functional>

#include "platform/handles.hpp"

namespace hostcontrol {

using ox::platform::Hwnd;

// Whether the foreground window (never 0) may take the keys.
using KeyTarget = std::function<bool(Hwnd foreground)>;

// Any window of the process that owns `window`.
KeyTarget owner_of(Hwnd window);
// `window`, or one of its child windows, of process `pid`.
KeyTarget window_of(std::uint32_t pid, Hwnd window);
// Any window of an editor process.
KeyTarget any_editor();

// Whether there is a foreground window and `target` takes it.
bool focused(const KeyTarget& target);

}  // namespace hostcontrol
