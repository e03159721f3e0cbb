#pragma once
// Window capture: the user32 calls that reach a window's pixels and the gdi32
// calls on device contexts and bitmaps.
#include <cstdint>

#include "platform/api.hpp"
#include "platform/handles.hpp"

namespace ox::platform {

inline constexpr std::uint32_t pw_renderfullcontent = 2;
inline constexpr std::uint32_t dib_rgb_colors = 0;

struct Rect {
  std::int32_t left = 0, top = 0, right = 0, bottom = 0;
};

// The layout of BITMAPINFOHEADER.
struct BitmapInfoHeader {
  std::uint32_t s = 40;  // size of the record
  std::int32_t w = 0;    // width
  std::int32_t h = 0;    // height; negative: rows top-down
  std::uint16_t p = 1;   // planes
  std::uint16_t b = 32;  // bits per pixel
  std::uint32_t c = 0;   // compression
  std::uint32_t si = 0;  // image size
  std::int32_t x = 0;    // pixels per metre
  std::int32_t y = 0;
  std::uint32_t u = 0;   // colours used
  std::uint32_t i = 0;   // important colours
};
static_assert(sizeof(BitmapInfoHeader) == 40);

// user32
OX_PLATFORM_API bool GetWindowRect(Hwnd window, Rect* rect);
OX_PLATFORM_API Hdc GetWindowDC(Hwnd window);
OX_PLATFORM_API int ReleaseDC(Hwnd window, Hdc dc);
OX_PLATFORM_API bool PrintWindow(Hwnd window, Hdc dc, std::uint32_t flags);

// gdi32
OX_PLATFORM_API Hdc CreateCompatibleDC(Hdc dc);
OX_PLATFORM_API Hgdiobj CreateCompatibleBitmap(Hdc dc, int width, int height);
// Returns the object it replaces in the context (0 on failure).
OX_PLATFORM_API Hgdiobj SelectObject(Hdc dc, Hgdiobj object);
OX_PLATFORM_API bool DeleteDC(Hdc dc);
OX_PLATFORM_API bool DeleteObject(Hgdiobj object);
// Copies `lines` scan lines from `start` of the bitmap into `bits` in the
// format of `header` (32 bits per pixel: blue, green, red, unused); returns
// the number of lines copied.
OX_PLATFORM_API int GetDIBits(Hdc dc, Hgdiobj bitmap, std::uint32_t start, std::uint32_t lines, void* bits,
                              BitmapInfoHeader* header, std::uint32_t usage);

}  // namespace ox::platform
