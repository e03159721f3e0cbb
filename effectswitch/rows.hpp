#pragma once
// Effect rows: the "fx" badges of the effect-controls panel found in a
// capture by template matching.
#include <optional>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "effectswitch/glyphs.hpp"

namespace effectswitch {

// The top-left pixel of a matched badge and its glyph state.
struct Row {
  int y = 0;
  int x = 0;
  std::string state;
  bool operator==(const Row&) const = default;
};

inline constexpr double default_threshold = 0.72;

// The badges of the best-filled badge column in the left 45 % of `gray`, top
// first: positions scoring above `th` for some template, the best per badge.
std::vector<Row> find_rows(const Glyphs& glyphs, const cv::Mat& gray, double th = default_threshold);

// The rows after the fixed ones: after the first "dim" row among the top
// four, else after the top two.
std::vector<Row> user_rows(const std::vector<Row>& rows);

// user_rows without `base`, else the rows from index `base` on (a negative
// base counts from the end).
std::vector<Row> added(const std::vector<Row>& rows, std::optional<long long> base);

}  // namespace effectswitch
