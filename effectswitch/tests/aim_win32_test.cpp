// The check before a click on the system's own user32: a window of this
// process stands in for the editor's, and a window of another process, this
// program run again with "--cover", lies over part of it.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "common/process.hpp"
#include "common/wintext.hpp"
#include "effectswitch/aim.hpp"
#include "platform/tests/test_window.hpp"

namespace {

const wchar_t kEditorClass[] = L"OxAimEditor";
const wchar_t kCoverClass[] = L"OxAimCover";

HWND show(const wchar_t* cls, DWORD exstyle, int x, int y, int w, int h) {
  HWND window = ox::test::open_window(cls, exstyle, WS_POPUP | WS_VISIBLE, x, y, w, h, DefWindowProcW,
                                     reinterpret_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
  UpdateWindow(window);
  return window;
}

void pump(int ms) {
  auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < until) {
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

// The covering window: 100 x 100 pixels from (200, 100), on top, until the
// process is ended.
int cover() {
  show(kCoverClass, WS_EX_TOPMOST, 200, 100, 100, 100);
  for (;;) pump(1000);
}

std::string self() {
  wchar_t path[MAX_PATH];
  DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
  return ox::wide_to_utf8(std::wstring_view(path, n));
}

TEST(Aim, AClickReachesTheEditorOnlyWhereNoOtherProgramsWindowLies) {
  HWND editor = show(kEditorClass, 0, 100, 100, 300, 200);
  ASSERT_NE(editor, nullptr);
  pump(100);
  auto h = reinterpret_cast<ox::platform::Hwnd>(editor);
  EXPECT_TRUE(effectswitch::reaches(h, 150, 150));
  EXPECT_TRUE(effectswitch::reaches(h, 250, 150));

  ox::Child other({self(), "--cover"}, ox::Output::Discard, ox::Output::Discard);
  HWND covering = nullptr;
  for (int i = 0; i < 200 && !covering; ++i) {
    pump(50);
    covering = FindWindowW(kCoverClass, nullptr);
  }
  ASSERT_NE(covering, nullptr);
  pump(200);
  EXPECT_FALSE(effectswitch::reaches(h, 250, 150));  // under the other program's window
  EXPECT_TRUE(effectswitch::reaches(h, 150, 150));   // beside it
  EXPECT_FALSE(effectswitch::reaches(h, 1, 1));      // outside the editor
  other.kill();
  DestroyWindow(editor);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "--cover") == 0) return cover();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
