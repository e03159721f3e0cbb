/*
 * Focuses the first window the editor lists, captures it and fits the badge templates to its dpi,
 * so all parts of an EditorView belong to one handle.
 */
#include "effectswitch/editor.hpp"

#include <stdexcept>

#include "effectswitch/scale.hpp"
#include "platform/screen.hpp"

namespace effectswitch {

int window_dpi(ox::platform::Hwnd h) {
  try {
    std::uint32_t dpi = ox::platform::GetDpiForWindow(h);
    // A dpi of 0 falls through to base_dpi below.
    if (dpi) return static_cast<int>(dpi);
  } catch (const std::runtime_error&) {
    // a system without the call draws at 96
  }
  return base_dpi;
}

std::optional<EditorView> view_editor(const Editor& editor, const Glyphs& glyphs) {
  auto ws = editor.windows();
  if (ws.empty()) return std::nullopt;
  editor.foreground(ws[0]);
  Capture capture = grab(ws[0]);
  return EditorView{ws[0], std::move(capture), at_dpi(glyphs, window_dpi(ws[0]))};
}

}  // namespace effectswitch
