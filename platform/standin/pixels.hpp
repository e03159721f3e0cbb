#pragma once
// The pixels a simulated window draws: binary PPM files.
#include <cstdint>
#include <string>
#include <vector>

namespace ox::platform::standin {

struct Pixels {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgb;  // top row first
};

// Reads a binary PPM (P6, maxval 255); throws std::runtime_error on anything
// else.
Pixels read_ppm(const std::string& path);

}  // namespace ox::platform::standin
