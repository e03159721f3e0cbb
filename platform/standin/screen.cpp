// Hit testing and display scale on the simulated desktop.
#include "platform/screen.hpp"

#include "platform/standin/model.hpp"

namespace ox::platform {

using standin::Locked;
using standin::num;
using standin::snum;

Hwnd WindowFromPoint(Point point) {
  Locked d;
  Hwnd found = 0;
  // The list runs front to back, so the first hit is the topmost window; child windows count as
  // well. A rect from 0 to 10 holds 9 but not 10.
  for (const auto& w : d->windows)
    if (w.visible && point.x >= w.rect.left && point.x < w.rect.right && point.y >= w.rect.top &&
        point.y < w.rect.bottom) {
      found = w.hwnd;
      break;
    }
  d->note("WindowFromPoint", {snum(point.x), snum(point.y)}, num(found));
  return found;
}

std::uint32_t GetDpiForWindow(Hwnd window) {
  Locked d;
  d->require("GetDpiForWindow");
  const auto* w = d->window(window);
  // An unknown window gives 0, and that result is journalled too.
  std::uint32_t dpi = w ? w->dpi : 0;
  d->note("GetDpiForWindow", {num(window)}, num(dpi));
  return dpi;
}

}  // namespace ox::platform
