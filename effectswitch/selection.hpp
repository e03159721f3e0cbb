#pragma once
// The selected effect row, found by brightness, and its highlighted
// parameter line.
#include <cstdint>
#include <optional>
#include <vector>

#include <opencv2/core.hpp>

#include "common/json.hpp"
#include "effectswitch/editor.hpp"
#include "effectswitch/glyphs.hpp"
#include "effectswitch/ocr.hpp"
#include "effectswitch/rows.hpp"

namespace effectswitch {

// Median grey value of the block of rows [y0, y1) and columns [x0, x1), cut
// at the image's edges; NaN for an empty block.
double block_median(const cv::Mat& gray, int y0, int y1, int x0, int x1);

// The runs of at least 12 pixel rows in [y0, y1) whose median over the
// columns gx + 30 to gx + 419 exceeds ref + 9 (ref: the median of those row
// medians when not given).
std::vector<Band> bands(const cv::Mat& gray, int gx, int y0, int y1, std::optional<double> ref = std::nullopt);

// The first bright band below the header of rows[top], before the next row;
// a negative top counts from the end, IndexError beyond the rows.
std::optional<Band> param_band(const Glyphs& glyphs, const cv::Mat& gray, const std::vector<Row>& rows,
                               std::int64_t top);

// The brightness level of each row: the median of the header strip right of
// its badge.
std::vector<double> levels(const Glyphs& glyphs, const cv::Mat& gray, const std::vector<Row>& rows);

// The result record of the selected row (see effectswitch.selected).
ox::Json selected(const Glyphs& glyphs, const Editor& editor, std::optional<long long> base);

}  // namespace effectswitch
