#include "effectswitch/editor.hpp"

namespace effectswitch {

std::optional<EditorView> view_editor(const Editor& editor) {
  auto ws = editor.windows();
  if (ws.empty()) return std::nullopt;
  editor.foreground(ws[0]);
  return EditorView{ws[0], grab(ws[0])};
}

}  // namespace effectswitch
