#pragma once
// The badge templates of the three glyph states and their size.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <opencv2/core.hpp>

namespace effectswitch {

// Glyph state -> 8-bit one-channel template, in the order of the badge set.
struct Glyphs {
  std::vector<std::pair<std::string, cv::Mat>> templates;
  int th = 0;  // rows of the "on" template
  int tw = 0;  // columns of the "on" template
};

// Decodes (state, PNG bytes) pairs as grey images. A PNG that does not
// decode, or a set without "on", is a ValueError.
Glyphs decode_glyphs(const std::vector<std::pair<std::string, std::string>>& pngs);

// Raises an OpenCV error as this system's error (a RuntimeError with
// OpenCV's message).
[[noreturn]] void throw_opencv(const cv::Exception& e);

template <class Work>
auto opencv(Work&& work) {
  try {
    return work();
  } catch (const cv::Exception& e) {
    throw_opencv(e);
  }
}

}  // namespace effectswitch
