// user32 on the simulated desktop: each call reads or changes the desktop
// and leaves an entry in its journal.
#include "platform/user32.hpp"

#include <vector>

#include "platform/standin/model.hpp"
#include "platform/standin/text.hpp"

namespace ox::platform {

using standin::Locked;
using standin::num;
using standin::snum;

namespace {

// The item at `position`, or the first item with command id `id` found
// depth-first.
const standin::MenuItem* item_of(const standin::Desktop& d, Hmenu menu, std::uint32_t item, bool by_position) {
  // An unknown menu handle gives no list, so the callers treat a bad menu and a missing item the
  // same way.
  const auto* items = d.menu(menu);
  if (!items) return nullptr;
  // A position counts only this menu's own items and never enters a submenu. With 3 items,
  // position 2 is the last one and position 3 gives null.
  if (by_position) return item < items->size() ? &(*items)[item] : nullptr;
  for (const auto& it : *items) {
    // An item that opens a submenu is never matched by its own id: the search goes into its
    // submenu at that point, before the items that follow it. Of two items sharing an id, the one
    // met first wins.
    if (!it.sub && static_cast<std::uint32_t>(it.id) == item) return &it;
    if (it.sub)
      if (const auto* found = item_of(d, it.sub, item, false)) return found;
  }
  return nullptr;
}

}  // namespace

// The handles are copied under the lock and visited after it is released, so the visitor can
// itself call functions that take the lock. The copy also fixes the list: windows opened or closed
// by the visitor do not change what is visited.
bool EnumWindows(const std::function<bool(Hwnd)>& visit) {
  std::vector<Hwnd> handles;
  {
    Locked d;
    JsonArray listed;
    for (const auto& w : d->windows) {
      // Only top-level windows are listed, in the order in which the desktop holds them.
      if (w.parent) continue;
      handles.push_back(w.hwnd);
      listed.push_back(num(w.hwnd));
    }
    // The journal names the whole list before the first visit, so it also holds windows that a
    // visitor stopping early never sees.
    d->note("EnumWindows", {}, Json(true), {{"windows", Json(std::move(listed))}});
  }
  for (Hwnd h : handles)
    if (!visit(h)) break;
  return true;
}

bool IsWindowVisible(Hwnd window) {
  Locked d;
  const auto* w = d->window(window);
  bool visible = w && w->visible;
  d->note("IsWindowVisible", {num(window)}, Json(visible));
  return visible;
}

std::string GetClassNameW(Hwnd window, int max_count) {
  Locked d;
  const auto* w = d->window(window);
  std::string name = w ? standin::clip_to_buffer(w->class_name, max_count) : std::string();
  d->note("GetClassNameW", {num(window), snum(max_count)}, Json(name));
  return name;
}

std::uint32_t GetWindowThreadProcessId(Hwnd window, std::uint32_t* process_id) {
  Locked d;
  const auto* w = d->window(window);
  // A window that does not exist writes 0 here, so the caller never reads a stale process id.
  if (process_id) *process_id = w ? w->pid : 0;
  std::uint32_t thread = w ? w->thread : 0;
  d->note("GetWindowThreadProcessId", {num(window)}, num(thread), {{"pid", num(w ? w->pid : 0)}});
  return thread;
}

Hmenu GetMenu(Hwnd window) {
  Locked d;
  const auto* w = d->window(window);
  Hmenu menu = w ? w->menu : 0;
  d->note("GetMenu", {num(window)}, num(menu));
  return menu;
}

Hmenu GetSubMenu(Hmenu menu, int position) {
  Locked d;
  // A negative position is turned away before the cast, which would make a huge unsigned number of
  // it.
  const auto* item = position < 0 ? nullptr : item_of(*d, menu, static_cast<std::uint32_t>(position), true);
  Hmenu sub = item ? item->sub : 0;
  d->note("GetSubMenu", {num(menu), snum(position)}, num(sub));
  return sub;
}

int GetMenuItemCount(Hmenu menu) {
  Locked d;
  const auto* items = d->menu(menu);
  int count = items ? static_cast<int>(items->size()) : -1;
  d->note("GetMenuItemCount", {num(menu)}, snum(count));
  return count;
}

std::int32_t GetMenuItemID(Hmenu menu, int position) {
  Locked d;
  const auto* item = position < 0 ? nullptr : item_of(*d, menu, static_cast<std::uint32_t>(position), true);
  // The condition covers both tests: -1 for a missing item or one that opens a submenu, otherwise
  // the item's own id.
  std::int32_t id = !item || item->sub ? -1 : item->id;
  d->note("GetMenuItemID", {num(menu), snum(position)}, snum(id));
  return id;
}

std::string GetMenuStringW(Hmenu menu, std::uint32_t item, int max_count, std::uint32_t flags) {
  Locked d;
  // Without mf_byposition the number is a command id, and the search then includes submenus.
  const auto* found = item_of(*d, menu, item, (flags & mf_byposition) != 0);
  std::string caption = found ? standin::clip_to_buffer(found->caption, max_count) : std::string();
  d->note("GetMenuStringW", {num(menu), num(item), snum(max_count), num(flags)}, Json(caption));
  return caption;
}

bool PostMessageW(Hwnd window, std::uint32_t message, std::uintptr_t wparam, std::intptr_t lparam) {
  Locked d;
  bool exists = d->window(window) != nullptr;
  // The entry is written before the command runs, so the journal shows the message ahead of its
  // effects. Messages other than wm_command are only recorded.
  d->note("PostMessageW", {num(window), num(message), num(wparam), snum(lparam)}, Json(exists));
  if (exists && message == wm_command) d->command(window, static_cast<std::int64_t>(wparam));
  return exists;
}

std::intptr_t SendMessageTimeoutW(Hwnd window, std::uint32_t message, std::uintptr_t wparam, std::intptr_t lparam,
                                  std::uint32_t flags, std::uint32_t timeout_ms, std::uintptr_t* result) {
  Locked d;
  JsonArray args{num(window), num(message), num(wparam), snum(lparam), num(flags), num(timeout_ms)};
  const auto* w = d->window(window);
  bool handled = false;
  // Waiting moves the simulated clock. A hung window uses up the whole timeout, or no time with
  // smto_abortifhung; a window that does not exist uses none.
  if (w && w->hung) {
    if (!(flags & smto_abortifhung)) d->advance(timeout_ms);
  } else if (w) {
    // A window busy for exactly the timeout still answers. With a timeout of 200, busy_ms 200 is
    // handled after 200 ms, while busy_ms 300 fails, also after 200 ms.
    handled = w->busy_ms <= static_cast<std::int64_t>(timeout_ms);
    d->advance(handled ? w->busy_ms : timeout_ms);
  }
  if (result) *result = 0;
  d->note("SendMessageTimeoutW", std::move(args), snum(handled ? 1 : 0));
  // The command takes effect only after the wait, and not at all when the message timed out.
  if (handled && message == wm_command) d->command(window, static_cast<std::int64_t>(wparam));
  return handled ? 1 : 0;
}

Hwnd GetForegroundWindow() {
  Locked d;
  d->note("GetForegroundWindow", {}, num(d->foreground));
  return d->foreground;
}

bool SetForegroundWindow(Hwnd window) {
  Locked d;
  // A foreground lock refuses the change even for an existing window, and the foreground then
  // stays as it was.
  bool done = d->window(window) != nullptr && !d->foreground_lock;
  if (done) d->foreground = window;
  d->note("SetForegroundWindow", {num(window)}, Json(done));
  return done;
}

bool AttachThreadInput(std::uint32_t attach, std::uint32_t attach_to, bool on) {
  Locked d;
  // Both thread ids must be non-zero and different. No attachment is kept: the call is only judged
  // and recorded.
  bool done = attach && attach_to && attach != attach_to;
  d->note("AttachThreadInput", {num(attach), num(attach_to), Json(on)}, Json(done));
  return done;
}

void keybd_event(std::uint8_t virtual_key, std::uint8_t scan_code, std::uint32_t flags, std::uintptr_t extra_info) {
  Locked d;
  // The foreground window is recorded before the key acts, because the key may change the desktop.
  d->note("keybd_event", {num(virtual_key), num(scan_code), num(flags), num(extra_info)}, nullptr,
          {{"foreground", num(d->foreground)}});
  d->key(virtual_key, flags);
}

std::int32_t GetWindowLongW(Hwnd window, int index) {
  Locked d;
  const auto* w = d->window(window);
  std::int32_t value = !w ? 0 : index == gwl_exstyle ? w->exstyle : index == gwl_style ? w->style : 0;
  d->note("GetWindowLongW", {num(window), snum(index)}, snum(value));
  return value;
}

std::int32_t SetWindowLongW(Hwnd window, int index, std::int32_t value) {
  Locked d;
  auto* w = d->window(window);
  // The slot points at the field to replace. It is null for a missing window or any other index,
  // and then nothing is written and 0 is returned.
  std::int32_t* slot = !w ? nullptr : index == gwl_exstyle ? &w->exstyle : index == gwl_style ? &w->style : nullptr;
  std::int32_t previous = slot ? *slot : 0;
  if (slot) *slot = value;
  d->note("SetWindowLongW", {num(window), snum(index), snum(value)}, snum(previous));
  return previous;
}

bool SetLayeredWindowAttributes(Hwnd window, std::uint32_t color_key, std::uint8_t alpha, std::uint32_t flags) {
  Locked d;
  const auto* w = d->window(window);
  // Succeeds only once ws_ex_layered is in the extended style, so SetWindowLongW has to come first
  // unless the window started with it. Colour key and alpha are only recorded.
  bool done = w && (static_cast<std::uint32_t>(w->exstyle) & ws_ex_layered);
  d->note("SetLayeredWindowAttributes", {num(window), num(color_key), num(alpha), num(flags)}, Json(done));
  return done;
}

bool SetWindowPos(Hwnd window, Hwnd insert_after, int x, int y, int width, int height, std::uint32_t flags) {
  Locked d;
  // The desktop keeps its positions and order; success means only that the window exists.
  bool exists = d->window(window) != nullptr;
  d->note("SetWindowPos",
          {num(window), num(insert_after), snum(x), snum(y), snum(width), snum(height), num(flags)}, Json(exists));
  return exists;
}

bool IsChild(Hwnd parent, Hwnd window) {
  Locked d;
  bool child = false;
  // Climbs from the window through its parents until one matches, or a top-level or missing window
  // ends the chain. If 3 lies in 2 and 2 in 1, IsChild(1, 3) fails on parent 2, climbs, and
  // matches on parent 1.
  for (const auto* w = d->window(window); w && w->parent && !child; w = d->window(w->parent))
    child = w->parent == parent;
  d->note("IsChild", {num(parent), num(window)}, Json(child));
  return child;
}

}  // namespace ox::platform
