#pragma once
// The editor's top-level windows.
#include <cstdint>
#include <set>
#include <vector>

#include "platform/handles.hpp"

namespace hostcontrol {

using ox::platform::Hmenu;
using ox::platform::Hwnd;

// Whether the image file of process `pid` is the editor's (in any letter
// case); false when the process cannot be opened or its image read.
bool is_editor_process(std::uint32_t pid);

// The editor window list: visible top-level windows with a menu bar whose
// process image is the editor's, in z-order.
std::vector<Hwnd> editor_windows();

// The visible dialog windows (class "#32770") of process `pid`.
std::set<Hwnd> dialogs(std::uint32_t pid);

}  // namespace hostcontrol
