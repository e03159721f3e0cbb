/*
 * Builds a simulated desktop from scenario JSON and plays out its reactions on a virtual clock.
 * Callers reach the one process-wide state through Locked, which takes the mutex and loads the
 * scenario if needed before handing out the desktop. Commands, Enter presses and foreground
 * changes become events: schedule runs those already due and queues the others until advance
 * carries the clock to them. A click acts at once, without an event. What happens is passed to
 * note, which keeps the entry in memory and, when a journal path is set, appends it to that file.
 */
#include "platform/standin/desktop.hpp"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <stdexcept>

#include "common/error.hpp"
#include "common/files.hpp"
#include "common/paths.hpp"
#include "platform/standin/model.hpp"
#include "platform/user32.hpp"

namespace ox::platform::standin {

namespace {

// A missing key and null both give the fallback. true counts as 1 and false as 0, while a fraction
// or a text throws.
std::int64_t int_of(const Json& object, const char* key, std::int64_t fallback) {
  const Json* v = object.find(key);
  if (!v || v->is_null()) return fallback;
  if (v->is_bool()) return v->as_bool() ? 1 : 0;
  if (!std::holds_alternative<std::int64_t>(v->value()))
    throw std::runtime_error(std::string("scenario: \"") + key + "\" must be an integer");
  return v->as_int();
}

bool bool_of(const Json& object, const char* key, bool fallback) {
  const Json* v = object.find(key);
  if (!v || v->is_null()) return fallback;
  if (!v->is_bool()) throw std::runtime_error(std::string("scenario: \"") + key + "\" must be true or false");
  return v->as_bool();
}

std::string text_of(const Json& object, const char* key, std::string fallback) {
  const Json* v = object.find(key);
  if (!v || v->is_null()) return fallback;
  if (!v->is_string()) throw std::runtime_error(std::string("scenario: \"") + key + "\" must be a string");
  return v->as_string();
}

// The result refers into object, which must outlive it. A missing key gives the static empty list,
// so that reference stays valid too.
const JsonArray& list_of(const Json& object, const char* key) {
  static const JsonArray none;
  const Json* v = object.find(key);
  if (!v || v->is_null()) return none;
  if (!v->is_array()) throw std::runtime_error(std::string("scenario: \"") + key + "\" must be a list");
  return v->as_array();
}

Rect rect_of(const Json& object, const char* key) {
  const JsonArray& v = list_of(object, key);
  if (v.empty()) return {};
  if (v.size() != 4) throw std::runtime_error(std::string("scenario: \"") + key + "\" must be [left, top, right, bottom]");
  std::int32_t c[4];
  for (int i = 0; i < 4; ++i) {
    if (!std::holds_alternative<std::int64_t>(v[i].value()))
      throw std::runtime_error(std::string("scenario: \"") + key + "\" must hold integers");
    c[i] = static_cast<std::int32_t>(v[i].as_int());
  }
  return {c[0], c[1], c[2], c[3]};
}

// The mutex guards the other members. direct is set by load_desktop and makes Locked ignore
// OX_DESKTOP from then on; loaded tells an empty source from no load at all.
struct Global {
  std::mutex mutex;
  Desktop desktop;
  bool direct = false;
  bool loaded = false;
  std::string source;
};

Global& global() {
  static Global g;
  return g;
}

// The journal is set up before load, because a foreground change with "at" 0 runs inside load and
// writes its entry there. Mode "wb" empties a file that already exists.
void reset(Desktop& d, const std::string& scenario, const std::string& journal_path) {
  d = Desktop{};
  d.journal_path = journal_path;
  if (!journal_path.empty()) {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(journal_path.c_str(), "wb"), &std::fclose);
    if (!f) throw std::runtime_error("cannot write the journal " + journal_path);
  }
  d.load(scenario);
}

}  // namespace

// The pointer holds only until windows changes, since opening or closing a window shifts the
// elements.
Window* Desktop::window(Hwnd h) {
  auto it = std::find_if(windows.begin(), windows.end(), [h](const Window& w) { return w.hwnd == h; });
  return it == windows.end() ? nullptr : &*it;
}

