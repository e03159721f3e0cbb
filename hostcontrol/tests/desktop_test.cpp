// The core's calls on the simulated desktop.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/json.hpp"
#include "hostcontrol/delivery.hpp"
#include "hostcontrol/windows.hpp"
#include "platform/standin/desktop.hpp"
#include "platform/user32.hpp"

namespace pf = ox::platform;
using ox::platform::standin::clock_ms;
using ox::platform::standin::journal;
using ox::platform::standin::load_desktop;

namespace {

// The names of the platform calls recorded so far, in order, each read from the "call" text of a
// JSON line.
std::vector<std::string> calls() {
  std::vector<std::string> names;
  for (const auto& line : journal()) names.push_back(ox::json_parse(line).find("call")->as_string());
  return names;
}

TEST(Foreground, AttachesAroundTheChangeAndPauses) {
  // Window 6 is in front and belongs to thread 9, so foreground(4) cannot return early and has to
  // attach thread 3 to it.
  load_desktop(R"({"thread": 3, "foreground": 6, "windows": [{"hwnd": 4, "pid": 1}, {"hwnd": 6, "pid": 2, "thread": 9}]})");
  hostcontrol::foreground(4);
  EXPECT_EQ(pf::GetForegroundWindow(), 4u);
  // The simulated clock has moved by the one pause and nothing else.
  EXPECT_EQ(clock_ms(), 400);
  // The last GetForegroundWindow is the test's own call from the expectation above.
  std::vector<std::string> expected{"GetForegroundWindow", "GetCurrentThreadId", "GetWindowThreadProcessId",
                                    "AttachThreadInput",   "SetForegroundWindow", "AttachThreadInput",
                                    "Sleep",               "GetForegroundWindow"};
  EXPECT_EQ(calls(), expected);
}

TEST(EditorWindows, ImageNameComparedInLowerCase) {
  // Window 4 matches despite its mixed case and forward slashes. Window 6 has the editor's name
  // only as a directory; its file is x.exe.
  load_desktop(R"({"windows": [
      {"hwnd": 4, "pid": 1, "image": "C:/Adobe/ADOBE Premiere PRO.exe", "menu": [{"caption": "a", "id": 1}]},
      {"hwnd": 6, "pid": 2, "image": "C:\\Adobe\\Adobe Premiere Pro.exe\\x.exe", "menu": [{"caption": "a", "id": 1}]}]})");
  EXPECT_EQ(hostcontrol::editor_windows(), (std::vector<pf::Hwnd>{4}));
}

}  // namespace
