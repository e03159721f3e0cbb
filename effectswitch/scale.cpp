/*
 * Resizes the badge templates to a display's dpi, keeping their names and order.
 */
#include "effectswitch/scale.hpp"

#include <cmath>

#include <opencv2/imgproc.hpp>

#include "common/error.hpp"

namespace effectswitch {

Glyphs at_dpi(const Glyphs& glyphs, int dpi) {
  if (dpi <= 0) throw ox::Error::value("dpi must be positive");
  if (dpi == base_dpi) return glyphs;
  double factor = static_cast<double>(dpi) / base_dpi;
  // At 120 dpi the factor is 1.25, so 13 pixels become 16 (from 16.25). The minimum of 1 avoids an
  // empty size, which resize rejects.
  auto scaled = [&](int n) { return std::max(1, static_cast<int>(std::lround(n * factor))); };
  Glyphs out;
  for (const auto& [state, tpl] : glyphs.templates) {
    cv::Mat image;
    cv::Size size(scaled(tpl.cols), scaled(tpl.rows));
    cv::resize(tpl, image, size, 0, 0, factor > 1 ? cv::INTER_LINEAR : cv::INTER_AREA);
    if (state == "on") {
      out.th = image.rows;
      out.tw = image.cols;
    }
    out.templates.emplace_back(state, image);
  }
  return out;
}

}  // namespace effectswitch
