#include "remap/ripple.hpp"

#include <algorithm>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "common/error.hpp"
#include "remap/project.hpp"
#include "remap/scan.hpp"

namespace remap {

namespace {

bool skips(const ox::Error& e) {
  return e.kind() == ox::ErrorKind::ValueError || e.kind() == ox::ErrorKind::AttributeError;
}

// The id quoted from `value` on, when a blank or ">" follows its closing quote.
std::optional<std::string_view> id_at(std::string_view s, std::size_t value) {
  std::size_t quote = s.find('"', value);
  if (quote == npos || quote + 1 >= s.size() || (s[quote + 1] != ' ' && s[quote + 1] != '>')) return std::nullopt;
  return s.substr(value, quote - value);
}

// Where the opening tags of the wanted objects are: for each id, the first
// video clip item, the first audio clip item and the first element of any
// name carrying it, as `item` looks for them.
class OpeningIndex {
 public:
  struct Openings {
    std::size_t video = npos, audio = npos, any = npos;
    std::string_view any_tag;
  };

  OpeningIndex(std::string_view s, const std::unordered_set<std::string_view>& wanted) {
    // Track items first: one search finds both kinds, and a project's other
    // objects, far more numerous, are passed over.
    static const Needle item_attr("ClipTrackItem ObjectID=\"");
    for (std::size_t at = item_attr.find(s); at != npos; at = item_attr.find(s, at + 1)) {
      if (at < 6 || s[at - 6] != '<') continue;
      std::string_view kind = s.substr(at - 5, 5);
      if (kind != "Video" && kind != "Audio") continue;
      auto id = id_at(s, at + item_attr.size());
      if (!id || !wanted.count(*id)) continue;
      Openings& o = openings_[*id];
      std::size_t& first = kind == "Video" ? o.video : o.audio;
      if (first == npos) first = at - 6;
    }
    std::unordered_set<std::string_view> rest;
    for (std::string_view id : wanted)
      if (!openings_.count(id)) rest.insert(id);
    if (rest.empty()) return;
    static const Needle attr(" ObjectID=\"");
    for (std::size_t at = attr.find(s); at != npos; at = attr.find(s, at + 1)) {
      auto id = id_at(s, at + attr.size());
      if (!id || !rest.count(*id)) continue;
      std::size_t name = word_run_start(s, at);
      if (name == at || name == 0 || s[name - 1] != '<') continue;
      Openings& o = openings_[*id];
      if (o.any == npos) o = {npos, npos, name - 1, s.substr(name, at - name)};
    }
  }

  // The span `item` gives for id, or nullopt where it raises ValueError.
  std::optional<Span> span(std::string_view s, std::string_view id) const {
    auto it = openings_.find(id);
    if (it == openings_.end()) return std::nullopt;
    const Openings& o = it->second;
    std::size_t at = o.video != npos ? o.video : o.audio != npos ? o.audio : o.any;
    std::string_view tag = o.video != npos ? "VideoClipTrackItem" : o.audio != npos ? "AudioClipTrackItem" : o.any_tag;
    std::size_t end = element_end(s, tag, at);
    if (end == npos) return std::nullopt;
    return Span{at, end};
  }

 private:
  std::unordered_map<std::string_view, Openings> openings_;
};

// Moves the item text x when its Start is at or after `from`; an item
// without End stays.
void move_if_later(std::string& x, const Number& from, const Number& d) {
  std::pair<std::int64_t, std::int64_t> se;
  try {
    se = start_end(x);
  } catch (const ox::Error& e) {
    if (skips(e)) return;
    throw;
  }
  if (at_least(se.first, from)) x = set_start_end(x, add(se.first, d), add(se.second, d));
}

}  // namespace

void shift(std::string& s, std::string_view oid, const Number& d, bool only_end) {
  Span sp = item(s, oid).span;
  std::string_view x = text_of(s, sp);
  auto [st, en] = start_end(x);
  s.replace(sp.start, sp.end - sp.start, set_start_end(x, only_end ? Number(st) : add(st, d), add(en, d)));
}

std::string ripple_one_by_one(std::string s, const std::vector<std::string>& ids, std::string_view skip,
                              const Number& from, const Number& d) {
  for (const std::string& oid : ids) {
    if (oid == skip) continue;
    std::int64_t st;
    try {
      Span sp = item(s, oid).span;
      st = start_end(text_of(s, sp)).first;
    } catch (const ox::Error& e) {
      if (skips(e)) continue;
      throw;
    }
    if (at_least(st, from)) shift(s, oid, d, false);
  }
  return s;
}

std::string ripple(std::string_view s, const std::vector<std::string>& ids, std::string_view skip,
                   const Number& from, const Number& d) {
  std::unordered_set<std::string_view> wanted(ids.begin(), ids.end());
  wanted.erase(skip);
  OpeningIndex index(s, wanted);

  // Each found item's current text, by the start of its span.
  struct Edited {
    Span span;
    std::string text;
  };
  std::unordered_map<std::string_view, std::size_t> slot_of;  // id -> index into items
  std::vector<Edited> items;
  std::unordered_map<std::size_t, std::size_t> slot_at;  // span start -> index into items
  for (std::string_view id : wanted) {
    auto sp = index.span(s, id);
    if (!sp) continue;
    auto [it, fresh] = slot_at.try_emplace(sp->start, items.size());
    if (fresh) items.push_back({*sp, std::string(s.substr(sp->start, sp->end - sp->start))});
    slot_of[id] = it->second;
  }

  std::vector<std::size_t> order(items.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return items[a].span.start < items[b].span.start; });
  for (std::size_t i = 0; i + 1 < order.size(); ++i)
    if (items[order[i]].span.end > items[order[i + 1]].span.start)
      return ripple_one_by_one(std::string(s), ids, skip, from, d);

  for (const std::string& id : ids) {
    if (id == skip) continue;
    auto slot = slot_of.find(id);
    if (slot != slot_of.end()) move_if_later(items[slot->second].text, from, d);
  }

  std::string out;
  out.reserve(s.size() + 32 * items.size());
  std::size_t pos = 0;
  for (std::size_t i : order) {
    out.append(s.substr(pos, items[i].span.start - pos));
    out.append(items[i].text);
    pos = items[i].span.end;
  }
  out.append(s.substr(pos));
  return out;
}

}  // namespace remap
