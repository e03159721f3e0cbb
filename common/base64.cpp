#include "common/base64.hpp"

#include "common/error.hpp"

namespace ox {

namespace {

int sextet(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

}  // namespace

std::string base64_decode(std::string_view text) {
  for (char c : text)
    if (static_cast<unsigned char>(c) >= 0x80) throw Error::value("string argument should contain only ASCII characters");
  std::string out;
  int quad = 0;      // data characters of the current group
  int pads = 0;      // "=" seen since the last data character
  unsigned left = 0; // bits of the group not yet written
  for (char c : text) {
    if (c == '=') {
      // Padding counts only once a group holds two characters; it ends the
      // data when it completes the group.
      if (quad >= 2 && quad + ++pads >= 4) return out;
      continue;
    }
    int v = sextet(c);
    if (v < 0) continue;
    pads = 0;
    switch (quad) {
      case 0:
        left = static_cast<unsigned>(v);
        break;
      case 1:
        out.push_back(static_cast<char>((left << 2) | (static_cast<unsigned>(v) >> 4)));
        left = static_cast<unsigned>(v) & 0x0F;
        break;
      case 2:
        out.push_back(static_cast<char>((left << 4) | (static_cast<unsigned>(v) >> 2)));
        left = static_cast<unsigned>(v) & 0x03;
        break;
      default:
        out.push_back(static_cast<char>((left << 6) | static_cast<unsigned>(v)));
        break;
    }
    quad = (quad + 1) % 4;
  }
  if (quad == 1)
    throw Error::value("Invalid base64-encoded string: number of data characters (" +
                       std::to_string(out.size() / 3 * 4 + 1) + ") cannot be 1 more than a multiple of 4");
  if (quad != 0) throw Error::value("Incorrect padding");
  return out;
}

}  // namespace ox
