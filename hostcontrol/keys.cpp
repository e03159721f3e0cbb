/*
 * Presses keys only after the foreground window passed the target's test. type_text sends each
 * character through press() as its own down and up pair, so the test is repeated per character.
 */
#include "hostcontrol/keys.hpp"

#include <algorithm>
#include <string>

#include "common/error.hpp"
#include "common/pytext.hpp"
#include "platform/kernel32.hpp"
#include "platform/user32.hpp"

namespace hostcontrol {

namespace pf = ox::platform;

namespace {

// Bytes of the UTF-8 character whose lead byte is `lead`.
std::size_t char_length(unsigned char lead) {
  return lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
}

std::uint8_t key_of(std::string_view ch) {
  constexpr std::uint8_t VK_OEM_PERIOD = 190;
  if (ch == ".") return VK_OEM_PERIOD;
  // The virtual-key codes of the digits equal their ASCII codes: "5" gives 53.
  if (ch.size() == 1 && ch[0] >= '0' && ch[0] <= '9') return static_cast<std::uint8_t>('0' + (ch[0] - '0'));
  throw ox::Error::value("invalid literal for int() with base 10: " + ox::str_repr(ch));
}

}  // namespace

bool press(KeySequence keys, const KeyTarget& target) {
  if (!focused(target)) return false;
  // There is no test between the events, so a sequence is not cut short with Shift or Ctrl still
  // down.
  for (const auto& [vk, flags] : keys) pf::keybd_event(vk, 0, flags, 0);
  return true;
}

bool type_text(std::string_view text, const KeyTarget& target) {
  for (std::size_t i = 0; i < text.size();) {
    // Limited to what is left of the text, for a character cut off at its end.
    std::size_t n = std::min(char_length(static_cast<unsigned char>(text[i])), text.size() - i);
    std::uint8_t vk = key_of(text.substr(i, n));
    if (!press({{vk, 0}, {vk, pf::keyeventf_keyup}}, target)) return false;
    pf::Sleep(40);
    i += n;
  }
  return true;
}

}  // namespace hostcontrol
