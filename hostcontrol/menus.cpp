/*
 * Finds command ids in menu trees. Three of the lookups share search(), which stops at the first
 * nonzero value of a per-item test, and differ in that test and in their depth limit. fallback and
 * focus_timeline walk fixed levels instead and choose a menu by its shape. A result of 0 means
 * nothing was found, which is why counts() must refuse 0 as an id.
 */
#include "hostcontrol/menus.hpp"

#include <functional>
#include <string>

#include "common/pytext.hpp"
#include "hostcontrol/constants.hpp"
#include "platform/user32.hpp"

namespace hostcontrol {

namespace pf = ox::platform;

namespace {

// What GetMenuStringW gives for an item by position into the module's
// buffer of 256 wide characters.
std::string caption(Hmenu menu, int position) {
  return pf::GetMenuStringW(menu, static_cast<std::uint32_t>(position), 255, MF_BYPOSITION);
}

std::string without_ampersands(std::string_view s) {
  std::string out;
  for (char c : s)
    if (c != '&') out += c;
  return out;
}

// The value an item gives when it matches, else 0.
using ItemTest = std::function<std::int32_t(Hmenu, int)>;

// Depth-first in position order, each item tested before its submenu is
// searched; submenus are entered while depth is below `limit`.
std::int32_t search(Hmenu menu, std::int64_t depth, std::int64_t limit, const ItemTest& test) {
  // The count is -1 for an invalid handle, so the loop does not run.
  int count = pf::GetMenuItemCount(menu);
  for (int i = 0; i < count; ++i) {
    if (std::int32_t hit = test(menu, i)) return hit;
    Hmenu sub = pf::GetSubMenu(menu, i);
    // With a start depth of 0 and a limit of 3, the menus at depths 0, 1, 2 and 3 are searched,
    // four levels in all.
    if (sub && depth < limit)
      if (std::int32_t hit = search(sub, depth + 1, limit, test)) return hit;
  }
  return 0;
}

}  // namespace

// -1 and 4294967295 are the same 32 bits; the 64-bit parameter can hold either form.
bool counts(std::int64_t id) { return id != 0 && id != -1 && id != 4294967295; }

std::int32_t find(Hmenu menu, std::int64_t depth) {
  return search(menu, depth, 3, [](Hmenu m, int i) { return pf::GetMenuItemID(m, i) == OPTICAL_FLOW ? OPTICAL_FLOW : 0; });
}

std::int32_t item_by_text(Hmenu menu, std::string_view text, std::int64_t depth) {
  return search(menu, depth, 4, [text](Hmenu m, int i) {
    std::string c = caption(m, i);
    std::int32_t id = pf::GetMenuItemID(m, i);
    // Without a tab, find gives npos and the whole caption is kept. "&Open\tCtrl+O" is compared as
    // "Open".
    std::string_view shown = std::string_view(c).substr(0, c.find('\t'));
    return without_ampersands(shown) == text && counts(id) ? id : 0;
  });
}

std::int32_t item_by_accel(Hmenu menu, std::string_view accel, const Lower& lower, std::int64_t depth) {
  return search(menu, depth, 3, [accel, &lower](Hmenu m, int i) {
    std::string c = caption(m, i);
    std::int32_t id = pf::GetMenuItemID(m, i);
    std::size_t tab = c.rfind('\t');
    // An item without a tab has no accelerator, so even an empty `accel` does not match it.
    if (tab == std::string::npos) return 0;
    return lower(ox::strip_ws(std::string_view(c).substr(tab + 1))) == accel && counts(id) ? id : 0;
  });
}

std::int32_t fallback(Hmenu top) {
  // Positions count from 0: this is the third menu.
  Hmenu clip = pf::GetSubMenu(top, 2);
  if (!clip) return 0;
  for (int i = 0, n = pf::GetMenuItemCount(clip); i < n; ++i) {
    Hmenu vo = pf::GetSubMenu(clip, i);
    if (!vo) continue;
    for (int j = 0, m = pf::GetMenuItemCount(vo); j < m; ++j) {
      Hmenu ti = pf::GetSubMenu(vo, j);
      // Requiring all three ids to count rules out separators and nested submenus among the items.
      if (ti && pf::GetMenuItemCount(ti) == 3 && counts(pf::GetMenuItemID(ti, 0)) &&
          counts(pf::GetMenuItemID(ti, 1)) && counts(pf::GetMenuItemID(ti, 2)))
        return pf::GetMenuItemID(ti, 2);
    }
  }
  return 0;
}

std::int32_t focus_timeline(Hmenu top, std::string_view name) {
  Hmenu win = 0;
  for (int i = 0, n = pf::GetMenuItemCount(top); i < n; ++i) {
    Hmenu sub = pf::GetSubMenu(top, i);
    // The loop goes on after a match, so a later large menu replaces an earlier one.
    if (sub && pf::GetMenuItemCount(sub) > 25) win = sub;
  }
  if (!win) return 0;
  std::int32_t last = 0;
  for (int j = 0, n = pf::GetMenuItemCount(win); j < n; ++j) {
    Hmenu b = pf::GetSubMenu(win, j);
    if (!b) continue;
    for (int k = 0, m = pf::GetMenuItemCount(b); k < m; ++k) {
      std::string c = caption(b, k);
      std::int32_t id = pf::GetMenuItemID(b, k);
      // The whole caption is compared here, any tab included, unlike in item_by_text.
      if (without_ampersands(c) == name && counts(id)) last = id;
    }
  }
  return last;
}

}  // namespace hostcontrol
