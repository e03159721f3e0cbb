#pragma once
// Template match scores of a search band, computed in parallel.
#include <vector>

#include <opencv2/core.hpp>

#include "effectswitch/glyphs.hpp"

namespace effectswitch {

// One TM_CCOEFF_NORMED score map per template of `glyphs`, in their order:
// the maps cv::matchTemplate gives on the whole band, score for score. A band
// smaller than a template raises OpenCV's error.
std::vector<cv::Mat> score_maps(const Glyphs& glyphs, const cv::Mat& band);

}  // namespace effectswitch
