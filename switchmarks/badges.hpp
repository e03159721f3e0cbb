#pragma once
// The three "fx" badge images of the effect-controls panel ("on", "dim",
// "off"), each a 23 x 21 8-bit grey PNG in standard base64.
#include <string_view>
#include <utility>

namespace switchmarks {

inline constexpr std::pair<std::string_view, std::string_view> BADGES[] = {
#include "switchmarks/badges.inc"
};

}  // namespace switchmarks
