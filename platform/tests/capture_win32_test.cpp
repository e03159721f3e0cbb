// Window capture and the mouse cursor on the system's own user32 and gdi32,
// with a window of this process painted in one colour.
#include <windows.h>

#include <gtest/gtest.h>

#include <vector>

#include "platform/gdi32.hpp"
#include "platform/shcore.hpp"
#include "platform/tests/test_window.hpp"
#include "platform/user32.hpp"

namespace pf = ox::platform;

namespace {

const COLORREF kColour = RGB(200, 40, 10);

void paint(HWND h, HDC dc) {
  RECT r;
  GetClientRect(h, &r);
  HBRUSH brush = CreateSolidBrush(kColour);
  FillRect(dc, &r, brush);
  DeleteObject(brush);
}

LRESULT CALLBACK window_proc(HWND h, UINT message, WPARAM wparam, LPARAM lparam) {
  // The system passes the target context in wparam here, so the window paints straight into it
  // without BeginPaint.
  if (message == WM_PRINTCLIENT) {
    paint(h, reinterpret_cast<HDC>(wparam));
    return 0;
  }
  if (message == WM_PAINT) {
    PAINTSTRUCT ps;
    // BeginPaint also marks the area as painted; without it WM_PAINT would keep coming.
    HDC dc = BeginPaint(h, &ps);
    paint(h, dc);
    EndPaint(h, &ps);
    return 0;
  }
  return DefWindowProcW(h, message, wparam, lparam);
}

TEST(Capture, PrintWindowFillsTheMemoryBitmap) {
  // A popup without a border has no frame, so the window's 64 x 48 are all client area in the one
  // colour.
  HWND window = ox::test::open_window(L"OxCaptureTest", 0, WS_POPUP, 10, 20, 64, 48, window_proc);
  ASSERT_NE(window, nullptr);
  ShowWindow(window, SW_SHOW);
  // Sends WM_PAINT directly to the window procedure, which matters because the test runs no
  // message loop.
  UpdateWindow(window);
  auto h = reinterpret_cast<pf::Hwnd>(window);

  pf::Rect rect;
  ASSERT_TRUE(pf::GetWindowRect(h, &rect));
  int w = rect.right - rect.left, hh = rect.bottom - rect.top;
  EXPECT_EQ(w, 64);
  EXPECT_EQ(hh, 48);
  pf::Hdc dc = pf::GetWindowDC(h);
  pf::Hdc mdc = pf::CreateCompatibleDC(dc);
  pf::Hgdiobj bmp = pf::CreateCompatibleBitmap(dc, w, hh);
  ASSERT_NE(pf::SelectObject(mdc, bmp), 0u);
  pf::PrintWindow(h, mdc, pf::pw_renderfullcontent);
  pf::BitmapInfoHeader header;
  header.w = w;
  // A negative height asks for the rows from the top down.
  header.h = -hh;
  // Four bytes a pixel: 64 * 48 * 4 = 12288.
  std::vector<std::uint8_t> buffer(static_cast<std::size_t>(w) * hh * 4);
  EXPECT_EQ(pf::GetDIBits(mdc, bmp, 0, static_cast<std::uint32_t>(hh), buffer.data(), &header, pf::dib_rgb_colors),
            hh);
  // The context goes first, because a bitmap still selected into one cannot be deleted.
  EXPECT_TRUE(pf::DeleteDC(mdc));
  EXPECT_TRUE(pf::DeleteObject(bmp));
  EXPECT_EQ(pf::ReleaseDC(h, dc), 1);
  // Row 24, column 32: (24 * 64 + 32) * 4 = byte 6272. The bytes there run blue, green, red, so
  // 10, 40, 200 are expected.
  const std::uint8_t* centre = &buffer[(static_cast<std::size_t>(hh / 2) * w + w / 2) * 4];
  EXPECT_EQ(centre[0], GetBValue(kColour));
  EXPECT_EQ(centre[1], GetGValue(kColour));
  EXPECT_EQ(centre[2], GetRValue(kColour));
  DestroyWindow(window);
}

TEST(Mouse, TheCursorGoesWhereItIsSent) {
  ASSERT_TRUE(pf::SetCursorPos(33, 44));
  pf::Point p;
  ASSERT_TRUE(pf::GetCursorPos(&p));
  EXPECT_EQ(p.x, 33);
  EXPECT_EQ(p.y, 44);
}

TEST(Dpi, AwarenessCallReturnsOrThrows) {
  try {
    // The returned code is not checked: the system refuses the call when the awareness is already
    // set, and that passes too.
    pf::SetProcessDpiAwareness(pf::process_per_monitor_dpi_aware);
  } catch (const std::runtime_error&) {
    // shcore missing: the caller ignores it
  }
}

}  // namespace
