#pragma once
// Synthetic key strokes, each sequence pressed only into its target.
#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <utility>

#include "hostcontrol/focus.hpp"

namespace hostcontrol {

// (virtual-key code, key event flags): 0 presses, KEYEVENTF_KEYUP releases.
using KeySequence = std::initializer_list<std::pair<std::uint8_t, std::uint32_t>>;

inline constexpr KeySequence SHIFT_3 = {{16, 0}, {51, 0}, {51, 2}, {16, 2}};
inline constexpr KeySequence ENTER = {{13, 0}, {13, 2}};
inline constexpr KeySequence CTRL_A = {{17, 0}, {65, 0}, {65, 2}, {17, 2}};

// The events of `keys`, one right after the other, when the foreground
// window is `target`'s; false, with nothing pressed, when it is not.
bool press(KeySequence keys, const KeyTarget& target);

// Types ASCII digits and "." with a pause of 0.04 s after each, each one only
// while the foreground window is `target`'s: false at the first that finds
// it elsewhere. ValueError as int() gives it at the first other character,
// after the ones before it were typed.
bool type_text(std::string_view text, const KeyTarget& target);

}  // namespace hostcontrol
