/*
 * Checks badge finding, fixed and user rows, score maps, template scaling, the OCR strip and
 * bright bands on images built in memory, so each right answer is known beforehand. Badges decoded
 * once from the shipped set are pasted on a flat dark ground, and the list that painted them often
 * doubles as the expected result. Band tests light whole pixel rows instead, with levels given
 * relative to the same ground.
 */
#include <gtest/gtest.h>

#include <cmath>

#include <opencv2/imgproc.hpp>

#include "common/base64.hpp"
#include "common/error.hpp"
#include "effectswitch/glyphs.hpp"
#include "effectswitch/ocr.hpp"
#include "effectswitch/rows.hpp"
#include "effectswitch/scale.hpp"
#include "effectswitch/scores.hpp"
#include "effectswitch/selection.hpp"
#include "switchmarks/badges.hpp"

namespace effectswitch {
namespace {

const Glyphs& shipped() {
  // Decoded on the first call and kept for the whole run, so references into its images stay
  // valid.
  static const Glyphs g = [] {
    std::vector<std::pair<std::string, std::string>> pngs;
    for (const auto& [name, text] : switchmarks::BADGES) pngs.emplace_back(name, ox::base64_decode(text));
    return decode_glyphs(pngs);
  }();
  return g;
}

const cv::Mat& badge(const std::string& state) {
  for (const auto& [name, image] : shipped().templates)
    if (name == state) return image;
  // A misspelt state stops the test here instead of leaving a panel without its badge.
  throw std::out_of_range(state);
}

// Levels in the band tests are offsets from this value, because bands compares with a reference
// plus 9.
constexpr int ground = 38;

// A dark panel with badges pasted at (y, x).
cv::Mat panel(int height, int width, const std::vector<Row>& badges) {
  cv::Mat gray(height, width, CV_8U, cv::Scalar(ground));
  // The rectangle must have exactly the badge's size and type: copyTo then writes through it into
  // the panel, whereas a mismatch would give the temporary its own buffer and leave the panel
  // unchanged.
  for (const Row& r : badges) badge(r.state).copyTo(gray(cv::Rect(r.x, r.y, shipped().tw, shipped().th)));
  return gray;
}

std::vector<Row> states(std::initializer_list<const char*> names) {
  std::vector<Row> rows;
  int y = 0;
  // y grows before it is stored, so the rows lie at 30, 60, 90 and so on, which makes them
  // distinct even when their states repeat.
  for (const char* n : names) rows.push_back({y += 30, 10, n});
  return rows;
}

TEST(Glyphs, ShippedBadgesDecodeAt23By21InOrder) {
  const Glyphs& g = shipped();
  EXPECT_EQ(g.th, 21);
  EXPECT_EQ(g.tw, 23);
  ASSERT_EQ(g.templates.size(), 3u);
  EXPECT_EQ(g.templates[0].first, "on");
  EXPECT_EQ(g.templates[1].first, "dim");
  EXPECT_EQ(g.templates[2].first, "off");
  // One 8-bit channel is needed both to paste into the CV_8U panel and to match against a grey
  // capture.
  for (const auto& t : g.templates) EXPECT_EQ(t.second.type(), CV_8UC1);
}

TEST(FindRows, EachBadgeWithItsStateTopFirst) {
  std::vector<Row> want = {{40, 12, "on"}, {80, 12, "dim"}, {130, 12, "off"}, {170, 12, "on"}};
  cv::Mat gray = panel(260, 400, want);
  EXPECT_EQ(find_rows(shipped(), gray), want);
  // Even exact copies of the badges give no row at a threshold of 1.0.
  EXPECT_TRUE(find_rows(shipped(), gray, 1.0).empty());
  EXPECT_TRUE(find_rows(shipped(), panel(260, 400, {})).empty());
}

TEST(FindRows, TheColumnWithMoreBadgesWins) {
  std::vector<Row> left = {{20, 8, "on"}, {60, 8, "on"}};
  // Three badges against two: the result is this column alone, not a mixture of both.
  std::vector<Row> right = {{20, 150, "on"}, {60, 150, "off"}, {100, 150, "on"}};
  std::vector<Row> all = left;
  all.insert(all.end(), right.begin(), right.end());
  EXPECT_EQ(find_rows(shipped(), panel(200, 500, all)), right);
}

TEST(FindRows, BetweenColumnsOfEqualSizeTheBestBadgeDecides) {
  // Two columns of two badges; the badges of one column are smudged so that
  // they score below a clean badge but still above the threshold.
  std::vector<Row> left = {{20, 8, "on"}, {60, 8, "off"}};
  std::vector<Row> right = {{20, 150, "on"}, {60, 150, "on"}};
  // Each column is smudged in turn, so a fixed preference for the left or the right would fail one
  // of the two passes.
  for (bool smudge_left : {true, false}) {
    std::vector<Row> all = left;
    all.insert(all.end(), right.begin(), right.end());
    cv::Mat gray = panel(200, 500, all);
    for (const Row& r : smudge_left ? left : right)
      gray(cv::Rect(r.x + 2, r.y + 2, 3, 3)) += cv::Scalar(40);
    // the smudged column alone is still found whole
    cv::Mat alone = gray.clone();
    // Blanks the clean column: columns 100 to 199 hold the badges at x = 150, columns 0 to 99
    // those at x = 8. Finding the smudged ones alone proves that they pass the threshold, so the
    // next check is decided by score and not by count.
    alone(cv::Rect(smudge_left ? 100 : 0, 0, 100, 200)) = cv::Scalar(ground);
    EXPECT_EQ(find_rows(shipped(), alone), smudge_left ? left : right);
    EXPECT_EQ(find_rows(shipped(), gray), smudge_left ? right : left) << smudge_left;
  }
}

TEST(FindRows, BadgesBeyondTheLeftBandAreNotSearched) {
  // 45 % of 100 columns: 45, so a badge at x = 30 does not fit in the band.
  EXPECT_TRUE(find_rows(shipped(), panel(60, 100, {{10, 30, "on"}})).empty());
  // Here the badge ends after 20 + 23 = 43 columns, inside the 45.
  EXPECT_EQ(find_rows(shipped(), panel(60, 100, {{10, 20, "on"}})), (std::vector<Row>{{10, 20, "on"}}));
}

TEST(FindRows, ABandSmallerThanABadgeIsAnOpenCvError) {
  // 45 % of 51 columns is 22 whole columns, one short of a badge; 52 columns give 23, which just
  // fits. Likewise 21 pixel rows suffice and 20 do not.
  EXPECT_THROW(find_rows(shipped(), panel(60, 51, {})), ox::Error);
  EXPECT_NO_THROW(find_rows(shipped(), panel(21, 52, {})));
  EXPECT_THROW(find_rows(shipped(), panel(20, 200, {})), ox::Error);
}

TEST(UserRows, FixedRowsEndAtTheFirstDimOfTheTopFour) {
  struct Case {
    std::vector<Row> rows;
    std::size_t first_user;
  };
  // first_user is the index of the first row kept. In the second case the dim at index 2 ends the
  // fixed rows, so 3 are dropped; in the third the dim at index 4 is outside the top four, so 2
  // are dropped. With a single row only that one can go, and of two dims the first counts.
  std::vector<Case> cases = {
      {states({}), 0},
      {states({"on", "on", "dim", "on", "off"}), 3},
      {states({"on", "on", "on", "on", "dim", "on"}), 2},
      {states({"on", "on", "on", "dim", "on"}), 4},
      {states({"on", "off"}), 2},
      {states({"on"}), 1},
      {states({"dim", "dim", "on"}), 1},
  };
  for (const auto& c : cases) {
    std::vector<Row> want(c.rows.begin() + static_cast<std::ptrdiff_t>(c.first_user), c.rows.end());
    EXPECT_EQ(user_rows(c.rows), want) << c.rows.size();
    // Without a base, added falls back to the same split as user_rows.
    EXPECT_EQ(added(c.rows, std::nullopt), want);
  }
  auto rows = states({"on", "on", "dim", "on"});
  EXPECT_EQ(added(rows, 0), rows);
  EXPECT_EQ(added(rows, 3), std::vector<Row>(rows.begin() + 3, rows.end()));
  // A base works like the start of a Python slice: -1 of four rows is index 3, -9 is cut to the
  // beginning, and 9 leaves nothing.
  EXPECT_EQ(added(rows, -1), std::vector<Row>(rows.begin() + 3, rows.end()));
  EXPECT_EQ(added(rows, -9), rows);
  EXPECT_TRUE(added(rows, 9).empty());
}

TEST(Scores, EveryScoreAsMatchTemplateGivesOnTheWholeBand) {
  cv::Mat noise(1500, 1300, CV_8U);
  cv::randu(noise, 0, 256);
  // Blurring makes neighbouring pixels resemble each other, so the scores vary smoothly instead of
  // being pure noise.
  cv::GaussianBlur(noise, noise, cv::Size(5, 5), 1.5);
  // the band as find_rows takes it: the left columns, not a copy
  cv::Mat band = noise.colRange(0, 585);
  // Each dpi changes the template size, and with it the size of the score map.
  for (int dpi : {96, 120, 144, 192}) {
    Glyphs g = at_dpi(shipped(), dpi);
    std::vector<cv::Mat> maps = score_maps(g, band);
    ASSERT_EQ(maps.size(), 3u);
    for (std::size_t i = 0; i < maps.size(); ++i) {
      cv::Mat whole;
      cv::matchTemplate(band, g.templates[i].second, whole, cv::TM_CCOEFF_NORMED);
      ASSERT_EQ(maps[i].size(), whole.size());
      // The largest absolute difference must be zero, so score_maps may divide the work as it
      // likes but may not change a single score.
      EXPECT_EQ(cv::norm(maps[i], whole, cv::NORM_INF), 0.0) << dpi << " " << g.templates[i].first;
    }
  }
}

TEST(Scale, TemplatesScaledToTheDisplaysDpi) {
  struct Case {
    int dpi, th, tw;
  };
  // Sizes are scaled by dpi / 96 and rounded, halves upwards: at 144, 21 x 1.5 = 31.5 gives 32 and
  // 23 x 1.5 = 34.5 gives 35.
  for (Case c : {Case{96, 21, 23}, Case{120, 26, 29}, Case{144, 32, 35}, Case{192, 42, 46}}) {
    Glyphs g = at_dpi(shipped(), c.dpi);
    EXPECT_EQ(g.th, c.th) << c.dpi;
    EXPECT_EQ(g.tw, c.tw) << c.dpi;
    for (const auto& [name, image] : g.templates) EXPECT_EQ(image.size(), cv::Size(c.tw, c.th)) << name;
  }
  EXPECT_THROW(at_dpi(shipped(), 0), ox::Error);
}

TEST(OcrImage, TheStripFrom45To439ColumnsRightOfTheBadgeTripledInvertedFramed) {
  // every column a grey of its own
  cv::Mat gray(200, 600, CV_8U);
  // The greys repeat only after 251 columns, so a strip shifted by a few columns gives other
  // values.
  for (int x = 0; x < gray.cols; ++x) gray.col(x) = cv::Scalar(x % 251);
  const int gx = 20;
  cv::Mat image = ocr_image(gray, gx, {50, 73});
  // The band's end is inclusive: 50 to 73 are 24 pixel rows, as 45 to 439 are 395 columns. The 60
  // is a frame of 30 on each side.
  ASSERT_EQ(image.size(), cv::Size(395 * 3 + 60, 24 * 3 + 60));
  EXPECT_EQ(image.at<std::uint8_t>(0, 0), 255);
  // the middle of each tripled pixel is the pixel itself, inverted
  for (int k : {0, 1, 200, 394})
    EXPECT_EQ(image.at<std::uint8_t>(30 + 3 * 10 + 1, 30 + 3 * k + 1), 255 - (gx + 45 + k) % 251) << k;
}

// A panel whose pixel rows [first, first + length) are lit, columns 30..419
// right of gx = 0.
cv::Mat lit_rows(int height, int first, int length, int level = ground + 10) {
  cv::Mat gray(height, 460, CV_8U, cv::Scalar(ground));
  // cv::Range excludes its end, so 420 lights columns up to 419, the same ones that bands takes
  // its medians over.
  gray(cv::Range(first, first + length), cv::Range(30, 420)) = cv::Scalar(level);
  return gray;
}

TEST(Bands, RunsOfTwelveRowsBrighterByMoreThanNine) {
  // Only 11 of 100 rows are lit, so the median of the row medians stays at the ground and the
  // default level is 10 above it. One more lit row makes a band, with the inclusive end 40 + 12 -
  // 1 = 51.
  EXPECT_TRUE(bands(lit_rows(100, 40, 11), 0, 0, 100).empty());
  EXPECT_EQ(bands(lit_rows(100, 40, 12), 0, 0, 100), (std::vector<Band>{{40, 51}}));
  // exactly 9 above the reference is not bright
  EXPECT_TRUE(bands(lit_rows(100, 40, 20, ground + 9), 0, 0, 100).empty());
  // a band reaching the bottom of the stretch
  EXPECT_EQ(bands(lit_rows(100, 80, 20), 0, 10, 500), (std::vector<Band>{{80, 99}}));
  // fewer than 20 rows in the stretch
  EXPECT_TRUE(bands(lit_rows(100, 82, 15), 0, 81, 100, ground).empty());
  // The minimum of 20 counts the searched rows, not the lit ones: 80 to 99 are just enough, while
  // 81 to 99 above are 19. The reference is given because with 15 of 20 rows lit the median would
  // be the lit level itself.
  EXPECT_EQ(bands(lit_rows(100, 81, 15), 0, 80, 100, ground), (std::vector<Band>{{81, 95}}));
  // an explicit reference
  EXPECT_TRUE(bands(lit_rows(100, 40, 12), 0, 0, 100, ground + 1.0).empty());
}

TEST(Bands, MedianOfAnEvenCountIsTheMeanOfTheMiddleTwo) {
  cv::Mat gray(1, 4, CV_8U);
  gray.at<std::uint8_t>(0, 0) = 1;
  gray.at<std::uint8_t>(0, 1) = 2;
  gray.at<std::uint8_t>(0, 2) = 4;
  gray.at<std::uint8_t>(0, 3) = 9;
  // The middle two of 1, 2, 4, 9 are 2 and 4. Below, a start of -5 is cut to 0, leaving 1, 2, 4
  // with median 2, and a start of 4 lies past the last column.
  EXPECT_EQ(block_median(gray, 0, 1, 0, 4), 3.0);
  EXPECT_EQ(block_median(gray, 0, 1, -5, 3), 2.0);
  EXPECT_TRUE(std::isnan(block_median(gray, 0, 1, 4, 9)));
}

TEST(ParamBand, ABandMustStartBelowTheHeader) {
  const int th = shipped().th;
  std::vector<Row> rows = {{100, 0, "on"}};
  int y0 = 100;
  EXPECT_FALSE(param_band(shipped(), lit_rows(400, y0 + th + 4, 14, 90), rows, 0));
  // With a header of 21 rows the first allowed start is 100 + 21 + 5 = 126. The band above starts
  // at 125 and still has 13 rows from 126 on, enough for a run, yet it is refused whole rather
  // than trimmed.
  EXPECT_EQ(param_band(shipped(), lit_rows(400, y0 + th + 5, 14, 90), rows, 0), (Band{y0 + th + 5, y0 + th + 18}));
}

TEST(ParamBand, TheRowIndexIsTheHostsListIndex) {
  const int th = shipped().th;
  std::vector<Row> rows = {{40, 0, "on"}, {100, 0, "on"}};
  // Lit only below the second row, so the two rows give different answers and a mixed-up index
  // would show.
  cv::Mat gray = lit_rows(400, 100 + th + 5, 14, 90);
  EXPECT_EQ(param_band(shipped(), gray, rows, -1), param_band(shipped(), gray, rows, 1));
  EXPECT_EQ(param_band(shipped(), gray, rows, -2), param_band(shipped(), gray, rows, 0));
  // Two rows allow -2 to 1; these are the first indexes beyond either end.
  for (std::int64_t beyond : {2, -3}) {
    try {
      param_band(shipped(), gray, rows, beyond);
      // Reached only when nothing was thrown; the failure is not fatal, so the other index is
      // still tried.
      ADD_FAILURE() << beyond;
    } catch (const ox::Error& e) {
      EXPECT_EQ(e.report(), "IndexError: list index out of range");
    }
  }
}

}  // namespace
}  // namespace effectswitch
