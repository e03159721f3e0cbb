#include "platform/standin/text.hpp"

namespace ox::platform::standin {

namespace {

// UTF-16 units of the character whose lead byte is `lead`; 0 for a
// continuation byte.
std::size_t units_of(unsigned char lead) {
  if ((lead & 0xC0) == 0x80) return 0;
  return lead >= 0xF0 ? 2 : 1;
}

}  // namespace

std::size_t wide_length(std::string_view utf8) {
  std::size_t n = 0;
  for (unsigned char c : utf8) n += units_of(c);
  return n;
}

std::string clip_to_buffer(std::string_view utf8, int max_count) {
  if (max_count <= 0) return {};
  std::size_t room = static_cast<std::size_t>(max_count) - 1, used = 0, end = 0;
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    std::size_t units = units_of(static_cast<unsigned char>(utf8[i]));
    if (units && used + units > room) break;
    used += units;
    end = i + 1;
  }
  return std::string(utf8.substr(0, end));
}

}  // namespace ox::platform::standin
