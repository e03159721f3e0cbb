#include "effectswitch/rows.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <optional>
#include <string_view>

#include "effectswitch/scores.hpp"

namespace effectswitch {

namespace {

struct Hit {
  int y, x;
  const std::string* state;
  float score;
};

// Within this distance in both axes two hits are the same badge.
constexpr int same_badge = 8;
// "on" and "dim" scores this close tell the states apart no better than the
// one-row shift between them: brightness decides.
constexpr float tie_margin = 0.01f;

// A template's strokes: the pixels brighter than halfway from its median (the
// ground) to its brightest, and their mean in the template.
struct Strokes {
  cv::Mat mask;
  double brightness = 0;
};

Strokes strokes_of(const cv::Mat& tpl) {
  std::vector<std::uint8_t> values(tpl.begin<std::uint8_t>(), tpl.end<std::uint8_t>());
  std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2), values.end());
  double ground = values[values.size() / 2], brightest = *std::max_element(values.begin(), values.end());
  Strokes s;
  s.mask = tpl > (ground + brightest) / 2;
  s.brightness = cv::mean(tpl, s.mask)[0];
  return s;
}

// The best score of `map` within same_badge of (y, x), and where it lies.
std::pair<float, cv::Point> best_near(const cv::Mat& map, int y, int x) {
  cv::Rect near = cv::Rect(x - same_badge, y - same_badge, 2 * same_badge + 1, 2 * same_badge + 1) &
                  cv::Rect(0, 0, map.cols, map.rows);
  double best;
  cv::Point at;
  cv::minMaxLoc(map(near), nullptr, &best, nullptr, &at);
  return {static_cast<float>(best), at + near.tl()};
}

// A template of one state, with its strokes.
struct StateTemplate {
  std::size_t index;
  Strokes strokes;
};

std::optional<StateTemplate> template_of(const Glyphs& glyphs, std::string_view state) {
  for (std::size_t i = 0; i < glyphs.templates.size(); ++i)
    if (glyphs.templates[i].first == state) return StateTemplate{i, strokes_of(glyphs.templates[i].second)};
  return std::nullopt;
}

// Decides an "on" or "dim" hit whose best "on" and "dim" scores nearby lie
// within tie_margin: the state whose template's stroke brightness is nearest
// to that of the band under its strokes, at its best position.
void settle_on_or_dim(Hit& h, const Glyphs& glyphs, const cv::Mat& band, const std::vector<cv::Mat>& maps,
                      const StateTemplate& on, const StateTemplate& dim) {
  if (*h.state != "on" && *h.state != "dim") return;
  auto [on_score, on_at] = best_near(maps[on.index], h.y, h.x);
  auto [dim_score, dim_at] = best_near(maps[dim.index], h.y, h.x);
  if (std::abs(on_score - dim_score) > tie_margin) return;
  auto distance = [&](const StateTemplate& t, cv::Point at) {
    const cv::Mat& tpl = glyphs.templates[t.index].second;
    return std::abs(cv::mean(band(cv::Rect(at, tpl.size())), t.strokes.mask)[0] - t.strokes.brightness);
  };
  double to_on = distance(on, on_at), to_dim = distance(dim, dim_at);
  if (to_on == to_dim) return;
  std::size_t pick = to_on < to_dim ? on.index : dim.index;
  cv::Point at = to_on < to_dim ? on_at : dim_at;
  h = {at.y, at.x, &glyphs.templates[pick].first, h.score};
}

}  // namespace

std::vector<Row> find_rows(const Glyphs& glyphs, const cv::Mat& gray, double th) {
  int band_width = static_cast<int>(gray.cols * 0.45);
  cv::Mat band = gray.colRange(0, std::max(band_width, 0));
  std::vector<cv::Mat> maps = score_maps(glyphs, band);
  float limit = static_cast<float>(th);
  std::vector<Hit> hits;
  for (std::size_t i = 0; i < maps.size(); ++i) {
    const std::string* state = &glyphs.templates[i].first;
    for (int y = 0; y < maps[i].rows; ++y) {
      const float* row = maps[i].ptr<float>(y);
      for (int x = 0; x < maps[i].cols; ++x)
        if (row[x] > limit) hits.push_back({y, x, state, row[x]});
    }
  }
  std::stable_sort(hits.begin(), hits.end(), [](const Hit& a, const Hit& b) { return a.score > b.score; });

  std::vector<Hit> kept;
  for (const Hit& h : hits)
    if (std::none_of(kept.begin(), kept.end(), [&](const Hit& k) {
          return std::abs(k.y - h.y) <= same_badge && std::abs(k.x - h.x) <= same_badge;
        }))
      kept.push_back(h);
  if (kept.empty()) return {};
  std::optional<StateTemplate> on = template_of(glyphs, "on"), dim = template_of(glyphs, "dim");
  if (on && dim)
    for (Hit& h : kept) settle_on_or_dim(h, glyphs, band, maps, *on, *dim);

  // Columns keyed round(x / 4), halves to even; groups in order of first
  // appearance, best score first.
  std::vector<long long> order;
  std::map<long long, std::vector<Hit>> groups;
  for (const Hit& h : kept) {
    auto key = static_cast<long long>(std::nearbyint(h.x / 4.0));
    if (!groups.count(key)) order.push_back(key);
    groups[key].push_back(h);
  }
  long long best = order.front();
  for (long long key : order)
    if (groups[key].size() > groups[best].size()) best = key;

  std::vector<Hit>& column = groups[best];
  std::sort(column.begin(), column.end(), [](const Hit& a, const Hit& b) { return a.y < b.y; });
  std::vector<Row> rows;
  for (const Hit& h : column) rows.push_back({h.y, h.x, *h.state});
  return rows;
}

std::vector<Row> user_rows(const std::vector<Row>& rows) {
  std::size_t top = std::min<std::size_t>(4, rows.size());
  for (std::size_t i = 0; i < top; ++i)
    if (rows[i].state == "dim") return {rows.begin() + static_cast<std::ptrdiff_t>(i) + 1, rows.end()};
  return {rows.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(2, rows.size())), rows.end()};
}

std::vector<Row> added(const std::vector<Row>& rows, std::optional<long long> base) {
  if (!base) return user_rows(rows);
  auto n = static_cast<long long>(rows.size());
  long long start = *base < 0 ? std::max(0LL, n + *base) : std::min(n, *base);
  return {rows.begin() + static_cast<std::ptrdiff_t>(start), rows.end()};
}

}  // namespace effectswitch
