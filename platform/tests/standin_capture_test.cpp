// Capture and clicks on the simulated desktop.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "common/files.hpp"
#include "platform/gdi32.hpp"
#include "platform/standin/desktop.hpp"
#include "platform/user32.hpp"

namespace pf = ox::platform;

namespace {

// A 2 x 2 PPM: red, green / blue, white, plus `shade` in every channel.
std::string ppm(const std::string& name, int shade) {
  // The process id in the name keeps test programs running at the same time from overwriting each
  // other's pictures.
  std::string path = (std::filesystem::temp_directory_path() / (std::to_string(::getpid()) + name)).string();
  std::string data = "P6\n2 2\n255\n";
  for (int px : {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF})
    for (int shift : {16, 8, 0}) data.push_back(static_cast<char>(((px >> shift) & 0xFF) ^ shade));
  ox::write_synced(path, data);
  return path;
}

struct Bitmap {
  pf::Hdc mdc;
  pf::Hgdiobj bmp;
};

// Prints the window into a fresh 2 x 2 bitmap. The window's own context serves only as the model
// for the new pair and is released here; the memory context and bitmap pass to the caller.
Bitmap printed(pf::Hwnd h) {
  pf::Hdc dc = pf::GetWindowDC(h);
  Bitmap b{pf::CreateCompatibleDC(dc), pf::CreateCompatibleBitmap(dc, 2, 2)};
  pf::SelectObject(b.mdc, b.bmp);
  pf::PrintWindow(h, b.mdc, pf::pw_renderfullcontent);
  pf::ReleaseDC(h, dc);
  return b;
}

std::vector<std::uint8_t> bits(const Bitmap& b, int height) {
  pf::BitmapInfoHeader header;
  header.w = 2;
  header.h = height;
  // Two rows of two pixels at four bytes each make 16 bytes.
  std::vector<std::uint8_t> out(16);
  EXPECT_EQ(pf::GetDIBits(b.mdc, b.bmp, 0, 2, out.data(), &header, pf::dib_rgb_colors), 2);
  return out;
}

TEST(StandinCapture, RowsTopDownOrBottomUpByTheHeaderHeight) {
  std::string path = ppm("ox_standin_a.ppm", 0);
  pf::standin::load_desktop(R"({"windows": [{"hwnd": 8, "rect": [0, 0, 2, 2], "pixels": ")" + path + R"("}]})");
  Bitmap b = printed(8);
  // Each pixel is blue, green, red, 255. The first eight bytes are the top row, red then green;
  // the last eight are blue then white.
  std::vector<std::uint8_t> top_down = {0, 0, 255, 255, 0, 255, 0, 255, 255, 0, 0, 255, 255, 255, 255, 255};
  EXPECT_EQ(bits(b, -2), top_down);
  // Bottom-up order swaps the two 8-byte rows but leaves the pixels within a row alone.
  std::vector<std::uint8_t> bottom_up(top_down.begin() + 8, top_down.end());
  bottom_up.insert(bottom_up.end(), top_down.begin(), top_down.begin() + 8);
  EXPECT_EQ(bits(b, 2), bottom_up);
  // a bitmap selected into a context outlives DeleteObject
  EXPECT_FALSE(pf::DeleteObject(b.bmp));
  // Deleting the context lets go of the bitmap, which is why the second DeleteObject succeeds.
  EXPECT_TRUE(pf::DeleteDC(b.mdc));
  EXPECT_TRUE(pf::DeleteObject(b.bmp));
  std::remove(path.c_str());
}

TEST(StandinCapture, AClickInsideTheAreaRedrawsOnce) {
  std::string a = ppm("ox_standin_a.ppm", 0), b = ppm("ox_standin_b.ppm", 0xFF);
  pf::standin::load_desktop(R"({"windows": [{"hwnd": 8, "rect": [0, 0, 2, 2], "pixels": ")" + a +
                            R"(", "clicks": [{"area": [10, 10, 12, 12], "pixels": ")" + b + R"("}]}]})");
  // Byte 2 is the red channel of the top left pixel: 255 in the first picture, 0 in the inverted
  // one. Each call prints the window anew.
  auto first_red = [] { return bits(printed(8), -2)[2]; };
  pf::SetCursorPos(12, 10);  // right edge: outside
  pf::mouse_event(pf::mouseeventf_leftdown, 0, 0, 0, 0);
  pf::mouse_event(pf::mouseeventf_leftup, 0, 0, 0, 0);
  EXPECT_EQ(first_red(), 255);
  // Inside the area on both axes, since 10 <= 11 < 12. The picture changes only when the button
  // comes up.
  pf::SetCursorPos(11, 11);
  pf::mouse_event(pf::mouseeventf_leftdown, 0, 0, 0, 0);
  EXPECT_EQ(first_red(), 255);  // the button is still down
  pf::mouse_event(pf::mouseeventf_leftup, 0, 0, 0, 0);
  EXPECT_EQ(first_red(), 0);
  std::remove(a.c_str());
  std::remove(b.c_str());
}

}  // namespace
