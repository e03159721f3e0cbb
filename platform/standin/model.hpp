#pragma once
// The state of the simulated desktop and its journal (see desktop.hpp).
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "common/json.hpp"
#include "platform/gdi32.hpp"
#include "platform/handles.hpp"
#include "platform/user32.hpp"

namespace ox::platform::standin {

struct MenuItem {
  std::string caption;
  std::int32_t id = 0;
  Hmenu sub = 0;
};

// A click (left button up) with the cursor inside `area` (screen
// coordinates) gives the window the pixels of `pixels`, once.
struct ClickReaction {
  Rect area;
  std::string pixels;
};

struct Window {
  Hwnd hwnd = 0;
  std::uint32_t pid = 0;
  std::uint32_t thread = 0;
  Hwnd parent = 0;  // a child window, not top-level, when set
  std::string class_name;
  bool visible = true;
  std::int32_t style = 0;
  std::int32_t exstyle = 0;
  Hmenu menu = 0;
  bool hung = false;
  std::int64_t busy_ms = 0;
  // Command id -> the reaction of the window to it.
  std::map<std::int64_t, Json> commands;
  bool close_on_enter = false;
  std::int64_t close_after_ms = 0;
  Rect rect;
  std::string pixels;  // a binary PPM of the rectangle's size; "" draws nothing
  std::vector<ClickReaction> clicks;
  std::uint32_t dpi = 96;
};

// A device context or bitmap of the GDI calls.
struct GdiObject {
  enum class Kind { WindowDc, MemoryDc, Bitmap } kind = Kind::Bitmap;
  Hwnd window = 0;     // WindowDc
  Hgdiobj chosen = 0;  // MemoryDc: the bitmap selected into it
  int width = 0, height = 0;        // Bitmap
  std::vector<std::uint8_t> bgra;  // Bitmap: top row first, 4 bytes a pixel
};

struct Process {
  std::string image;
  bool denied = false;
};

// Something that happens at a moment of the virtual clock: a window opens
// (window, its description, set), closes (close set) or comes to the
// foreground (foreground set).
struct Event {
  std::int64_t due = 0;
  Json window;
  std::uint32_t pid = 0;
  std::uint32_t thread = 0;
  Hwnd close = 0;
  Hwnd foreground = 0;
};

class Desktop {
 public:
  // Front to back.
  std::vector<Window> windows;
  std::map<Hmenu, std::vector<MenuItem>> menus;
  std::map<std::uint32_t, Process> processes;
  std::map<Handle, std::uint32_t> open_processes;  // handle -> pid
  Hwnd foreground = 0;
  bool foreground_lock = false;  // SetForegroundWindow fails
  std::uint32_t thread = 1;
  std::int64_t now_ms = 0;
  Point cursor;
  std::map<Handle, GdiObject> gdi;
  std::uint32_t oem_code_page = 437;
  // Calls this system lacks: they throw std::runtime_error.
  std::vector<std::string> missing;
  void require(const char* call) const;

  Window* window(Hwnd h);
  const std::vector<MenuItem>* menu(Hmenu m) const;

  // Builds the desktop of a scenario (JSON text).
  void load(const std::string& scenario);
  // Opens the window of `description` in front of the others.
  Hwnd open(const Json& description, std::uint32_t pid, std::uint32_t thread);
  void close(Hwnd h);
  void schedule(Event e);
  // Moves the clock forward, running what falls due on the way.
  void advance(std::int64_t ms);
  // The reaction of window `h` to the command `id`, if it has one.
  void command(Hwnd h, std::int64_t id);
  void key(std::uint8_t vk, std::uint32_t flags);
  // A left click at the cursor: the click reactions it meets.
  void click();

  Handle new_handle() { return next_handle_ += 4; }

  // Appends a journal entry; `extra` members follow "result".
  void note(const char* call, JsonArray args, Json result, JsonObject extra = {});
  std::vector<std::string> entries;
  std::string journal_path;

 private:
  Hmenu add_menu(const Json& menu);
  Hwnd free_hwnd();
  Hmenu free_hmenu();
  std::vector<Event> pending_;
  Handle next_handle_ = 0x100;
};

// Journal values of handles and unsigned numbers, and of signed ones.
inline Json num(std::uint64_t v) { return Json(static_cast<std::int64_t>(v)); }
inline Json snum(std::int64_t v) { return Json(v); }

// The desktop of this process, locked for the caller; loaded from OX_DESKTOP
// when that names a file other than the one loaded.
class Locked {
 public:
  Locked();
  Desktop* operator->() { return desktop_; }
  Desktop& operator*() { return *desktop_; }

 private:
  std::unique_lock<std::mutex> lock_;
  Desktop* desktop_;
};

}  // namespace ox::platform::standin
