#pragma once
// What selected and toggle take from the editor's window automation: the
// editor window list and focusing.
#include <functional>
#include <vector>

#include "platform/handles.hpp"

namespace effectswitch {

struct Editor {
  std::function<std::vector<ox::platform::Hwnd>()> windows;
  std::function<void(ox::platform::Hwnd)> foreground;
};

// hostcontrol's editor_windows and foreground.
Editor host_editor();

}  // namespace effectswitch
