/*
 * Draws a window into a memory bitmap, copies out its pixels and returns them as a grey image with
 * the window's screen position.
 */
#include "effectswitch/capture.hpp"

#include <vector>

#include <opencv2/imgproc.hpp>

#include "effectswitch/glyphs.hpp"
#include "platform/gdi32.hpp"

namespace effectswitch {

namespace pf = ox::platform;

Capture grab(Hwnd h) {
  pf::Rect rect;
  pf::GetWindowRect(h, &rect);
  int w = rect.right - rect.left, hh = rect.bottom - rect.top;
  pf::Hdc dc = pf::GetWindowDC(h);
  pf::Hdc mdc = pf::CreateCompatibleDC(dc);
  pf::Hgdiobj bmp = pf::CreateCompatibleBitmap(dc, w, hh);
  pf::SelectObject(mdc, bmp);
  pf::PrintWindow(h, mdc, pf::pw_renderfullcontent);
  pf::BitmapInfoHeader header;
  header.w = w;
  // A negative height asks for rows from top to bottom, the order cv::Mat expects.
  header.h = -hh;
  bool empty = w <= 0 || hh <= 0;
  std::vector<std::uint8_t> buffer(empty ? 0 : static_cast<std::size_t>(w) * static_cast<std::size_t>(hh) * 4);
  pf::GetDIBits(mdc, bmp, 0, static_cast<std::uint32_t>(hh), buffer.data(), &header, pf::dib_rgb_colors);
  // The DC goes first, because a bitmap still selected into one cannot be deleted.
  pf::DeleteDC(mdc);
  pf::DeleteObject(bmp);
  pf::ReleaseDC(h, dc);

  cv::Mat bgr;
  if (!empty) {
    cv::Mat bgra(hh, w, CV_8UC4, buffer.data());
    cv::cvtColor(bgra, bgr, cv::COLOR_BGRA2BGR);
  }
  Capture c;
  // For an empty window bgr has no pixels, and the conversion fails inside opencv().
  opencv([&] { cv::cvtColor(bgr, c.gray, cv::COLOR_BGR2GRAY); });
  c.left = rect.left;
  c.top = rect.top;
  return c;
}

}  // namespace effectswitch
