#pragma once
// What selected and toggle take from the editor's window automation
// (hostcontrol's _windows and _foreground): the editor window list, front
// first, and focusing.
#include <functional>
#include <vector>

#include "platform/handles.hpp"

namespace effectswitch {

struct Editor {
  std::function<std::vector<ox::platform::Hwnd>()> windows;
  std::function<void(ox::platform::Hwnd)> foreground;
};

}  // namespace effectswitch
