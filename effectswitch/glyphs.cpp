/*
 * Turns encoded badge images into grey templates, takes the nominal badge size from "on", and
 * rethrows OpenCV exceptions as the program's own errors.
 */
#include "effectswitch/glyphs.hpp"

#include <opencv2/imgcodecs.hpp>

#include "common/error.hpp"

namespace effectswitch {

Glyphs decode_glyphs(const std::vector<std::pair<std::string, std::string>>& pngs) {
  Glyphs g;
  for (const auto& [name, png] : pngs) {
    // A header over the string's own bytes, not a copy: png has to stay alive until imdecode has
    // read it.
    cv::Mat bytes(1, static_cast<int>(png.size()), CV_8U, const_cast<char*>(png.data()));
    cv::Mat image = opencv([&] { return cv::imdecode(bytes, cv::IMREAD_GRAYSCALE); });
    if (image.empty()) throw ox::Error::value("the badge \"" + name + "\" is not an image");
    if (name == "on") {
      g.th = image.rows;
      g.tw = image.cols;
    }
    g.templates.emplace_back(name, image);
  }
  if (!g.th) throw ox::Error::value("the badge set has no \"on\" badge");
  return g;
}

void throw_opencv(const cv::Exception& e) { throw ox::Error::runtime(e.what()); }

}  // namespace effectswitch
