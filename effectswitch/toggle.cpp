/*
 * Brings one effect row to a wanted state by clicking its badge, and reports the outcome as a JSON
 * record. A capture of the editor gives the rows, the chosen row's state decides whether a click
 * is needed, and the badge's centre is checked for reachability before the mouse moves. With
 * verify set, a second capture afterwards tells what the click achieved.
 */
#include "effectswitch/toggle.hpp"

#include "common/hostops.hpp"
#include "effectswitch/aim.hpp"
#include "effectswitch/capture.hpp"
#include "effectswitch/rows.hpp"
#include "platform/kernel32.hpp"
#include "platform/user32.hpp"

namespace effectswitch {

namespace pf = ox::platform;

namespace {

// Takes a new capture, since the earlier one shows the state before the click; the same base keeps
// j pointing at the same place in the list.
std::vector<Row> user_rows_seen(const Glyphs& glyphs, Hwnd h, std::optional<long long> base) {
  return added(find_rows(glyphs, grab(h).gray), base);
}

}  // namespace

void click(int x, int y) {
  pf::Point saved;
  pf::GetCursorPos(&saved);
  pf::SetCursorPos(x, y);
  pf::Sleep(50);
  // The event carries no position and acts where the cursor is, so the cursor must be moved first
  // and put back only after the release.
  pf::mouse_event(pf::mouseeventf_leftdown, 0, 0, 0, 0);
  pf::Sleep(40);
  pf::mouse_event(pf::mouseeventf_leftup, 0, 0, 0, 0);
  pf::Sleep(50);
  pf::SetCursorPos(saved.x, saved.y);
}

ox::Json toggle(const Glyphs& shipped, const Editor& editor, long long j, std::optional<bool> hide, bool verify,
                std::optional<long long> base) {
  using ox::Json;
  using ox::JsonObject;
  std::optional<EditorView> view = view_editor(editor, shipped);
  if (!view) return JsonObject{{"ok", Json(false)}, {"why", Json("premiere")}};
  const Hwnd h = view->h;
  const Capture& c = view->capture;
  const Glyphs& glyphs = view->glyphs;
  std::vector<Row> rows = added(find_rows(glyphs, c.gray), base);
  auto n = static_cast<long long>(rows.size());
  if (j >= n)
    return JsonObject{{"ok", Json(false)}, {"why", Json("not visible")}, {"rows", Json(static_cast<std::int64_t>(n))}};
  const Row row = rows[ox::list_index(j, rows.size())];
  // Without a wish the state is flipped: "on" and "dim" both become "off", and "off" becomes not
  // off.
  bool off = hide.value_or(row.state != "off");
  // Only "off" against the rest matters, so asking a "dim" row to be shown changes nothing and no
  // click is made.
  if ((row.state == "off") == off)
    return JsonObject{{"ok", Json(true)}, {"changed", Json(false)}, {"state", Json(row.state)}};
  // Row positions are relative to the capture, so its screen origin is added, and half a badge at
  // the view's own scale leads to the centre.
  int x = c.left + row.x + glyphs.tw / 2, y = c.top + row.y + glyphs.th / 2;
  // Another program's window over the badge, or the editor not in front:
  // the click would land there.
  if (!reaches(h, x, y)) return JsonObject{{"ok", Json(false)}, {"why", Json("covered")}};
  click(x, y);
  // The state is null because nobody has looked at it after the click.
  if (!verify) return JsonObject{{"ok", Json(true)}, {"changed", Json(true)}, {"state", Json(nullptr)}};
  pf::Sleep(250);
  std::vector<Row> rows2 = user_rows_seen(glyphs, h, base);
  // A row counted from the end may be gone too: "?" rather than an error
  // once the click is done.
  auto n2 = static_cast<long long>(rows2.size());
  std::string st2 = j < n2 && j >= -n2 ? rows2[ox::list_index(j, rows2.size())].state : "?";
  return JsonObject{{"ok", Json((st2 == "off") == off)}, {"changed", Json(true)}, {"state", Json(st2)}};
}

}  // namespace effectswitch
