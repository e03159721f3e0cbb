#include "effectswitch/glyphs.hpp"

#include <opencv2/imgcodecs.hpp>

#include "common/error.hpp"

namespace effectswitch {

std::string base64_decode(std::string_view text) {
  auto sextet = [](char c) -> int {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
  };
  if (text.size() % 4) throw ox::Error::value("base64 text of a bad length");
  std::string out;
  for (std::size_t i = 0; i < text.size(); i += 4) {
    int v[4], pad = 0;
    for (int k = 0; k < 4; ++k) {
      char c = text[i + k];
      if (c == '=' && i + 4 == text.size() && k >= 2) {
        v[k] = 0;
        ++pad;
      } else if (pad || (v[k] = sextet(c)) < 0) {
        throw ox::Error::value("not base64 text");
      }
    }
    unsigned n = (v[0] << 18) | (v[1] << 12) | (v[2] << 6) | v[3];
    out.push_back(static_cast<char>(n >> 16));
    if (pad < 2) out.push_back(static_cast<char>((n >> 8) & 0xFF));
    if (pad < 1) out.push_back(static_cast<char>(n & 0xFF));
  }
  return out;
}

Glyphs decode_glyphs(const std::vector<std::pair<std::string, std::string>>& pngs) {
  Glyphs g;
  for (const auto& [name, png] : pngs) {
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