const std::vector<MenuItem>* Desktop::menu(Hmenu m) const {
  auto it = menus.find(m);
  return it == menus.end() ? nullptr : &it->second;
}

Hwnd Desktop::free_hwnd() {
  Hwnd h = 0x10000;
  while (window(h)) h += 2;
  return h;
}

Hmenu Desktop::free_hmenu() {
  Hmenu m = 0x20000;
  while (menus.count(m)) m += 2;
  return m;
}

Hmenu Desktop::add_menu(const Json& menu) {
  const Json* items = &menu;
  Hmenu handle = 0;
  if (menu.is_object()) {
    handle = static_cast<Hmenu>(int_of(menu, "hmenu", 0));
    items = menu.find("items");
    if (!items) throw std::runtime_error("scenario: a menu object needs \"items\"");
  }
  if (!items->is_array()) throw std::runtime_error("scenario: a menu is a list of items");
  if (!handle) handle = free_hmenu();
  if (menus.count(handle)) throw std::runtime_error("scenario: menu handle used twice");
  // Reserves the handle before the submenus are built. An unnumbered menu at 0x20000 then gives
  // its first unnumbered submenu 0x20002; without this line both would get 0x20000 and the outer
  // menu would overwrite the inner one.
  menus[handle];
  std::vector<MenuItem> built;
  for (const Json& item : items->as_array()) {
    MenuItem m;
    m.caption = text_of(item, "caption", "");
    // Going through 32 unsigned bits lets an id be written either way: 4294967295 and -1 both
    // become -1.
    m.id = static_cast<std::int32_t>(static_cast<std::uint32_t>(int_of(item, "id", 0)));
    if (const Json* sub = item.find("sub")) m.sub = add_menu(*sub);
    built.push_back(std::move(m));
  }
  menus[handle] = std::move(built);
  return handle;
}

Hwnd Desktop::open(const Json& description, std::uint32_t pid, std::uint32_t thread) {
  if (!description.is_object()) throw std::runtime_error("scenario: a window is an object");
  Window w;
  w.hwnd = static_cast<Hwnd>(int_of(description, "hwnd", 0));
  if (!w.hwnd) w.hwnd = free_hwnd();
  if (window(w.hwnd)) throw std::runtime_error("scenario: window handle used twice");
  w.pid = static_cast<std::uint32_t>(int_of(description, "pid", pid));
  // A window opened by a command inherits the thread of the commanded window. One from the
  // scenario's list comes with thread 0 and gets 1000 plus its pid, so pid 42 gives 1042.
  w.thread = static_cast<std::uint32_t>(int_of(description, "thread", thread ? thread : 1000 + w.pid));
  w.parent = static_cast<Hwnd>(int_of(description, "parent", 0));
  std::string image = text_of(description, "image", "");
  // Without an image the pid is not registered here, so OpenProcess fails for it unless
  // "processes" lists it.
  if (!image.empty()) processes[w.pid].image = image;
  w.class_name = text_of(description, "class", "#32770");
  w.visible = bool_of(description, "visible", true);
  w.style = static_cast<std::int32_t>(int_of(description, "style", 0));
  w.exstyle = static_cast<std::int32_t>(int_of(description, "exstyle", 0));
  if (const Json* m = description.find("menu"); m && !m->is_null()) w.menu = add_menu(*m);
  w.hung = bool_of(description, "hung", false);
  w.busy_ms = int_of(description, "busy", 0);
  if (const Json* c = description.find("commands")) {
    if (!c->is_object()) throw std::runtime_error("scenario: \"commands\" must be an object");
    for (const auto& [id, reaction] : c->as_object()) w.commands[std::stoll(id)] = reaction;
  }
  w.close_on_enter = bool_of(description, "close_on_enter", false);
  w.close_after_ms = int_of(description, "close_after", 0);
  w.rect = rect_of(description, "rect");
  w.pixels = text_of(description, "pixels", "");
  for (const Json& c : list_of(description, "clicks")) w.clicks.push_back({rect_of(c, "area"), text_of(c, "pixels", "")});
  w.dpi = static_cast<std::uint32_t>(int_of(description, "dpi", 96));
  Hwnd h = w.hwnd;
  windows.insert(windows.begin(), std::move(w));
  return h;
}

