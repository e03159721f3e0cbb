/*
 * Finds one clip in a saved project by its Start and End and reduces its time-remapping keyframes
 * to a few normalised points. The path runs from the clip's text through two ObjectRef lookups to
 * the keyframe text, which is parsed into rows, expanded into a dense curve, resampled, scaled by
 * the source length and thinned. A clip that is not found raises an error, while one without a
 * usable curve gives a reading whose has is false. The views taken on the way point into the
 * project text, which must outlive them.
 */
#include "remap/read_curve.hpp"

#include <algorithm>
#include <cmath>

#include "common/error.hpp"
#include "common/interp.hpp"
#include "common/numtext.hpp"
#include "remap/keyframes.hpp"
#include "remap/numeric.hpp"
#include "remap/project.hpp"
#include "remap/scan.hpp"

namespace remap {

namespace {

// The first "<Keyframes>([^<]*)</Keyframes>", empty when there is none.
std::string_view keyframe_text(std::string_view param) {
  static const Pattern p(R"re(<Keyframes>([^<]*)</Keyframes>)re");
  auto m = p.find(param);
  return m ? m->group : std::string_view{};
}

// The dense curve: rows joined by straight lines, 7-8 ramps expanded into
// eight samples under a linearly changing speed.
void dense_curve(const std::vector<KeyframeRow>& r, Series& X, Series& Y) {
  X = {static_cast<double>(r[0].time)};
  Y = {r[0].source};
  for (std::size_t i = 0; i + 1 < r.size(); ++i) {
    const KeyframeRow &a = r[i], &b = r[i + 1];
    // A 7-8 pair whose times do not increase is also joined by a straight line, so D is positive
    // wherever it divides below.
    if (!(a.type == 7 && b.type == 8 && b.time > a.time)) {
      X.push_back(static_cast<double>(b.time));
      Y.push_back(b.source);
      continue;
    }
    // Seconds between two rows' times, as the host divides ints.
    auto seconds = [](std::int64_t from, std::int64_t to) { return true_divide(subtract(to, from).as_int(), TICKS); };
    const double D = seconds(a.time, b.time);
    std::optional<double> va, vb;
    if (i > 0 && a.time > r[i - 1].time)
      va = (a.source - r[i - 1].source) / seconds(r[i - 1].time, a.time);
    if (i + 2 < r.size() && r[i + 2].time > b.time)
      vb = (r[i + 2].source - b.source) / seconds(b.time, r[i + 2].time);
    const double avg = (b.source - a.source) / D;
    // A missing speed is chosen so that the two average to avg, but not below zero: avg 1 with vb
    // 0.5 gives va 1.5, while vb 3 would give -1 and so gives 0.
    if (!va && !vb) va = vb = avg;
    else if (!va) va = std::max(0.0, 2 * avg - *vb);
    else if (!vb) vb = std::max(0.0, 2 * avg - *va);
    // Scales both speeds so that the ramp covers the source between a and b: va 1, vb 3 and avg 1
    // give 0.5. Speeds summing to about zero keep 1.0, which avoids a division by zero.
    const double k = *va + *vb > 1e-09 ? avg / ((*va + *vb) / 2) : 1.0;
    const double span = static_cast<double>(subtract(b.time, a.time).as_int());
    for (int j = 1; j <= 8; ++j) {
      const double u = j / 8.0;
      X.push_back(static_cast<double>(a.time) + span * u);
      // The source covered is the integral of the speed: with va 0, vb 2, D 4 and k 1, the halfway
      // sample adds 1 of the full 4.
      Y.push_back(a.source + k * ((*va * u) * D + ((((*vb - *va) * u) * u) * D) / 2));
    }
    Y.back() = b.source;
  }
}

}  // namespace

std::vector<KeyframeRow> parse_rows(std::string_view text) {
  std::size_t first = text.find_first_not_of(';');
  text = first == npos ? std::string_view{} : text.substr(first, text.find_last_not_of(';') + 1 - first);
  std::vector<KeyframeRow> rows;
  // An empty text still runs once, and its empty row is dropped for lack of commas.
  for (std::size_t pos = 0; pos <= text.size();) {
    std::size_t stop = std::min(text.find(';', pos), text.size());
    std::string_view row = text.substr(pos, stop - pos);
    pos = stop + 1;
    // Fields 1 to 3 of at least three; the rest are not read.
    std::size_t c1 = row.find(','), c2 = c1 == npos ? npos : row.find(',', c1 + 1);
    if (c2 == npos) continue;
    std::size_t c3 = std::min(row.find(',', c2 + 1), row.size());
    auto time = ox::read_int(row.substr(0, c1));
    auto source = ox::read_float(row.substr(c1 + 1, c2 - c1 - 1));
    auto type = ox::read_int(row.substr(c2 + 1, c3 - c2 - 1));
    if (time && source && type) rows.push_back({*time, *source, *type});
  }
  return rows;
}

CurveReading read_curve(const CurveQuery& q) {
  std::string s = read_text(q.src);
  // Raised only after the project was read, so a file that cannot be read is reported first.
  if (q.ticks_fault) throw *q.ticks_fault;
  // An int beyond 64 bits equals no tick of the project.
  auto iid = q.start && q.end ? find_item(s, *q.start, *q.end, q.seq) : std::nullopt;
  if (!iid) throw ox::Error::value("the clip was not found in the saved project");
  std::string_view clip = text_of(s, clip_of(s, *iid));

  static const Pattern remap_ref(R"re(<TimeRemapping ObjectRef="(\d+)"/>)re");
  static const Pattern keyframes_ref(R"re(<Keyframes ObjectRef="(\d+)"/>)re");
  static const Pattern upper_bound(R"re(<UpperBound>([^<]+)</UpperBound>)re");
  auto ref = remap_ref.find(clip);
  if (!ref) return {};
  auto kf = keyframes_ref.find(text_of(s, block(s, "TimeRemapping", ref->group)));
  if (!kf) return {};
  std::string_view param = text_of(s, block(s, "TimeComponentParam", kf->group));

  std::vector<KeyframeRow> rows = parse_rows(keyframe_text(param));
  std::erase_if(rows, [](const KeyframeRow& r) { return r.time < 0; });
  if (rows.size() < 2) return {};
  auto ub = upper_bound.find(param);
  const double src_len = ub ? ox::float_from_text(ub->group) : rows.back().source;
  // Written as a negation so that a NaN length is turned away too.
  if (!(src_len > 0)) return {};
  const std::int64_t total = subtract(rows.back().time, rows.front().time).as_int();
  if (total <= 0) return {};

  Series X, Y;
  dense_curve(rows, X, Y);
  const Series gx = linspace(X.front(), X.back(), 241);
  Series gy = ox::interp(gx, X, Y);
  for (double& y : gy) y /= src_len;
  const Series ys = running_max(gy);

  if (q.max_kf_fault) throw *q.max_kf_fault;
  double tol = 0.002;
  std::vector<std::int64_t> keep;
  while (true) {
    // Each pass thins the full curve afresh at a tolerance half as large again. The loop ends once
    // that passes 0.5, so more than max_kf points can remain.
    keep = rdp(ys, tol);
    if (static_cast<double>(keep.size()) <= q.max_kf || tol > 0.5) break;
    tol *= 1.5;
  }

  CurveReading out;
  out.has = true;
  out.len = true_divide(total, TICKS);
  out.src_len = src_len;
  out.rows = rows.size();
  Series kx, ky;
  for (std::int64_t i : keep) {
    const auto k = static_cast<std::size_t>(i);
    out.pts.emplace_back(ox::round_half_even((gx[k] - gx[0]) / (gx.back() - gx[0]), 6), ox::round_half_even(ys[k], 6));
    kx.push_back(gx[k]);
    ky.push_back(ys[k]);
  }
  const Series drawn = ox::interp(gx, kx, ky);
  for (std::size_t i = 0; i < ys.size(); ++i) {
    const double e = std::fabs(ys[i] - drawn[i]);
    // Keeps the larger distance; once err is NaN it stays NaN.
    if (std::isnan(e) || e > out.err || i == 0) out.err = std::isnan(out.err) ? out.err : e;
  }
  return out;
}

}  // namespace remap
