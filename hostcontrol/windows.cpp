/*
 * Finds the editor's main windows and a process's dialogs by walking the top-level windows. Each
 * callback returns true even for a window it rejects, because false would end the walk. Nothing is
 * cached, so a result describes the desktop at the time of the call.
 */
#include "hostcontrol/windows.hpp"

#include <string>
#include <string_view>

#include "common/pytext.hpp"
#include "hostcontrol/constants.hpp"
#include "platform/kernel32.hpp"
#include "platform/user32.hpp"

namespace hostcontrol {

namespace pf = ox::platform;

namespace {

// The file name at the end of a Windows path.
std::string_view file_name(std::string_view path) {
  // Both separators count: "C:\Apps/Tool.exe" gives "Tool.exe", and a path without one is returned
  // whole.
  std::size_t cut = path.find_last_of("\\/");
  return cut == std::string_view::npos ? path : path.substr(cut + 1);
}

}  // namespace

bool is_editor_process(std::uint32_t pid) {
  pf::Handle process = pf::OpenProcess(pf::process_query_limited_information, false, pid);
  if (!process) return false;
  std::string image;
  bool editor = pf::QueryFullProcessImageNameW(process, 0, &image, 520) &&
                ox::ascii_lower(file_name(image)) == EDITOR_IMAGE;
  // Reached whether or not the image could be read, so the handle does not leak.
  pf::CloseHandle(process);
  return editor;
}

std::vector<Hwnd> editor_windows() {
  std::vector<Hwnd> found;
  pf::EnumWindows([&found](Hwnd h) {
    // The window tests come first, so a process is opened only for visible windows with a menu.
    if (!pf::IsWindowVisible(h) || !pf::GetMenu(h)) return true;
    std::uint32_t pid = 0;
    pf::GetWindowThreadProcessId(h, &pid);
    if (is_editor_process(pid)) found.push_back(h);
    return true;
  });
  return found;
}

std::set<Hwnd> dialogs(std::uint32_t pid) {
  std::set<Hwnd> found;
  pf::EnumWindows([&found, pid](Hwnd h) {
    if (!pf::IsWindowVisible(h)) return true;
    std::uint32_t owner = 0;
    pf::GetWindowThreadProcessId(h, &owner);
    std::string class_name = pf::GetClassNameW(h, 63);
    if (owner == pid && class_name == "#32770") found.insert(h);
    return true;
  });
  return found;
}

}  // namespace hostcontrol
