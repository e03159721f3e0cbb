/*
 * Searches a project's XML as plain text, by pattern, without building a tree. Spans are byte
 * offsets into the text passed in, and set_start_end returns a changed copy, so spans taken
 * earlier need not fit it. Objects are joined by id: sequences resolves each sequence through its
 * track groups and tracks to item ids, find_item uses that to narrow a search by times, and
 * clip_of goes from an item through its SubClip to the VideoClip. A reference that leads nowhere
 * raises in clip_of but is skipped in sequences.
 */
#include "remap/project.hpp"

#include <unordered_map>
#include <unordered_set>

#include "common/error.hpp"
#include "common/gzip.hpp"
#include "common/pytext.hpp"
#include "remap/scan.hpp"

namespace remap {

namespace {

// The patterns fix attribute order and spacing, so a TrackItem with ObjectRef before Index does
// not match. Tracks are referenced by a text uid in ObjectURef, the other objects by a number in
// ObjectRef.
const Pattern kTrackItemRef(R"re(<TrackItem Index="\d+" ObjectRef="(\d+)"/>)re");
const Pattern kTrackRef(R"re(<Track Index="\d+" ObjectURef="([^"]+)"/>)re");
const Pattern kGroupRef(R"re(<Second ObjectRef="(\d+)"/>)re");
const Pattern kStart(R"re(<Start>(-?\d+)</Start>)re");
const Pattern kEnd(R"re(<End>(-?\d+)</End>)re");
const Pattern kSubClipRef(R"re(<SubClip ObjectRef="(\d+)"/>)re");
const Pattern kClipRef(R"re(<Clip ObjectRef="(\d+)"/>)re");

// format needs at least one %s, or the first replace throws; b is ignored when there is no second.
std::string fill(std::string_view format, std::string_view a, std::string_view b = {}) {
  std::string out(format);
  out.replace(out.find("%s"), 2, a);
  if (auto at = out.find("%s"); at != std::string::npos) out.replace(at, 2, b);
  return out;
}

[[noreturn]] void substring_not_found() { throw ox::Error::value("substring not found"); }

// "<(?:Video|Audio)NAME ID="(RUN)".*?</(?:Video|Audio)NAME>" and the like:
// an opening tag of one of a few names with its id, and the shortest run,
// line ends included, up to the first closing tag of any of those names.
struct ElementPattern {
  // heads and opens run in parallel: opens[i] starts with the text of heads[i], so each_element
  // can find a plain head first and run the pattern only there.
  ElementPattern(std::vector<std::string> names, const std::string& id_attr, const std::string& run) {
    for (const std::string& name : names) {
      heads.push_back("<" + name + " " + id_attr + "=\"");
      opens.emplace_back(heads.back() + "(" + run + ")\"");
      closes.push_back("</" + name + ">");
    }
  }
  std::vector<std::string> heads;
  std::vector<Pattern> opens;
  std::vector<std::string> closes;
};

const ElementPattern kClipTracks({"VideoClipTrack", "AudioClipTrack"}, "ObjectUID", R"re([^"]+)re");
const ElementPattern kTrackGroups({"VideoTrackGroup", "AudioTrackGroup"}, "ObjectID", R"re(\d+)re");
const ElementPattern kSequences({"Sequence"}, "ObjectUID", R"re([^"]+)re");
const ElementPattern kVideoItems({"VideoClipTrackItem"}, "ObjectID", R"re(\d+)re");

// Every match in document order; `visit` gets the captured id and the match text.
template <class Visit>
void each_element(std::string_view s, const ElementPattern& p, Visit visit) {
  // The finders are built once per text and are asked for positions that only grow.
  std::vector<NextFinder> heads, closes;
  for (const std::string& h : p.heads) heads.emplace_back(s, h);
  for (const std::string& c : p.closes) closes.emplace_back(s, c);
  std::size_t pos = 0;
  while (true) {
    std::size_t at = npos, which = 0;
    for (std::size_t i = 0; i < heads.size(); ++i)
      if (std::size_t h = heads[i].at_or_after(pos); h < at) at = h, which = i;
    if (at == npos) return;
    auto m = p.opens[which].find(s, at);
    // The pattern may match further on than this head. Then the head itself is malformed, for
    // example with an empty id, and the search resumes one byte later.
    if (!m || m->start != at) {
      pos = at + 1;
      continue;
    }
    std::size_t close = npos, stop = npos;
    for (NextFinder& c : closes)
      if (std::size_t e = c.at_or_after(m->end); e < close) close = e, stop = e + c.size();
    if (close == npos) return;  // nothing closes it, nor any later element
    visit(m->group, s.substr(at, stop - at));
    // Going on behind the closing tag keeps matches from overlapping; an element nested in a
    // visited one gets no visit of its own.
    pos = stop;
  }
}

// Puts `id -> list` into a map whose later entries replace earlier ones in place.
void put(SequenceMap& map, std::unordered_map<std::string, std::size_t>& where, std::string id,
         std::vector<std::string> list) {
  // where holds indexes, which stay right as map grows. For uids A, B, A the order stays A, B, and
  // A has the last list.
  auto [it, fresh] = where.try_emplace(id, map.size());
  if (fresh) map.emplace_back(std::move(id), std::move(list));
  else map[it->second].second = std::move(list);
}

}  // namespace

void no_match() { throw ox::Error(ox::ErrorKind::AttributeError, "'NoneType' object has no attribute 'group'"); }

std::string read_bytes(const std::string& path) { return ox::gzip_read_file(path, kMaxProjectText); }

std::string read_text(const std::string& path) {
  std::string s = read_bytes(path);
  // Offsets are later converted to characters on the assumption of valid UTF-8, so bad text is
  // refused here; read_bytes does not check.
  ox::require_utf8(s);
  return s;
}

Span block(std::string_view s, std::string_view tag, std::string_view oid) {
  std::size_t at = find_open_tag(s, tag, oid);
  // A missing opening tag names the object in the error; an opening tag without an end gives
  // "substring not found" instead.
  if (at == npos) throw ox::Error::value(fill("object %s %s not found", tag, oid));
  std::size_t end = element_end(s, tag, at);
  if (end == npos) substring_not_found();
  return {at, end};
}

SequenceMap sequences(std::string_view s) {
  // Both tables must be complete before sequences are read, since ids are resolved at once and a
  // sequence may stand before its tracks in the text.
  std::unordered_map<std::string, std::vector<std::string>> tracks, groups;
  each_element(s, kClipTracks, [&](std::string_view uid, std::string_view text) {
    std::vector<std::string> ids;
    kTrackItemRef.each(text, [&](const Match& m) { ids.emplace_back(m.group); });
    tracks[std::string(uid)] = std::move(ids);
  });
  each_element(s, kTrackGroups, [&](std::string_view id, std::string_view text) {
    std::vector<std::string> uids;
    kTrackRef.each(text, [&](const Match& m) { uids.emplace_back(m.group); });
    groups[std::string(id)] = std::move(uids);
  });
  SequenceMap map;
  std::unordered_map<std::string, std::size_t> where;
  each_element(s, kSequences, [&](std::string_view uid, std::string_view text) {
    std::vector<std::string> items;
    kGroupRef.each(text, [&](const Match& g) {
      auto group = groups.find(std::string(g.group));
      if (group == groups.end()) return;
      for (const std::string& track_uid : group->second) {
        auto track = tracks.find(track_uid);
        // Items follow the order of the groups in the sequence, then of the tracks in the group,
        // then of the items in the track.
        if (track != tracks.end()) items.insert(items.end(), track->second.begin(), track->second.end());
      }
    });
    put(map, where, std::string(uid), std::move(items));
  });
  return map;
}

ItemSpan item(std::string_view s, std::string_view iid) {
  for (std::string_view tag : {"VideoClipTrackItem", "AudioClipTrackItem"}) {
    std::size_t at = find_open_tag(s, tag, iid);
    if (at == npos) continue;
    std::size_t end = element_end(s, tag, at);
    if (end == npos) substring_not_found();
    return {std::string(tag), {at, end}};
  }
  // Fallback for an element of another name. The leading space keeps an attribute whose name
  // merely ends in ObjectID from matching.
  const Needle attr(" ObjectID=\"" + std::string(iid) + "\"");
  for (std::size_t at = attr.find(s); at != npos; at = attr.find(s, at + 1)) {
    std::size_t next = at + attr.size();
    if (next >= s.size() || (s[next] != ' ' && s[next] != '>')) continue;
    std::size_t name = word_run_start(s, at);
    // The id must be the first attribute, directly after the tag name. For a tag Foo at offset 0
    // the space is at 4 and name is 1, so tag is the three bytes before the space and the span
    // starts at 0.
    if (name == at || name == 0 || s[name - 1] != '<') continue;
    std::string_view tag = s.substr(name, at - name);
    std::size_t end = element_end(s, tag, name - 1);
    // Unlike the two known tags above, an element without an end is reported as an item not found.
    if (end == npos) break;
    return {std::string(tag), {name - 1, end}};
  }
  throw ox::Error::value(fill("item %s not found", iid));
}

std::pair<std::int64_t, std::int64_t> start_end(std::string_view x) {
  auto st = kStart.find(x);
  auto en = kEnd.find(x);
  if (!en) no_match();
  // A missing Start reads as 0, the counterpart of set_start_end, which writes no Start for 0; a
  // missing End raises.
  return {st ? tick_of(st->group) : 0, tick_of(en->group)};
}

std::string set_start_end(std::string_view x, const Number& st, const Number& en) {
  static const Pattern start_element(R"re(<Start>-?\d+</Start>)re");
  std::string out(x);
  if (auto m = start_element.find(out)) {
    // The white space before Start goes too, so no blank line stays behind.
    std::size_t from = space_run_start(out, m->start);
    out.erase(from, m->end - from);
  }
  static const Pattern end_element(R"re(<End>-?\d+</End>)re");
  // End is searched after the erase because that shifts the offsets. The new Start goes directly
  // before it: 10 and 50 write both elements, 0 and 50 only End.
  if (auto m = end_element.find(out)) {
    std::string put = "<End>" + int_text(en) + "</End>";
    if (st.truth()) put = "<Start>" + int_text(st) + "</Start>" + put;
    out.replace(m->start, m->end - m->start, put);
  }
  return out;
}

namespace {

// The one video clip item with Start start and End end among `pool`, or
// among all when there is none.
std::optional<std::string> find_in(std::string_view s, const Number& start, const Number& end,
                                   const std::unordered_set<std::string>* pool) {
  std::optional<std::string> found;
  int count = 0;
  each_element(s, kVideoItems, [&](std::string_view id, std::string_view text) {
    // The pool test comes first, so an item outside the pool is not parsed and cannot raise for a
    // missing End.
    if (pool && !pool->count(std::string(id))) return;
    auto [st, en] = start_end(text);
    if (equals(st, start) && equals(en, end)) {
      found = std::string(id);
      ++count;
    }
  });
  // Two items with the same times, say on two tracks, are ambiguous and count as not found.
  if (count != 1) return std::nullopt;
  return found;
}

}  // namespace

std::optional<std::string> find_item(std::string_view s, const Number& start, const Number& end,
                                     const std::optional<std::string>& seq, const SequenceMap& map) {
  if (!seq || seq->empty()) return find_in(s, start, end, nullptr);
  // An unknown uid leaves the pool empty, which finds nothing; only a null pool means all items.
  std::unordered_set<std::string> pool;
  for (const auto& [uid, ids] : map)
    if (uid == *seq) pool.insert(ids.begin(), ids.end());
  return find_in(s, start, end, &pool);
}

std::optional<std::string> find_item(std::string_view s, const Number& start, const Number& end,
                                     const std::optional<std::string>& seq) {
  if (!seq || seq->empty()) return find_in(s, start, end, nullptr);
  // sequences scans the whole text, so it runs only when there is a limit; a caller that already
  // has the map uses the other overload.
  return find_item(s, start, end, seq, sequences(s));
}

Span clip_of(std::string_view s, std::string_view iid) {
  Span it = item(s, iid).span;
  auto sub = kSubClipRef.find(text_of(s, it));
  if (!sub) no_match();
  Span sub_span = block(s, "SubClip", sub->group);
  auto clip = kClipRef.find(text_of(s, sub_span));
  if (!clip) no_match();
  // Only a VideoClip is looked up, so an item that leads to another kind of clip raises from
  // block.
  return block(s, "VideoClip", clip->group);
}

}  // namespace remap
