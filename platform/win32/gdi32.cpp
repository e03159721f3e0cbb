// Window capture as the system provides it.
#include <windows.h>

#include "platform/gdi32.hpp"

namespace ox::platform {

namespace {

// Handles are plain integers outside this layer. These casts only change the type and take no
// ownership.
HWND hwnd(Hwnd h) { return reinterpret_cast<HWND>(h); }
HDC hdc(Hdc d) { return reinterpret_cast<HDC>(d); }

}  // namespace

// GetDIBits hands our header to the system as its own, so a difference in size would make it read
// the wrong bytes.
static_assert(sizeof(BitmapInfoHeader) == sizeof(BITMAPINFOHEADER));

bool GetWindowRect(Hwnd window, Rect* rect) {
  // Starts zeroed so that a failed call still gives the caller defined values.
  RECT r{};
  BOOL done = ::GetWindowRect(hwnd(window), &r);
  *rect = {r.left, r.top, r.right, r.bottom};
  return done != FALSE;
}

// A context from here goes back through ReleaseDC, while one from CreateCompatibleDC ends with
// DeleteDC.
Hdc GetWindowDC(Hwnd window) { return reinterpret_cast<Hdc>(::GetWindowDC(hwnd(window))); }

int ReleaseDC(Hwnd window, Hdc dc) { return ::ReleaseDC(hwnd(window), hdc(dc)); }

bool PrintWindow(Hwnd window, Hdc dc, std::uint32_t flags) {
  return ::PrintWindow(hwnd(window), hdc(dc), flags) != FALSE;
}

Hdc CreateCompatibleDC(Hdc dc) { return reinterpret_cast<Hdc>(::CreateCompatibleDC(hdc(dc))); }

Hgdiobj CreateCompatibleBitmap(Hdc dc, int width, int height) {
  return reinterpret_cast<Hgdiobj>(::CreateCompatibleBitmap(hdc(dc), width, height));
}

// Returns the object that was selected before, or 0 on failure.
Hgdiobj SelectObject(Hdc dc, Hgdiobj object) {
  return reinterpret_cast<Hgdiobj>(::SelectObject(hdc(dc), reinterpret_cast<HGDIOBJ>(object)));
}

bool DeleteDC(Hdc dc) { return ::DeleteDC(hdc(dc)) != FALSE; }

bool DeleteObject(Hgdiobj object) { return ::DeleteObject(reinterpret_cast<HGDIOBJ>(object)) != FALSE; }

int GetDIBits(Hdc dc, Hgdiobj bitmap, std::uint32_t start, std::uint32_t lines, void* bits,
              BitmapInfoHeader* header, std::uint32_t usage) {
  // BITMAPINFO begins with the header, so the header alone is enough for formats without a colour
  // table.
  return ::GetDIBits(hdc(dc), reinterpret_cast<HBITMAP>(bitmap), start, lines, bits,
                     reinterpret_cast<BITMAPINFO*>(header), usage);
}

}  // namespace ox::platform
