/*
 * Applies a speed curve to a clip by editing the project's XML as text, with patterns and spans
 * instead of a parsed tree. apply() finds the clip, turns the curve into keyframe rows, points the
 * clip at two new objects, moves the items behind it and adds the objects before the root's end
 * tag. These edits are made to one string in memory, and the destination is touched only by the
 * final write_gz. A span or view into that string holds only until the next edit, so positions are
 * looked up again after a change.
 */
#include "remap/apply.hpp"

#include <algorithm>
#include <cmath>

#include "common/interrupt.hpp"
#include "common/numtext.hpp"
#include "remap/guard.hpp"
#include "remap/project.hpp"
#include "remap/ripple.hpp"
#include "remap/scan.hpp"

namespace remap {

namespace {

const char* const kNotFound = "the clip was not found in the saved project (save the project and try again)";
const std::string_view kRootEnd = "</PremiereData>";

// These patterns expect one exact spelling: a single space, double quotes, and no space before the
// slash. A tag written in another way is not found.
const Pattern kTimeRemappingRef(R"re(<TimeRemapping ObjectRef="(\d+)"/>)re");
const Pattern kKeyframesRef(R"re(<Keyframes ObjectRef="(\d+)"/>)re");
const Pattern kUpperBound(R"re(<UpperBound>([^<]+)</UpperBound>)re");
const Pattern kOutPoint(R"re(<OutPoint>(-?\d+)</OutPoint>)re");
const Pattern kInPoint(R"re(<InPoint>(-?\d+)</InPoint>)re");
const Pattern kSourceRef(R"re(<Source ObjectRef="\d+"/>)re");
const Pattern kObjectId(R"re(ObjectID="(\d+)")re");

// Points are judged in order, so a bad pair is reported before an unreadable point that follows
// it. With 4 points given and 2 read, the pair 0 and 1 is compared first, then i = 2 throws the
// stored fault.
void check_curve(const Curve& pts) {
  if (!pts.sized) throw *pts.fault;
  if (pts.size < 2) throw ox::Error::value("bad curve");
  for (std::size_t i = 1; i < pts.size; ++i) {
    if (i >= pts.points.size()) throw *pts.fault;
    const Point &a = pts.points[i - 1], &b = pts.points[i];
    // A NaN passes every comparison below, and NaN keyframes would be written.
    bool finite = std::isfinite(a.t) && std::isfinite(a.s) && std::isfinite(b.t) && std::isfinite(b.s);
    // Time must rise strictly. The source position may stay level, and a dip of up to 1e-09
    // passes.
    if (!finite || b.s < a.s - 1e-09 || b.t <= a.t) throw ox::Error::value("bad curve");
  }
}

std::string_view group_or_fail(const Pattern& p, std::string_view s) {
  auto m = p.find(s);
  if (!m) no_match();
  return m->group;
}

// Seconds of source the curve's fractions refer to.
double source_length(std::string_view s, std::string_view clip, double given) {
  if (given > 0) return given;
  // A clip that is already remapped is followed through two references to the UpperBound of its
  // TimeComponentParam, where new_objects() stores the source length. Its In and Out points would
  // not do: retimed_clip() sets them to 0 and the new duration.
  if (auto old = kTimeRemappingRef.find(clip)) {
    std::string_view remap = text_of(s, block(s, "TimeRemapping", old->group));
    std::string_view param = text_of(s, block(s, "TimeComponentParam", group_or_fail(kKeyframesRef, remap)));
    return ox::float_from_text(group_or_fail(kUpperBound, param));
  }
  std::int64_t out = tick_of(group_or_fail(kOutPoint, clip));
  std::int64_t in = tick_of(group_or_fail(kInPoint, clip));
  return true_divide(subtract(out, in).as_int(), TICKS);
}

// 1 + the largest object id of the project.
std::int64_t next_id(std::string_view s) {
  // Stays at -1 when no id is seen, since the pattern admits no minus sign; 0 is therefore a valid
  // largest id.
  std::int64_t top = -1;
  kObjectId.each(s, [&](const Match& m) {
    auto id = ox::read_int(m.group);
    if (!id) throw ox::Error(ox::ErrorKind::OverflowError, "object id too large");
    top = std::max(top, *id);
  });
  if (top < 0) throw ox::Error::value("max() arg is an empty sequence");
  return add(top, std::int64_t{1}).as_int();
}

// Replaces the first match of `p` in x by `put`.
void replace_first(std::string& x, const Pattern& p, std::string_view put) {
  if (auto m = p.find(x)) x.replace(m->start, m->end - m->start, put);
}

// Works on its own copy of the clip's text. Old remapping references are dropped by copying only
// the stretches between them, then a single new one is placed right after the Source reference.
// The In point becomes 0 because the new keyframe rows count their time from 0.
std::string retimed_clip(std::string clip, std::int64_t new_ticks, std::int64_t nid) {
  replace_first(clip, kOutPoint, "<OutPoint>" + std::to_string(new_ticks) + "</OutPoint>");
  replace_first(clip, kInPoint, "<InPoint>0</InPoint>");
  static const Pattern any_remapping(R"re(<TimeRemapping ObjectRef="\d+"/>)re");
  std::string kept;
  std::size_t pos = 0;
  any_remapping.each(clip, [&](const Match& m) {
    kept.append(clip, pos, m.start - pos);
    pos = m.end;
  });
  kept.append(clip, pos);
  if (auto m = kSourceRef.find(kept))
    kept.insert(m->end, "<TimeRemapping ObjectRef=\"" + std::to_string(nid) + "\"/>");
  // With the old references removed, finding no tag here means there was no Source reference to
  // put the new one behind.
  if (kept.find("<TimeRemapping") == std::string::npos) throw ox::Error::value("clip has no source");
  return kept;
}

std::string new_objects(std::int64_t nid, double src_len, const std::string& rows) {
  // Both ids are unused because nid lies above the largest one in the project: if that is 17, the
  // objects get 18 and 19, and the clip refers to 18.
  const std::string remap_id = std::to_string(nid), param_id = int_text(add(nid, std::int64_t{1}));
  return "<TimeRemapping ObjectID=\"" + remap_id +
         "\" ClassID=\"ace5148e-9c9b-40ed-9f82-64cb67308464\" Version=\"2\">\n"
         "\t\t<Keyframes ObjectRef=\"" + param_id + "\"/>\n"
         "\t</TimeRemapping>\n\t"
         "<TimeComponentParam ObjectID=\"" + param_id +
         "\" ClassID=\"278ae1f9-ab7b-4dff-a53c-21029a399a9d\" Version=\"9\">\n"
         "\t\t<Name>Speed</Name>\n"
         "\t\t<IsLocked>false</IsLocked>\n"
         "\t\t<DiscontinuousInterpolate>false</DiscontinuousInterpolate>\n"
         "\t\t<LowerBound>0</LowerBound>\n"
         "\t\t<UpperBound>" + ox::float_repr(ox::round_half_even(src_len, 6)) + "</UpperBound>\n"
         "\t\t<StartKeyframe>-91445760000000000,0.000000000000000000000000,0,0,0,0,0,0</StartKeyframe>\n"
         "\t\t<Keyframes>" + rows + "</Keyframes>\n"
         "\t\t<CurrentValue>1</CurrentValue>\n"
         "\t\t<Node Version=\"1\">\n"
         "\t\t\t<Properties Version=\"1\">\n"
         "\t\t\t\t<ECP.Slider.Expanded>true</ECP.Slider.Expanded>\n"
         "\t\t\t</Properties>\n"
         "\t\t</Node>\n"
         "\t\t<ParameterID>-1</ParameterID>\n"
         "\t</TimeComponentParam>\n";
}

// The first sequence listing item iid (and named seq when one is given).
const std::pair<std::string, std::vector<std::string>>* owner_of(const SequenceMap& map, const std::string& iid,
                                                                 const std::optional<std::string>& seq) {
  for (const auto& entry : map) {
    // If the named sequence does not list the item, the result is nullptr, and apply() then
    // neither ripples nor renames.
    if (seq && entry.first != *seq) continue;
    if (std::find(entry.second.begin(), entry.second.end(), iid) != entry.second.end()) return &entry;
  }
  return nullptr;
}

// Puts `name` as the text of the first Name element after the sequence's opening tag.
void rename_sequence(std::string& s, const std::string& uid, const std::string& name) {
  // The closing quote is part of the search text, so a uid of "ab" does not match "abc".
  std::string head = "<Sequence ObjectUID=\"" + uid + "\"";
  std::size_t at = Needle(head).find(s);
  if (at == npos) return;
  const Needle name_open("<Name>");
  // A Name counts only if the next "<" after its text starts its own end tag; one with child
  // elements is passed over. The 6 added to open is the length of "<Name>".
  for (std::size_t open = name_open.find(s, at + head.size()); open != npos; open = name_open.find(s, open + 1)) {
    std::size_t text = open + 6;
    std::size_t close = s.find('<', text);
    if (close != std::string::npos && s.compare(close, 7, "</Name>") == 0) {
      s.replace(text, close - text, name);
      return;
    }
  }
}

}  // namespace

ApplyResult apply(const ApplyRequest& rq) {
  std::string s = read_text(rq.src);
  // A program's interrupt (common/interrupt.hpp) ends the run between its steps.
  ox::throw_if_interrupted();
  // The clip edit below swaps only In and Out points and time-remapping
  // references, so this map also holds for the edited text.
  const SequenceMap seqs = sequences(s);
  auto found = find_item(s, rq.start, rq.end, rq.seq, seqs);
  if (!found) throw ox::Error::value(kNotFound);
  const std::string iid = *found;
  check_curve(rq.pts);

  Span clip_span = clip_of(s, iid);
  // A view into s, so it must not be used after the replace below.
  std::string_view clip = text_of(s, clip_span);
  const double src_len = source_length(s, clip, rq.src_len);
  if (rq.frame_ticks_fault) throw *rq.frame_ticks_fault;
  NativeRows rows = native_rows(rq.pts.points, src_len, rq.frame_ticks);
  const std::int64_t nid = next_id(s);
  const std::string objects = new_objects(nid, src_len, rows.text);

  std::string edited = retimed_clip(std::string(clip), rows.ticks, nid);
  s.replace(clip_span.start, clip_span.end - clip_span.start, edited);

  const auto* owner = owner_of(seqs, iid, rq.seq);
  // The item is located again because the replaced clip text may have changed length and moved
  // what follows it.
  const std::int64_t old_end = start_end(text_of(s, item(s, iid).span)).second;
  // New length minus old length. With a start of 1000, an old end of 5000 and 6000 new ticks, d is
  // 6000 - 4000 = 2000.
  const Number d = subtract(rows.ticks, subtract(old_end, rq.start));
  shift(s, iid, d, true);
  if (d.truth() && owner) s = ripple(s, owner->second, iid, rq.end, d);

  // The root's end tag lies at the end of the text, where a backward search finds it at once.
  if (s.rfind(kRootEnd) == std::string::npos) throw ox::Error::value("unexpected project file");
  if (owner && rq.name_fault) throw *rq.name_fault;
  if (rq.name && !rq.name->empty() && owner) rename_sequence(s, owner->first, *rq.name);
  // Searched for again, since a new sequence name of another length moves the end tag.
  s.insert(s.rfind(kRootEnd), objects);
  ox::throw_if_interrupted();

  // The source is read and tested only when the copy fails. If the source fails the same test, the
  // copy is still written.
  auto guard = [&] {
    if (!wellformed(s) && wellformed(read_bytes(rq.src)))
      throw ox::Error::value("the project copy would not be well formed (the original is): nothing was written");
  };
  // The guard reads s while it is being compressed, so s must not change during this call.
  write_gz(rq.dst, s, guard, rq.threads);
  return {rows.ticks, true_divide(rows.ticks, TICKS), d, src_len, rq.pts.size};
}

}  // namespace remap
