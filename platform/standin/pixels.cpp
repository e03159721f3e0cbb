/*
 * Loads a binary PPM into width, height and packed RGB bytes. read_ppm checks the magic, then has
 * header_number take width, height and maxval in turn from a shared position, which ends just
 * before the samples.
 */
#include "platform/standin/pixels.hpp"

#include <cctype>
#include <stdexcept>

#include "common/files.hpp"

namespace ox::platform::standin {

namespace {

// The next header number, after white space and comments.
int header_number(const std::string& data, std::size_t& pos) {
  while (pos < data.size()) {
    if (data[pos] == '#') {
      while (pos < data.size() && data[pos] != '\n') ++pos;
    } else if (std::isspace(static_cast<unsigned char>(data[pos]))) {
      ++pos;
    } else {
      break;
    }
  }
  long value = 0;
  std::size_t start = pos;
  // The limit stops reading after at most seven significant digits, so the value stays below
  // 10000000 and fits an int.
  while (pos < data.size() && std::isdigit(static_cast<unsigned char>(data[pos])) && value < 1000000)
    value = value * 10 + (data[pos++] - '0');
  if (pos == start) throw std::runtime_error("bad PPM header");
  return static_cast<int>(value);
}

}  // namespace

Pixels read_ppm(const std::string& path) {
  std::string data = read_file(path);
  if (data.compare(0, 2, "P6") != 0) throw std::runtime_error(path + ": not a binary PPM");
  std::size_t pos = 2;
  Pixels p;
  p.width = header_number(data, pos);
  p.height = header_number(data, pos);
  if (header_number(data, pos) != 255) throw std::runtime_error(path + ": maxval must be 255");
  ++pos;  // the single white space before the samples
  // Three bytes a pixel, so 2 by 3 pixels need 18. Bytes beyond that are ignored, while fewer
  // throw.
  std::size_t size = static_cast<std::size_t>(p.width) * static_cast<std::size_t>(p.height) * 3;
  if (data.size() < pos + size) throw std::runtime_error(path + ": PPM too short");
  p.rgb.assign(data.begin() + static_cast<std::ptrdiff_t>(pos),
               data.begin() + static_cast<std::ptrdiff_t>(pos + size));
  return p;
}

}  // namespace ox::platform::standin
