#include "effectswitch/scores.hpp"

#include <algorithm>

#include <opencv2/imgproc.hpp>

namespace effectswitch {

namespace {

// The rows of score map that matchTemplate correlates in one block: its
// cross-correlation works on tiles of this height from the top, each through
// a DFT of a size that follows from the tile height. Strips of whole tiles
// hold the same tiles as the whole band, so each score comes out bit for bit
// the same.
int tile_rows(int templ_rows, int map_rows) {
  int rows = std::max(cvRound(templ_rows * 4.5), 256 - templ_rows + 1);
  rows = std::min(rows, map_rows);
  int dft = cv::getOptimalDFTSize(rows + templ_rows - 1);
  return std::max(1, std::min(dft - templ_rows + 1, map_rows));
}

struct Strip {
  std::size_t map;
  int first, last;  // score rows [first, last)
};

}  // namespace

std::vector<cv::Mat> score_maps(const Glyphs& glyphs, const cv::Mat& band) {
  std::vector<cv::Mat> maps;
  std::vector<Strip> strips;
  for (const auto& [state, tpl] : glyphs.templates) {
    cv::Mat& map = maps.emplace_back();
    if (band.rows < tpl.rows || band.cols < tpl.cols) {
      opencv([&] { cv::matchTemplate(band, tpl, map, cv::TM_CCOEFF_NORMED); });
      continue;
    }
    map.create(band.rows - tpl.rows + 1, band.cols - tpl.cols + 1, CV_32F);
    // The rest below the last whole tile goes with that tile: a strip lower
    // than a tile would be correlated in tiles of its own height.
    int step = tile_rows(tpl.rows, map.rows);
    for (int y = 0; y < map.rows; y += step) {
      int last = map.rows - (y + step) < step ? map.rows : y + step;
      strips.push_back({maps.size() - 1, y, last});
      if (last == map.rows) break;
    }
  }
  opencv([&] {
    cv::parallel_for_(cv::Range(0, static_cast<int>(strips.size())), [&](const cv::Range& range) {
      for (int i = range.start; i < range.end; ++i) {
        const Strip& s = strips[static_cast<std::size_t>(i)];
        const cv::Mat& tpl = glyphs.templates[s.map].second;
        cv::Mat out = maps[s.map].rowRange(s.first, s.last);
        cv::matchTemplate(band.rowRange(s.first, s.last + tpl.rows - 1), tpl, out, cv::TM_CCOEFF_NORMED);
      }
    });
  });
  return maps;
}

}  // namespace effectswitch