void Desktop::load(const std::string& scenario) {
  Json root = scenario.empty() ? Json(JsonObject{}) : json_parse(scenario);
  if (!root.is_object()) throw std::runtime_error("scenario: the desktop is an object");
  thread = static_cast<std::uint32_t>(int_of(root, "thread", 1));
  // Read before the windows, so that an image given with a window replaces the one listed for the
  // same pid, while denied stays.
  for (const Json& p : list_of(root, "processes")) {
    Process& proc = processes[static_cast<std::uint32_t>(int_of(p, "pid", 0))];
    proc.image = text_of(p, "image", "");
    proc.denied = bool_of(p, "denied", false);
  }
  // Automatic handles follow the opening order: of two unnumbered windows the back one gets
  // 0x10000 and the front one 0x10002.
  const JsonArray& described = list_of(root, "windows");
  // Opening puts each window in front: open the last first.
  for (auto it = described.rbegin(); it != described.rend(); ++it) open(*it, 0, 0);
  // Set before the changes below, so that a change already due replaces it.
  foreground = static_cast<Hwnd>(int_of(root, "foreground", 0));
  foreground_lock = bool_of(root, "foreground_lock", false);
  for (const Json& change : list_of(root, "foreground_changes")) {
    Event e;
    e.due = int_of(change, "at", 0);
    e.foreground = static_cast<Hwnd>(int_of(change, "hwnd", 0));
    schedule(std::move(e));
  }
  const JsonArray& at = list_of(root, "cursor");
  if (at.size() == 2) cursor = {static_cast<std::int32_t>(at[0].as_int()), static_cast<std::int32_t>(at[1].as_int())};
  oem_code_page = static_cast<std::uint32_t>(int_of(root, "oem_code_page", 437));
  for (const Json& call : list_of(root, "missing")) {
    if (!call.is_string()) throw std::runtime_error("scenario: \"missing\" must hold call names");
    missing.push_back(call.as_string());
  }
}

void Desktop::require(const char* call) const {
  if (std::find(missing.begin(), missing.end(), call) != missing.end())
    throw std::runtime_error(std::string("the system has no ") + call);
}

void Desktop::close(Hwnd h) {
  // Handles are collected first, because the recursive calls erase from windows and would break a
  // loop over it. Children are journalled as closed before their parent.
  std::vector<Hwnd> children;
  for (const Window& w : windows)
    if (w.parent == h) children.push_back(w.hwnd);
  for (Hwnd child : children) close(child);
  windows.erase(std::remove_if(windows.begin(), windows.end(), [h](const Window& w) { return w.hwnd == h; }),
                windows.end());
  if (foreground == h) foreground = 0;
  note("(closed)", {num(h)}, nullptr);
}

void Desktop::schedule(Event e) {
  if (e.due <= now_ms) {
    if (e.close) {
      close(e.close);
    } else if (e.foreground) {
      foreground = e.foreground;
      note("(foreground)", {num(e.foreground)}, nullptr);
    } else {
      note("(opened)", {}, num(open(e.window, e.pid, e.thread)));
    }
    return;
  }
  pending_.push_back(std::move(e));
  // The stable sort keeps events with the same due time in the order they were scheduled.
  std::stable_sort(pending_.begin(), pending_.end(), [](const Event& a, const Event& b) { return a.due < b.due; });
}

void Desktop::advance(std::int64_t ms) {
  std::int64_t until = now_ms + ms;
  while (!pending_.empty() && pending_.front().due <= until) {
    Event e = std::move(pending_.front());
    pending_.erase(pending_.begin());
    // The clock must reach the due time first, or schedule would queue the event again and the
    // loop would not end. From 100, advance(50) with events due at 120 and 160 runs the first with
    // the clock at 120, stops at 150 and leaves the second pending.
    now_ms = std::max(now_ms, e.due);
    schedule(std::move(e));
  }
  now_ms = until;
}

