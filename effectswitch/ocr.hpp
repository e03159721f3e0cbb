#pragma once
// Text of a strip of a capture, read by the Windows OCR engine through a
// PowerShell script.
#include <string>
#include <string_view>

#include <opencv2/core.hpp>

namespace effectswitch {

// An inclusive range of pixel rows.
struct Band {
  int first = 0;
  int last = 0;
  bool operator==(const Band&) const = default;
};

// The script PowerShell runs with the image path as its one argument; it
// writes the recognised text on standard output.
extern const std::string_view OCR_PS;

inline constexpr double ocr_timeout_s = 25;

// The text in the rows of `band`, columns gx + 45 to gx + 439, enlarged three
// times and inverted for the engine; "" on any failure.
std::string ocr(const cv::Mat& gray, int gx, Band band);

}  // namespace effectswitch
