/*
 * Finds the selected effect row by brightness and reads its texts. selected captures the editor,
 * locates the badges, and compares the grey level beside each one; the brightest row counts as
 * selected if it stands out enough from the rest. Its name is read by OCR, and param_band then
 * looks below it for a lit band, whose text is read too. Levels are medians, so a few bright text
 * pixels hardly move them.
 */
#include "effectswitch/selection.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "common/hostops.hpp"
#include "effectswitch/capture.hpp"

namespace effectswitch {

namespace {

// Takes a copy because it sorts. An even count averages the middle two; an empty input gives NaN,
// with which every ordering comparison is false.
double median(std::vector<double> v) {
  if (v.empty()) return std::numeric_limits<double>::quiet_NaN();
  std::sort(v.begin(), v.end());
  std::size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Row medians over the columns gx + 30 to gx + 419.
double row_level(const cv::Mat& gray, int y, int gx) { return block_median(gray, y, y + 1, gx + 30, gx + 420); }

}  // namespace

// y1 and x1 are exclusive. The block is cut to the image, and a reversed or outside range becomes
// empty and yields NaN.
double block_median(const cv::Mat& gray, int y0, int y1, int x0, int x1) {
  y0 = std::clamp(y0, 0, gray.rows);
  y1 = std::clamp(y1, y0, gray.rows);
  x0 = std::clamp(x0, 0, gray.cols);
  x1 = std::clamp(x1, x0, gray.cols);
  std::vector<double> values;
  values.reserve(static_cast<std::size_t>(y1 - y0) * static_cast<std::size_t>(x1 - x0));
  for (int y = y0; y < y1; ++y) {
    const std::uint8_t* row = gray.ptr<std::uint8_t>(y);
    for (int x = x0; x < x1; ++x) values.push_back(row[x]);
  }
  return median(std::move(values));
}

std::vector<Band> bands(const cv::Mat& gray, int gx, int y0, int y1, std::optional<double> ref) {
  y0 = std::max(y0, 0);
  y1 = std::min(y1, gray.rows);
  std::vector<double> profile;
  for (int y = y0; y < y1; ++y) profile.push_back(row_level(gray, y, gx));
  if (profile.size() < 20) return {};
  // With a reference of 40, a row has to exceed 49 to count as lit.
  double threshold = ref.value_or(median(profile)) + 9;
  std::vector<Band> found;
  std::size_t i = 0;
  while (i < profile.size()) {
    // Negated so that a NaN level, from a row with no columns inside the image, is stepped over.
    // With <= it would get past this test, j would stay at i and the loop would not end.
    if (!(profile[i] > threshold)) {
      ++i;
      continue;
    }
    std::size_t j = i;
    while (j < profile.size() && profile[j] > threshold) ++j;
    // Runs shorter than 12 rows are dropped. j is one past the run: with y0 = 100, i = 5 and j =
    // 17 the band is 105 to 116.
    if (j - i >= 12) found.push_back({y0 + static_cast<int>(i), y0 + static_cast<int>(j) - 1});
    i = j;
  }
  return found;
}

std::optional<Band> param_band(const Glyphs& glyphs, const cv::Mat& gray, const std::vector<Row>& rows,
                               std::int64_t selected_row) {
  const std::size_t top = ox::list_index(selected_row, rows.size());
  int gx = rows[top].x, y0 = rows[top].y;
  // The last row has no next badge to stop at, so the search covers 480 rows from its top.
  int y1 = top + 1 < rows.size() ? rows[top + 1].y : y0 + 480;
  std::vector<double> samples;
  // The reference level comes from every third row of the whole list, to 150 below the last badge,
  // so a large lit band under the selected row weighs less in it.
  for (int y = rows.front().y; y < std::min(rows.back().y + 150, gray.rows); y += 3)
    samples.push_back(row_level(gray, y, gx));
  // The lit band of the selected row itself has to be passed over: with y0 = 200 and th = 15, only
  // a band starting at 220 or lower down the image is accepted.
  for (const Band& b : bands(gray, gx, std::max(y0 - 8, 0), y1, median(samples)))
    if (b.first > y0 + glyphs.th + 4) return b;
  return std::nullopt;
}

// The 124 columns measured start 6 pixels right of the badge, which keeps its own strokes out of
// the median.
std::vector<double> levels(const Glyphs& glyphs, const cv::Mat& gray, const std::vector<Row>& rows) {
  std::vector<double> out;
  for (const Row& r : rows)
    out.push_back(block_median(gray, r.y, r.y + glyphs.th, r.x + glyphs.tw + 6, r.x + glyphs.tw + 130));
  return out;
}

ox::Json selected(const Glyphs& shipped, const Editor& editor, std::optional<long long> base) {
  using ox::Json;
  using ox::JsonArray;
  using ox::JsonObject;
  std::optional<EditorView> view = view_editor(editor, shipped);
  if (!view) return JsonObject{{"ok", Json(false)}, {"why", Json("premiere")}};
  const Capture& c = view->capture;
  // The scaled set has to be used from here on, as th and tw are measured in pixels of this
  // capture.
  const Glyphs& glyphs = view->glyphs;
  std::vector<Row> rows = find_rows(glyphs, c.gray);
  if (rows.empty()) return JsonObject{{"ok", Json(false)}, {"why", Json("no rows")}};

  std::vector<double> level = levels(glyphs, c.gray, rows);
  // On equal levels the upper row stays chosen, because the comparison is strict.
  std::size_t top = 0;
  for (std::size_t i = 1; i < level.size(); ++i)
    if (level[i] > level[top]) top = i;
  std::vector<double> rest = level;
  std::sort(rest.begin(), rest.end());
  // After sorting, the last value is the brightest row's own. Levels 40, 41, 52, 40 leave 40, 40,
  // 41 with median 40, a lead of 12.
  rest.pop_back();
  // A single row leaves rest empty and its median NaN, which would slip past the < 4 test, so the
  // count is checked first.
  if (rows.size() < 2 || level[top] - median(rest) < 4) {
    JsonArray rounded;
    for (double v : level) rounded.push_back(Json(static_cast<std::int64_t>(std::nearbyint(v))));
    return JsonObject{{"ok", Json(false)}, {"why", Json("none selected")}, {"levels", Json(std::move(rounded))}};
  }

  // The number of rows before the added ones. With 7 rows and base 3 it is 3: sel 5 gives uj 2,
  // and sel 1 gives -1.
  auto fixed = static_cast<std::int64_t>(rows.size() - added(rows, base).size());
  auto sel = static_cast<std::int64_t>(top);
  const Row& row = rows[top];
  JsonObject record{{"ok", Json(true)},
                    {"sel", Json(sel)},
                    {"n", Json(static_cast<std::int64_t>(rows.size()))},
                    {"uj", Json(sel >= fixed ? sel - fixed : std::int64_t{-1})},
                    {"state", Json(row.state)},
                    {"name", Json(ocr(c.gray, row.x, {row.y, row.y + glyphs.th + 2}))}};
  // Without a lit band below the row, the record has no "param" entry at all.
  if (auto pb = param_band(glyphs, c.gray, rows, top))
    record.push_back({"param", Json(JsonObject{
                                   {"band", Json(JsonArray{Json(std::int64_t{pb->first}), Json(std::int64_t{pb->last})})},
                                   {"text", Json(ocr(c.gray, row.x, *pb))}})});
  return record;
}

}  // namespace effectswitch
