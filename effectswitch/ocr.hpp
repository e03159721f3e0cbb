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

// The image the engine reads: the rows of `band` and the columns gx + 45 to
// gx + 439 of gray (cut at its edges), enlarged three times, inverted and
// framed in 30 white pixels.
cv::Mat ocr_image(const cv::Mat& gray, int gx, Band band);

// The text in ocr_image; "" on any failure.
std::string ocr(const cv::Mat& gray, int gx, Band band);

}  // namespace effectswitch
