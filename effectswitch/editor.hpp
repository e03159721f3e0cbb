#pragma once
// What selected and toggle take from the editor's window automation
// (hostcontrol's _windows and _foreground): the editor window list, front
// first, and focusing.
#include <functional>
#include <optional>
#include <vector>

#include "effectswitch/capture.hpp"
#include "effectswitch/glyphs.hpp"
#include "platform/handles.hpp"

namespace effectswitch {

struct Editor {
  std::function<std::vector<ox::platform::Hwnd>()> windows;
  std::function<void(ox::platform::Hwnd)> foreground;
};

// The editor window in front, focused, its capture and the templates at the
// scale of its display.
struct EditorView {
  ox::platform::Hwnd h;
  Capture capture;
  Glyphs glyphs;
};

// The dots per inch of the window's display; 96 where the system cannot tell.
int window_dpi(ox::platform::Hwnd h);

// Focuses the first editor window and captures it; nullopt when there is none.
std::optional<EditorView> view_editor(const Editor& editor, const Glyphs& glyphs);

}  // namespace effectswitch