void Desktop::command(Hwnd h, std::int64_t id) {
  Window* w = window(h);
  if (!w) return;
  auto it = w->commands.find(id);
  if (it == w->commands.end()) return;
  const Json& reaction = it->second;
  const Json* opens = reaction.find("open");
  if (!opens) return;
  std::int64_t due = now_ms + int_of(reaction, "after", 0);
  // Copied now, because an event that is already due inserts into windows inside schedule and can
  // leave w dangling.
  std::uint32_t pid = w->pid, thread = w->thread;
  // Each window opens in front of the one before it, so of [A, B] B ends up in front.
  if (opens->is_array())
    for (const Json& window : opens->as_array()) schedule({due, window, pid, thread});
  else
    schedule({due, *opens, pid, thread});
}

// Only the press of Enter counts. Its release is ignored, so that one keystroke schedules a single
// close.
void Desktop::key(std::uint8_t vk, std::uint32_t flags) {
  constexpr std::uint8_t VK_RETURN = 13;
  if (vk != VK_RETURN || (flags & keyeventf_keyup)) return;
  // A dialog takes the Enter of its child windows too.
  Window* w = window(foreground);
  while (w && !w->close_on_enter && w->parent) w = window(w->parent);
  if (w && w->close_on_enter) schedule({now_ms + w->close_after_ms, nullptr, 0, 0, w->hwnd});
}

// Every window is tested, not just the front one, and each uses up at most one reaction per click.
// Where two areas of a window overlap, the first click takes the earlier entry and the next click
// the later one. The right and bottom edges lie outside an area.
void Desktop::click() {
  for (auto& w : windows)
    for (auto it = w.clicks.begin(); it != w.clicks.end(); ++it)
      if (cursor.x >= it->area.left && cursor.x < it->area.right && cursor.y >= it->area.top &&
          cursor.y < it->area.bottom) {
        w.pixels = it->pixels;
        note("(redrawn)", {num(w.hwnd)}, Json(w.pixels));
        w.clicks.erase(it);
        break;
      }
}

void Desktop::note(const char* call, JsonArray args, Json result, JsonObject extra) {
  JsonObject entry{{"t", Json(now_ms)}, {"call", Json(call)}, {"args", Json(std::move(args))},
                   {"result", std::move(result)}};
  for (auto& member : extra) entry.push_back(std::move(member));
  entries.push_back(json_dump_compact(Json(std::move(entry))));
  if (journal_path.empty()) return;
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(journal_path.c_str(), "ab"), &std::fclose);
  if (!f) throw std::runtime_error("cannot append to the journal " + journal_path);
  std::fputs(entries.back().c_str(), f.get());
  std::fputc('\n', f.get());
}

// The mutex is held for the life of the object and is not recursive, so a thread must not create a
// second Locked while it has one.
Locked::Locked() : lock_(global().mutex) {
  Global& g = global();
  if (!g.direct) {
    std::string path = env_get("OX_DESKTOP");
    if (!g.loaded || path != g.source) {
      try {
        reset(g.desktop, path.empty() ? std::string() : read_file(path), env_get("OX_JOURNAL"));
      } catch (const Error& e) {
        throw std::runtime_error("OX_DESKTOP " + path + ": " + e.text());
      }
      // Recorded only after a successful load, so the next call tries a file that failed again
      // while OX_DESKTOP still names it.
      g.source = path;
      g.loaded = true;
    }
  }
  desktop_ = &g.desktop;
}

// Takes the mutex directly, since going through Locked could first load the file of OX_DESKTOP.
// The empty journal path keeps the entries in memory only.
void load_desktop(std::string_view scenario) {
  Global& g = global();
  std::lock_guard<std::mutex> lock(g.mutex);
  g.direct = true;
  try {
    reset(g.desktop, std::string(scenario), "");
  } catch (const Error& e) {
    throw std::runtime_error("scenario: " + e.text());
  }
}

// Returns a copy, made while the temporary Locked still holds the mutex.
std::vector<std::string> journal() { return Locked()->entries; }

std::int64_t clock_ms() { return Locked()->now_ms; }

}  // namespace ox::platform::standin
