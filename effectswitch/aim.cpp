/*
 * Compares the process of the window under a point with the editor's process.
 */
#include "effectswitch/aim.hpp"

#include "platform/screen.hpp"
#include "platform/user32.hpp"

namespace effectswitch {

namespace pf = ox::platform;

bool reaches(pf::Hwnd editor, int x, int y) {
  pf::Hwnd there = pf::WindowFromPoint({x, y});
  if (!there) return false;
  std::uint32_t editor_pid = 0, there_pid = 0;
  pf::GetWindowThreadProcessId(editor, &editor_pid);
  pf::GetWindowThreadProcessId(there, &there_pid);
  // An id stays 0 when its lookup fails; two zeros must not match.
  return editor_pid != 0 && there_pid == editor_pid;
}

}  // namespace effectswitch
