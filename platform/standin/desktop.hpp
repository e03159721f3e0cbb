#pragma once
// The simulated desktop behind the stand-in platform calls, for tests.
//
// A scenario is a JSON object:
//   "thread":      id of the calling thread (GetCurrentThreadId), default 1
//   "foreground":  handle of the foreground window, default none
//   "foreground_lock": SetForegroundWindow fails, as under the system's
//                  foreground lock
//   "foreground_changes": [{"at": ms, "hwnd"}]: another window comes to the
//                  foreground at that moment, as when the user clicks it
//   "processes":   [{"pid", "image" (full path), "denied" (OpenProcess fails)}]
//   "windows":     top-level windows, front to back, each
//       "hwnd", "pid", "thread" (default 1000 + pid), "image" (registers the
//       process), "parent" (a child window of that one, left out of
//       EnumWindows), "class", "visible" (default true), "style", "exstyle",
//       "menu" (a menu: a list of items, or {"hmenu", "items"}; an item is
//       {"caption", "id", "sub": a menu}, {} a separator),
//       "hung" (SendMessageTimeoutW fails, at once with SMTO_ABORTIFHUNG), "busy" (milliseconds the
//       window takes over a sent message),
//       "commands": {"<id>": {"open": window or [window...], "after": ms}}: a
//       WM_COMMAND with that id opens new top-level windows in front (class
//       "#32770", the process of the commanded window unless given) `after`
//       ms later,
//       "close_on_enter": Enter pressed while the window or a child window of
//       it is in the foreground closes it, with its child windows,
//       "close_after" ms later (default at once),
//       "rect": [left, top, right, bottom] on screen (default all 0),
//       "pixels": path of a binary PPM (P6, maxval 255) of the rectangle's
//       size that PrintWindow draws (none: the window draws nothing),
//       "clicks": [{"area": [left, top, right, bottom], "pixels": path}]: a
//       left click inside the area (screen coordinates) gives the window
//       those pixels, once,
//       "dpi": the dots per inch of its display (GetDpiForWindow), default 96;
//   "cursor":      [x, y], the mouse cursor, default [0, 0];
//   "oem_code_page": GetOEMCP, default 437;
//   "missing":     names of calls the system lacks (GetDpiForWindow,
//                  SetProcessDpiAwareness): they fail as a missing function.
// WindowFromPoint finds the first visible window, front to back, whose
// "rect" holds the point. GetSystemDirectoryW is $SystemRoot/System32 ("" when
// SystemRoot is not set); MultiByteToWideChar decodes with iconv.
// Missing handles are numbered automatically.
//
// Outside tests the desktop is the scenario file named by OX_DESKTOP (read
// again whenever that variable names another file; none gives an empty
// desktop), and every call is appended to the file named by OX_JOURNAL as a
// JSON line {"t": virtual milliseconds, "call", "args", "result", ...};
// windows that reactions open and close appear as "(opened)" and "(closed)",
// a scheduled change of the foreground window as "(foreground)",
// a window that a click redraws as "(redrawn)".
// Sleep advances the virtual clock instead of waiting.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/api.hpp"

namespace ox::platform::standin {

// Replaces the desktop with `scenario` (JSON text) and restarts the clock and
// the journal; OX_DESKTOP is not looked at any more.
OX_PLATFORM_API void load_desktop(std::string_view scenario);
// The journal since the desktop was loaded, one JSON text per call.
OX_PLATFORM_API std::vector<std::string> journal();
// Virtual milliseconds since the desktop was loaded.
OX_PLATFORM_API std::int64_t clock_ms();

}  // namespace ox::platform::standin
