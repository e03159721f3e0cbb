// The simulated desktop: windows, menus, messages, input and processes.
#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/kernel32.hpp"
#include "platform/standin/desktop.hpp"
#include "platform/user32.hpp"

namespace pf = ox::platform;
using ox::platform::standin::clock_ms;
using ox::platform::standin::load_desktop;

namespace {

TEST(Desktop, WindowsInZOrderAndDialogsOpenInFront) {
  // Command 9 of window 4 opens window 8 after 25 ms of simulated time.
  load_desktop(R"({"windows": [{"hwnd": 4, "pid": 1, "commands": {"9": {"open": {"hwnd": 8}, "after": 25}}},
                               {"hwnd": 6, "pid": 1}]})");
  std::vector<pf::Hwnd> seen;
  auto list = [&seen] {
    seen.clear();
    // The comma expression stores the handle and then yields true, so the enumeration goes on to
    // the end.
    pf::EnumWindows([&seen](pf::Hwnd h) { return seen.push_back(h), true; });
    return seen;
  };
  EXPECT_EQ(list(), (std::vector<pf::Hwnd>{4, 6}));
  EXPECT_TRUE(pf::PostMessageW(4, pf::wm_command, 9, 0));
  // One millisecond short of the 25, so the dialog must not be there yet; the next sleep reaches
  // the moment exactly.
  pf::Sleep(24);
  EXPECT_EQ(list(), (std::vector<pf::Hwnd>{4, 6}));
  pf::Sleep(1);
  EXPECT_EQ(list(), (std::vector<pf::Hwnd>{8, 4, 6}));
  // The scenario gives window 8 neither class nor process. It gets the system's dialog class name,
  // and below the process id of window 4, which opened it.
  EXPECT_EQ(pf::GetClassNameW(8, 64), "#32770");
  std::uint32_t pid = 0;
  pf::GetWindowThreadProcessId(8, &pid);
  EXPECT_EQ(pid, 1u);
  // Only the two sleeps moved the clock, 24 + 1; the other calls take no time.
  EXPECT_EQ(clock_ms(), 25);
}

TEST(Desktop, EnumerationStopsWhenTheVisitorSaysSo) {
  load_desktop(R"({"windows": [{"hwnd": 4}, {"hwnd": 6}, {"hwnd": 8}]})");
  int visited = 0;
  // The first visit gives 1 < 2 and goes on, the second gives 2 < 2 and stops, so the third window
  // is never visited.
  pf::EnumWindows([&visited](pf::Hwnd) { return ++visited < 2; });
  EXPECT_EQ(visited, 2);
}

TEST(Desktop, EnterClosesTheForegroundDialogLater) {
  load_desktop(R"({"foreground": 4, "windows": [{"hwnd": 4, "close_on_enter": true, "close_after": 30}]})");
  // 13 is the Enter key. A release comes first, then the press; the clock stands still between
  // them, so the window is due to close at 30 ms.
  pf::keybd_event(13, 0, pf::keyeventf_keyup, 0);
  pf::keybd_event(13, 0, 0, 0);
  EXPECT_TRUE(pf::IsWindowVisible(4));
  pf::Sleep(29);
  EXPECT_TRUE(pf::IsWindowVisible(4));
  pf::Sleep(1);
  EXPECT_FALSE(pf::IsWindowVisible(4));
  // Closing the foreground window leaves no window in front; no other takes its place.
  EXPECT_EQ(pf::GetForegroundWindow(), 0u);
}

TEST(Desktop, MenuCaptionsAreClippedToTheBuffer) {
  std::string long_caption(300, 'x');
  load_desktop(R"({"windows": [{"hwnd": 4, "menu": {"hmenu": 50, "items": [{"caption": ")" + long_caption +
               R"(", "id": 3}, {"caption": "é€😀", "id": 4}]}}]})");
  // The buffer of 255 includes the terminating null, which leaves 254 characters.
  EXPECT_EQ(pf::GetMenuStringW(50, 0, 255, pf::mf_byposition).size(), 254u);
  // The caption takes 1 + 1 + 2 = 4 UTF-16 units, so 5 is the smallest buffer that holds it all.
  // With 4 only 3 units fit, and the emoji is dropped whole rather than cut in half.
  EXPECT_EQ(pf::GetMenuStringW(50, 1, 5, pf::mf_byposition), "é€😀");
  EXPECT_EQ(pf::GetMenuStringW(50, 1, 4, pf::mf_byposition), "é€");
  // Without mf_byposition, 4 is the command id of the second item, not a position.
  EXPECT_EQ(pf::GetMenuStringW(50, 4, 255, 0), "é€😀");
  EXPECT_EQ(pf::GetMenuStringW(50, 2, 255, pf::mf_byposition), "");
  EXPECT_EQ(pf::GetMenuItemCount(51), -1);
  EXPECT_EQ(pf::GetMenuItemID(50, 2), -1);
}

TEST(Desktop, SendingToAHungWindowWaitsUnlessAborted) {
  load_desktop(R"({"windows": [{"hwnd": 4, "hung": true}]})");
  // With the abort flag the call gives up at once and the clock stays at 0; without it the full
  // 5000 ms pass.
  EXPECT_EQ(pf::SendMessageTimeoutW(4, pf::wm_command, 1, 0, pf::smto_abortifhung, 5000, nullptr), 0);
  EXPECT_EQ(clock_ms(), 0);
  EXPECT_EQ(pf::SendMessageTimeoutW(4, pf::wm_command, 1, 0, 0, 5000, nullptr), 0);
  EXPECT_EQ(clock_ms(), 5000);
  EXPECT_EQ(pf::SendMessageTimeoutW(9, pf::wm_command, 1, 0, 0, 5000, nullptr), 0);
}

TEST(Desktop, ProcessImagesThroughOpenHandlesOnly) {
  load_desktop(R"({"processes": [{"pid": 7, "image": "C:\\a\\b.exe"}, {"pid": 8, "image": "C:\\c.exe", "denied": true}]})");
  EXPECT_EQ(pf::OpenProcess(pf::process_query_limited_information, false, 8), 0u);
  pf::Handle h = pf::OpenProcess(pf::process_query_limited_information, false, 7);
  ASSERT_NE(h, 0u);
  std::string path;
  // The path has 10 characters and needs room for the null as well, so 10 is too small and 11 just
  // fits.
  EXPECT_FALSE(pf::QueryFullProcessImageNameW(h, 0, &path, 10));
  EXPECT_TRUE(pf::QueryFullProcessImageNameW(h, 0, &path, 11));
  EXPECT_EQ(path, "C:\\a\\b.exe");
  EXPECT_TRUE(pf::CloseHandle(h));
  // The capacity is ample here; the call fails because the handle is closed.
  EXPECT_FALSE(pf::QueryFullProcessImageNameW(h, 0, &path, 520));
  EXPECT_FALSE(pf::CloseHandle(h));
}

// Covers text that is not complete JSON, a handle of the wrong type, a handle used twice and menu
// items that are not a list.
TEST(Desktop, MalformedScenariosAreRefused) {
  EXPECT_THROW(load_desktop("{"), std::runtime_error);
  EXPECT_THROW(load_desktop(R"({"windows": [{"hwnd": "x"}]})"), std::runtime_error);
  EXPECT_THROW(load_desktop(R"({"windows": [{"hwnd": 4}, {"hwnd": 4}]})"), std::runtime_error);
  EXPECT_THROW(load_desktop(R"({"windows": [{"menu": {"items": 3}}]})"), std::runtime_error);
}

}  // namespace
