#pragma once
// Whether a click at a screen point reaches the editor.
#include "platform/handles.hpp"

namespace effectswitch {

// True when the window at screen point (x, y) belongs to the process of
// `editor`: no other program's window covers the point.
bool reaches(ox::platform::Hwnd editor, int x, int y);

}  // namespace effectswitch
