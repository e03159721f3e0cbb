#pragma once
// The badge templates at the scale of the display the editor is drawn on.
#include "effectswitch/glyphs.hpp"

namespace effectswitch {

// Dots per inch at 100 % display scale, the templates' own size.
inline constexpr int base_dpi = 96;

// The templates scaled by dpi / 96, their size rounded to whole pixels; th
// and tw are those of the scaled "on" template. At 96 the templates as they
// are.
Glyphs at_dpi(const Glyphs& glyphs, int dpi);

}  // namespace effectswitch
