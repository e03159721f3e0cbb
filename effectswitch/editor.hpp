#pragma once
// What selected and toggle take from the editor's window automation
// (hostcontrol's _windows and _foreground): the editor window list, front
// first, and focusing.
#include <functional>
#include <optional>
#include <vector>

#include "effectswitch/capture.hpp"
#include "platform/handles.hpp"

namespace effectswitch {

struct Editor {
  std::function<std::vector<ox::platform::Hwnd>()> windows;
  std::function<void(ox::platform::Hwnd)> foreground;
};

// The editor window in front, focused, and its capture.
struct EditorView {
  ox::platform::Hwnd h;
  Capture capture;
};

// Focuses the first editor window and captures it; nullopt when there is none.
std::optional<EditorView> view_editor(const Editor& editor);

}  // namespace effectswitch
