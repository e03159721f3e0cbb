// The module's discovery and delivery on the system's own user32, with a
// window of this process standing in for the editor's.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "common/pytext.hpp"
#include "hostcontrol/focus.hpp"
#include "hostcontrol/menus.hpp"
#include "hostcontrol/speed.hpp"
#include "hostcontrol/windows.hpp"
#include "platform/kernel32.hpp"
#include "platform/user32.hpp"

namespace pf = ox::platform;

namespace {

// Shared by all tests of the process, so a test that reads it should first reset it.
WPARAM last_command = 0;

LRESULT CALLBACK window_proc(HWND h, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_COMMAND) {
    last_command = wparam;
    return 0;
  }
  return DefWindowProcW(h, message, wparam, lparam);
}

const wchar_t kClass[] = L"OxHostcontrolTest";

// Gives each test a fresh visible window with a one-popup menu bar. The Clip popup holds the speed
// item at position 0, a separator at 1, the interpolation submenu at 2 and a non-ASCII caption at
// 3; the menu tests rely on these positions and ids.
class RealWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    WNDCLASSW wc{};
    wc.lpfnWndProc = window_proc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = kClass;
    // SetUp runs for each test, so from the second one on the class already exists and this call
    // fails. The window is then made from the first registration, and the assertion below checks
    // the outcome.
    RegisterClassW(&wc);
    HMENU interpolation = CreatePopupMenu();
    AppendMenuW(interpolation, MF_STRING, 11524, L"Optical &Flow");
    HMENU clip = CreatePopupMenu();
    AppendMenuW(clip, MF_STRING, 11602, L"&Speed/Duration...\tCtrl+R");
    AppendMenuW(clip, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(clip, MF_POPUP, reinterpret_cast<UINT_PTR>(interpolation), L"Time Interpolation");
    AppendMenuW(clip, MF_STRING, 12, L"Caf\u00e9 \u20ac");
    bar_ = CreateMenu();
    AppendMenuW(bar_, MF_POPUP, reinterpret_cast<UINT_PTR>(clip), L"&Clip");
    window_ = CreateWindowExW(0, kClass, L"editor", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, nullptr, bar_,
                              wc.hInstance, nullptr);
    ASSERT_NE(window_, nullptr);
    ShowWindow(window_, SW_SHOW);
    // The platform layer passes handles as integers, so both forms are kept: the raw ones for
    // direct system calls, these for the code under test.
    hwnd_ = reinterpret_cast<pf::Hwnd>(window_);
    bar_handle_ = reinterpret_cast<pf::Hmenu>(bar_);
  }
  // Destroying the window also destroys the menu bar attached to it, with its submenus.
  void TearDown() override { DestroyWindow(window_); }

  // Handles what is in this thread's queue.
  static void pump() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
  }

  HWND window_ = nullptr;
  HMENU bar_ = nullptr;
  pf::Hwnd hwnd_ = 0;
  pf::Hmenu bar_handle_ = 0;
};

TEST_F(RealWindow, EnumeratedWithItsThreadProcessAndClass) {
  bool seen = false;
  // The callback returns true to go on, so the enumeration stops at the first match and `seen`
  // keeps the last comparison.
  pf::EnumWindows([&](pf::Hwnd h) { return !(seen = h == hwnd_); });
  EXPECT_TRUE(seen);
  EXPECT_TRUE(pf::IsWindowVisible(hwnd_));
  EXPECT_EQ(pf::GetClassNameW(hwnd_, 64), "OxHostcontrolTest");
  // The capacity counts the terminator: 4 leaves room for three characters.
  EXPECT_EQ(pf::GetClassNameW(hwnd_, 4), "OxH");
  std::uint32_t pid = 0;
  // The fixture created the window on the test's own thread, so the two ids must agree.
  EXPECT_EQ(pf::GetWindowThreadProcessId(hwnd_, &pid), pf::GetCurrentThreadId());
  EXPECT_EQ(pid, GetCurrentProcessId());

  pf::Handle process = pf::OpenProcess(pf::process_query_limited_information, false, pid);
  ASSERT_NE(process, 0u);
  std::string image;
  EXPECT_TRUE(pf::QueryFullProcessImageNameW(process, 0, &image, 520));
  EXPECT_TRUE(ox::ascii_lower(image).ends_with("hostcontrol_win32_tests.exe")) << image;
  EXPECT_TRUE(pf::CloseHandle(process));
  // Not the editor's image: not an editor window.
  auto editors = hostcontrol::editor_windows();
  EXPECT_EQ(std::find(editors.begin(), editors.end(), hwnd_), editors.end());
}

