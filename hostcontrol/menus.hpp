#pragma once
// Searches of the editor's menus for command ids. A menu handle that is 0 or
// no longer valid holds no items, so every search of it gives 0.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/handles.hpp"

namespace hostcontrol {

using ox::platform::Hmenu;

// Whether a command id read from a menu names a command: separators read 0
// and items that open a submenu -1 (4294967295 unsigned).
bool counts(std::int64_t id);

// OPTICAL_FLOW when an item of `menu` or of its submenus down to depth 3 has
// that id; else 0.
std::int32_t find(Hmenu menu, std::int64_t depth = 0);
// The id of the first item (depth-first, down to depth 4) whose caption
// before its first tab, without "&", equals `text`.
std::int32_t item_by_text(Hmenu menu, std::string_view text, std::int64_t depth = 0);
// Lower-cases text as the host's str.lower() does.
using Lower = std::function<std::string(std::string_view)>;

// The id of the first item (down to depth 3) whose accelerator text (after
// the caption's last tab, stripped and lowered by `lower`) equals `accel`.
std::int32_t item_by_accel(Hmenu menu, std::string_view accel, const Lower& lower, std::int64_t depth = 0);
// The id of the third item of the first three-item submenu two levels below
// the third top-level menu of `top`, when all three ids count; else 0.
std::int32_t fallback(Hmenu top);
// The id of the last item captioned `name` in the submenus of the last
// top-level menu of `top` with more than 25 items; else 0.
std::int32_t focus_timeline(Hmenu top, std::string_view name);

}  // namespace hostcontrol
