// Hit testing, display scale, the system folder and code pages on the
// system's own user32 and kernel32.
#include <windows.h>

#include <gtest/gtest.h>

#include <stdexcept>

#include "common/pytext.hpp"
#include "platform/screen.hpp"
#include "platform/system.hpp"
#include "platform/tests/test_window.hpp"

namespace pf = ox::platform;

namespace {

TEST(Screen, TheWindowAtAPointAndItsDpi) {
  HWND window = ox::test::open_window(L"OxScreenTest", WS_EX_TOPMOST, WS_POPUP | WS_VISIBLE, 40, 30, 80, 60);
  ASSERT_NE(window, nullptr);
  auto h = reinterpret_cast<pf::Hwnd>(window);
  EXPECT_EQ(pf::WindowFromPoint({60, 50}), h);
  EXPECT_NE(pf::WindowFromPoint({200, 200}), h);
  try {
    EXPECT_GE(pf::GetDpiForWindow(h), 96u);
    EXPECT_EQ(pf::GetDpiForWindow(0), 0u);
  } catch (const std::runtime_error&) {
    // a system before the call: the caller takes 96
  }
  DestroyWindow(window);
}

TEST(System, FolderAndCodePages) {
  std::string folder = ox::ascii_lower(pf::GetSystemDirectoryW());
  EXPECT_EQ(folder.substr(folder.size() - 9), "\\system32") << folder;
  EXPECT_NE(pf::GetOEMCP(), 0u);
  EXPECT_EQ(pf::MultiByteToWideChar(850, "Gau\xe1scher"), "Gau\xc3\x9fscher");
  EXPECT_EQ(pf::MultiByteToWideChar(866, "\x90\xa0"), "\xd0\xa0\xd0\xb0");
  EXPECT_EQ(pf::MultiByteToWideChar(pf::cp_utf8, "a\xff" "b"), "a\xef\xbf\xbd" "b");
  EXPECT_EQ(pf::MultiByteToWideChar(850, ""), "");
}

}  // namespace
