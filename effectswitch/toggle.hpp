#pragma once
// Switching an effect on or off by clicking its badge.
#include <optional>

#include "common/json.hpp"
#include "effectswitch/editor.hpp"
#include "effectswitch/glyphs.hpp"

namespace effectswitch {

// A left click at screen point (x, y); the cursor goes back where it was.
void click(int x, int y);

// The result record of clicking user row j (negative: from the end) to reach
// the wanted state: hide true "off", false any other, none the flip of the
// current one (see effectswitch.toggle).
ox::Json toggle(const Glyphs& glyphs, const Editor& editor, long long j, std::optional<bool> hide, bool verify,
                std::optional<long long> base);

}  // namespace effectswitch
