#include "effectswitch/rows.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>

#include <opencv2/imgproc.hpp>

namespace effectswitch {

namespace {

struct Hit {
  int y, x;
  const std::string* state;
  float score;
};

}  // namespace

std::vector<Row> find_rows(const Glyphs& glyphs, const cv::Mat& gray, double th) {
  int band_width = static_cast<int>(gray.cols * 0.45);
  cv::Mat band = gray.colRange(0, std::max(band_width, 0)).clone();
  float limit = static_cast<float>(th);
  std::vector<Hit> hits;
  for (const auto& [state, tpl] : glyphs.templates) {
    cv::Mat scores;
    opencv([&] { cv::matchTemplate(band, tpl, scores, cv::TM_CCOEFF_NORMED); });
    for (int y = 0; y < scores.rows; ++y) {
      const float* row = scores.ptr<float>(y);
      for (int x = 0; x < scores.cols; ++x)
        if (row[x] > limit) hits.push_back({y, x, &state, row[x]});
    }
  }
  std::stable_sort(hits.begin(), hits.end(), [](const Hit& a, const Hit& b) { return a.score > b.score; });

  std::vector<Hit> kept;
  for (const Hit& h : hits)
    if (std::none_of(kept.begin(), kept.end(),
                     [&](const Hit& k) { return std::abs(k.y - h.y) <= 8 && std::abs(k.x - h.x) <= 8; }))
      kept.push_back(h);
  if (kept.empty()) return {};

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