TEST_F(RealWindow, MenusReadAndSearched) {
  EXPECT_EQ(pf::GetMenu(hwnd_), bar_handle_);
  EXPECT_EQ(pf::GetMenuItemCount(bar_handle_), 1);
  // An item that opens a submenu has no id of its own and gives -1.
  EXPECT_EQ(pf::GetMenuItemID(bar_handle_, 0), -1);
  pf::Hmenu clip = pf::GetSubMenu(bar_handle_, 0);
  ASSERT_NE(clip, 0u);
  EXPECT_EQ(pf::GetMenuItemCount(clip), 4);
  EXPECT_EQ(pf::GetMenuStringW(clip, 0, 255, pf::mf_byposition), "&Speed/Duration...\tCtrl+R");
  // The wide caption comes back as UTF-8: two bytes for the accented letter, three for the euro
  // sign.
  EXPECT_EQ(pf::GetMenuStringW(clip, 3, 255, pf::mf_byposition), "Caf\xc3\xa9 \xe2\x82\xac");
  // Position 1 is the separator, added with id 0.
  EXPECT_EQ(pf::GetMenuItemID(clip, 1), 0);
  // An ordinary item has no submenu, which gives 0, while a count on a null menu gives -1.
  EXPECT_EQ(pf::GetSubMenu(clip, 0), 0u);
  EXPECT_EQ(pf::GetMenuItemCount(0), -1);

  EXPECT_EQ(hostcontrol::find(bar_handle_), 11524);
  // The caption carries "Ctrl+R" after a tab, while the search text is in lower case.
  EXPECT_EQ(hostcontrol::item_by_accel(bar_handle_, "ctrl+r", ox::ascii_lower), 11602);
  // The caption is "Optical &Flow", so the match must ignore the ampersand, and the item lies in a
  // submenu of Clip.
  EXPECT_EQ(hostcontrol::item_by_text(bar_handle_, "Optical Flow"), 11524);
  EXPECT_EQ(hostcontrol::item_by_text(bar_handle_, "Caf\xc3\xa9 \xe2\x82\xac"), 12);
  EXPECT_EQ(hostcontrol::fallback(bar_handle_), 0);
}

TEST_F(RealWindow, CommandsPostedAndSent) {
  last_command = 0;
  EXPECT_TRUE(pf::PostMessageW(hwnd_, pf::wm_command, 77, 0));
  // A posted message waits in this thread's queue, so last_command stays 0 until pump() dispatches
  // it.
  pump();
  EXPECT_EQ(last_command, 77u);
  std::uintptr_t result = 1;
  // The window belongs to the calling thread, so the send runs window_proc directly and needs no
  // pump().
  EXPECT_NE(pf::SendMessageTimeoutW(hwnd_, pf::wm_command, 5, 0, pf::smto_abortifhung, 60000, &result), 0);
  EXPECT_EQ(last_command, 5u);
  // With no window to send to, the call reports failure as 0.
  EXPECT_EQ(pf::SendMessageTimeoutW(0, pf::wm_command, 5, 0, pf::smto_abortifhung, 1000, &result), 0);
}

TEST_F(RealWindow, HiddenOffScreenAndDialogsFound) {
  hostcontrol::hide(hwnd_);
  auto ex = static_cast<std::uint32_t>(pf::GetWindowLongW(hwnd_, pf::gwl_exstyle));
  EXPECT_EQ(ex & (pf::ws_ex_layered | pf::ws_ex_transparent | pf::ws_ex_toolwindow),
            pf::ws_ex_layered | pf::ws_ex_transparent | pf::ws_ex_toolwindow);
  RECT r;
  GetWindowRect(window_, &r);
  EXPECT_EQ(r.left, -32000);
  EXPECT_EQ(r.top, -32000);

  // "#32770" is the system's dialog class, so a plain window made from it counts as a dialog
  // without a template. With no parent it is top-level and is enumerated.
  HWND dialog = CreateWindowExW(0, L"#32770", L"speed", WS_POPUP | WS_VISIBLE, 10, 10, 100, 100, nullptr, nullptr,
                                GetModuleHandleW(nullptr), nullptr);
  ASSERT_NE(dialog, nullptr);
  auto found = hostcontrol::dialogs(GetCurrentProcessId());
  EXPECT_TRUE(found.count(reinterpret_cast<pf::Hwnd>(dialog)));
  // The editor window is in the same process, but its class name keeps it out.
  EXPECT_FALSE(found.count(hwnd_));

  // The dialog's keys may go to the dialog and its child windows only.
  HWND edit = CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE, 0, 0, 50, 20, dialog, nullptr,
                              GetModuleHandleW(nullptr), nullptr);
  ASSERT_NE(edit, nullptr);
  EXPECT_TRUE(pf::IsChild(reinterpret_cast<pf::Hwnd>(dialog), reinterpret_cast<pf::Hwnd>(edit)));
  // The relation runs one way, from the parent down to its child.
  EXPECT_FALSE(pf::IsChild(reinterpret_cast<pf::Hwnd>(edit), reinterpret_cast<pf::Hwnd>(dialog)));
  auto into_dialog = hostcontrol::window_of(GetCurrentProcessId(), reinterpret_cast<pf::Hwnd>(dialog));
  EXPECT_TRUE(into_dialog(reinterpret_cast<pf::Hwnd>(edit)));
  // IsChild is false for a window and itself, so the predicate has to accept the dialog
  // separately.
  EXPECT_TRUE(into_dialog(reinterpret_cast<pf::Hwnd>(dialog)));
  EXPECT_FALSE(into_dialog(hwnd_));
  // The hidden dialog still exists with the same class and process; only its visibility has
  // changed.
  ShowWindow(dialog, SW_HIDE);
  EXPECT_FALSE(hostcontrol::dialogs(GetCurrentProcessId()).count(reinterpret_cast<pf::Hwnd>(dialog)));
  DestroyWindow(dialog);
}

}  // namespace
