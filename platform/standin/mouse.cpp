// The mouse and DPI awareness on the simulated desktop.
#include "platform/shcore.hpp"
#include "platform/standin/model.hpp"
#include "platform/user32.hpp"

namespace ox::platform {

using standin::Locked;
using standin::num;
using standin::snum;

bool GetCursorPos(Point* point) {
  Locked d;
  *point = d->cursor;
  d->note("GetCursorPos", {}, Json(true), {{"point", Json(JsonArray{snum(d->cursor.x), snum(d->cursor.y)})}});
  return true;
}

bool SetCursorPos(int x, int y) {
  Locked d;
  // The position is taken as given, with no clamping to a screen, and later clicks are tested
  // against it.
  d->cursor = {x, y};
  d->note("SetCursorPos", {snum(x), snum(y)}, Json(true));
  return true;
}

void mouse_event(std::uint32_t flags, std::uint32_t dx, std::uint32_t dy, std::uint32_t data,
                 std::uintptr_t extra_info) {
  Locked d;
  // Noted before the click runs, so that "(redrawn)" entries follow the call that caused them. dx
  // and dy are only journalled and do not move the cursor.
  d->note("mouse_event", {num(flags), num(dx), num(dy), num(data), num(extra_info)}, nullptr,
          {{"cursor", Json(JsonArray{snum(d->cursor.x), snum(d->cursor.y)})}});
  if (flags & mouseeventf_leftup) d->click();
}

std::int32_t SetProcessDpiAwareness(int value) {
  Locked d;
  // Throws before the note below, so a call the system lacks leaves no journal entry.
  d->require("SetProcessDpiAwareness");
  d->note("SetProcessDpiAwareness", {snum(value)}, snum(0));
  return 0;
}

}  // namespace ox::platform
