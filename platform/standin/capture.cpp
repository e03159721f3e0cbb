// Window capture on the simulated desktop: a window "draws" the PPM of its
// scenario into the bitmap of a memory device context.
#include <algorithm>
#include <cstring>

#include "platform/gdi32.hpp"
#include "platform/standin/model.hpp"
#include "platform/standin/pixels.hpp"

namespace ox::platform {

using standin::GdiObject;
using standin::Locked;
using standin::num;
using standin::snum;

namespace {

// Finds a handle only if it has the wanted kind, so a bitmap passed where a context is expected
// counts as unknown. The pointer refers to the entry in the desktop's table and must not be used
// once that entry is erased.
GdiObject* object(standin::Desktop& d, Handle h, GdiObject::Kind kind) {
  auto it = d.gdi.find(h);
  return it != d.gdi.end() && it->second.kind == kind ? &it->second : nullptr;
}

Handle add(standin::Desktop& d, GdiObject o) {
  Handle h = d.new_handle();
  d.gdi[h] = std::move(o);
  return h;
}

}  // namespace

bool GetWindowRect(Hwnd window, Rect* rect) {
  Locked d;
  const auto* w = d->window(window);
  // For an unknown window the caller's *rect stays untouched, while the log shows a rectangle of
  // zeros.
  if (w) *rect = w->rect;
  Rect r = w ? w->rect : Rect{};
  d->note("GetWindowRect", {num(window)}, Json(w != nullptr),
          {{"rect", Json(JsonArray{snum(r.left), snum(r.top), snum(r.right), snum(r.bottom)})}});
  return w != nullptr;
}

// Each successful call adds a new context, which stays in the table until ReleaseDC gets it with
// the same window.
Hdc GetWindowDC(Hwnd window) {
  Locked d;
  Hdc dc = 0;
  if (d->window(window)) {
    GdiObject o;
    o.kind = GdiObject::Kind::WindowDc;
    o.window = window;
    dc = add(*d, std::move(o));
  }
  d->note("GetWindowDC", {num(window)}, num(dc));
  return dc;
}

int ReleaseDC(Hwnd window, Hdc dc) {
  Locked d;
  auto* o = object(*d, dc, GdiObject::Kind::WindowDc);
  // The window must be the one the context was made for; otherwise nothing is erased and the
  // result is 0.
  bool released = o && o->window == window;
  if (released) d->gdi.erase(dc);
  d->note("ReleaseDC", {num(window), num(dc)}, snum(released ? 1 : 0));
  return released ? 1 : 0;
}

bool PrintWindow(Hwnd window, Hdc dc, std::uint32_t flags) {
  Locked d;
  const auto* w = d->window(window);
  auto* mdc = object(*d, dc, GdiObject::Kind::MemoryDc);
  // Drawing needs a memory context with a bitmap put in by SelectObject; a window context leaves
  // `bmp` null and the call fails.
  auto* bmp = mdc ? object(*d, mdc->chosen, GdiObject::Kind::Bitmap) : nullptr;
  bool drawn = w && bmp;
  // A known window without pixels still counts as drawn, and the bitmap keeps its former content.
  if (drawn && !w->pixels.empty()) {
    standin::Pixels p = standin::read_ppm(w->pixels);
    // Only the common area is copied: a 100x50 image in an 80x60 bitmap fills 80x50 and leaves the
    // last ten rows as they were.
    int width = std::min(p.width, bmp->width), height = std::min(p.height, bmp->height);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        // Image and bitmap may differ in width, so each offset uses its own. Pixel (2, 1) of an
        // image 4 wide starts at byte (1 * 4 + 2) * 3 = 18.
        const std::uint8_t* rgb = &p.rgb[(static_cast<std::size_t>(y) * p.width + x) * 3];
        std::uint8_t* px = &bmp->bgra[(static_cast<std::size_t>(y) * bmp->width + x) * 4];
        // Red, green and blue become blue, green, red and a fixed 255: 10, 20, 30 is stored as 30,
        // 20, 10, 255.
        px[0] = rgb[2];
        px[1] = rgb[1];
        px[2] = rgb[0];
        px[3] = 255;
      }
  }
  d->note("PrintWindow", {num(window), num(dc), num(flags)}, Json(drawn),
          {{"pixels", Json(w ? w->pixels : std::string())}});
  return drawn;
}

// The source context is only logged, so the call succeeds for 0 too.
Hdc CreateCompatibleDC(Hdc dc) {
  Locked d;
  GdiObject o;
  o.kind = GdiObject::Kind::MemoryDc;
  Hdc made = add(*d, std::move(o));
  d->note("CreateCompatibleDC", {num(dc)}, num(made));
  return made;
}

