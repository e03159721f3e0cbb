#pragma once
// Capture of a whole window as an 8-bit grey image.
#include <opencv2/core.hpp>

#include "platform/handles.hpp"

namespace effectswitch {

using ox::platform::Hwnd;

// Pixel (y, x) of gray lies at screen point (left + x, top + y).
struct Capture {
  cv::Mat gray;
  int left = 0;
  int top = 0;
};

// Renders the window, frame included, into a memory bitmap (PrintWindow with
// full content) and converts it to grey. An empty rectangle raises the
// OpenCV error of the grey conversion.
Capture grab(Hwnd h);

}  // namespace effectswitch
