#pragma once
// A stand-in for the editor under Wine: a main window with the menus the
// module looks for and a speed dialog, run on a thread of its own, logging
// the commands and keys it receives. Wine lets no other process read a
// window's menus, so it lives in the test's process, whose image is named
// like the editor's.
#include <windows.h>

#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace fake_editor {

inline constexpr int ID_FRAME_SAMPLING = 11522;
inline constexpr int ID_FRAME_BLENDING = 11523;
inline constexpr int ID_OPTICAL_FLOW = 11524;
// The optical-flow item's id in a renumbered menu: only the menu's shape
// finds it then.
inline constexpr int ID_RENUMBERED_FLOW = 11530;
inline constexpr int ID_SPEED_DURATION = 11602;
inline constexpr int ID_PANEL = 901;
inline constexpr int ID_SEQUENCE_01 = 970;
// Not in the menus: the editor stops handling messages when it gets it,
// until it is ended.
inline constexpr int ID_HANG = 990;

// Log lines: "command ID posted|sent", "key down|up VK main|dialog",
// "dialog opened", "dialog closed text=TEXT hidden=0|1", "hang".
class Editor {
 public:
  explicit Editor(bool renumbered = false);
  ~Editor();
  Editor(const Editor&) = delete;
  Editor& operator=(const Editor&) = delete;

  HWND window() const { return window_; }
  // The log lines that start with `prefix`.
  std::vector<std::string> log(const std::string& prefix = "") const;

  // For the window procedures.
  void note(const std::string& line);
  void open_dialog();
  void dialog_closed(HWND dialog);
  void hang() const { WaitForSingleObject(release_, INFINITE); }

 private:
  void run(bool renumbered);

  HANDLE ready_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  HANDLE release_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  HWND window_ = nullptr;
  HWND dialog_ = nullptr;
  mutable std::mutex mutex_;
  std::vector<std::string> log_;
  std::thread thread_;
};

}  // namespace fake_editor