Hgdiobj CreateCompatibleBitmap(Hdc dc, int width, int height) {
  Locked d;
  Hgdiobj made = 0;
  // Negative sizes are refused here because the casts below would turn them into huge ones.
  if (d->gdi.count(dc) && width >= 0 && height >= 0) {
    GdiObject o;
    o.kind = GdiObject::Kind::Bitmap;
    o.width = width;
    o.height = height;
    // Four bytes a pixel, so 3x2 takes 24. The zeros are what GetDIBits returns for parts never
    // drawn.
    o.bgra.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4, 0);
    made = add(*d, std::move(o));
  }
  d->note("CreateCompatibleBitmap", {num(dc), snum(width), snum(height)}, num(made));
  return made;
}

Hgdiobj SelectObject(Hdc dc, Hgdiobj chosen) {
  Locked d;
  auto* mdc = object(*d, dc, GdiObject::Kind::MemoryDc);
  Hgdiobj previous = 0;
  if (mdc && object(*d, chosen, GdiObject::Kind::Bitmap)) {
    // 0 already means failure, so the first selection returns 1 and later ones the handle of the
    // bitmap they replace.
    previous = mdc->chosen ? mdc->chosen : 1;  // 1: the context's own stock bitmap
    mdc->chosen = chosen;
  }
  d->note("SelectObject", {num(dc), num(chosen)}, num(previous));
  return previous;
}

bool DeleteDC(Hdc dc) {
  Locked d;
  // Erasing the context also ends its hold on the chosen bitmap, which DeleteObject can then
  // delete.
  bool deleted = object(*d, dc, GdiObject::Kind::MemoryDc) && d->gdi.erase(dc);
  d->note("DeleteDC", {num(dc)}, Json(deleted));
  return deleted;
}

bool DeleteObject(Hgdiobj gone) {
  Locked d;
  // A bitmap still selected into a context cannot be deleted.
  bool selected = std::any_of(d->gdi.begin(), d->gdi.end(), [gone](const auto& o) {
    return o.second.kind == GdiObject::Kind::MemoryDc && o.second.chosen == gone;
  });
  // The kind test keeps contexts from being erased here; they go through ReleaseDC or DeleteDC.
  bool deleted = !selected && object(*d, gone, GdiObject::Kind::Bitmap) && d->gdi.erase(gone);
  d->note("DeleteObject", {num(gone)}, Json(deleted));
  return deleted;
}

int GetDIBits(Hdc dc, Hgdiobj bitmap, std::uint32_t start, std::uint32_t lines, void* bits,
              BitmapInfoHeader* header, std::uint32_t usage) {
  Locked d;
  const auto* bmp = object(*d, bitmap, GdiObject::Kind::Bitmap);
  int copied = 0;
  // Nothing is scaled or converted: the header must ask for 32 uncompressed bits per pixel and the
  // bitmap's exact size, with either sign of the height. Otherwise no lines are copied.
  bool readable = bmp && d->gdi.count(dc) && header && header->b == 32 && header->c == 0 &&
                  header->w == bmp->width && std::abs(header->h) == bmp->height;
  if (readable && bits) {
    bool top_down = header->h < 0;
    std::size_t row = static_cast<std::size_t>(bmp->width) * 4;
    // Stops at the bitmap's end: with height 10, start 8 and 5 lines asked for, 2 are copied. A
    // start past the end gives 0.
    for (std::uint32_t i = 0; i < lines && start + i < static_cast<std::uint32_t>(bmp->height); ++i, ++copied) {
      // Scan line n counts from the top of a top-down DIB, else from the bottom.
      std::uint32_t n = start + i;
      std::size_t source = top_down ? n : static_cast<std::size_t>(bmp->height) - 1 - n;
      // The target offset uses i, not n, so the first line asked for lands at the start of `bits`.
      // The caller's buffer must hold the copied lines at width * 4 bytes each.
      std::memcpy(static_cast<std::uint8_t*>(bits) + i * row, bmp->bgra.data() + source * row, row);
    }
  }
  // Stays empty when no header was passed, so the call is still logged.
  JsonArray head;
  if (header)
    head = {num(header->s), snum(header->w), snum(header->h), num(header->p), num(header->b), num(header->c),
            num(header->si), snum(header->x), snum(header->y), num(header->u), num(header->i)};
  d->note("GetDIBits", {num(dc), num(bitmap), num(start), num(lines), Json(std::move(head)), num(usage)},
          snum(copied));
  return copied;
}

}  // namespace ox::platform
