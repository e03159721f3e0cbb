/*
 * Chains probe, decode, stretch and write, each step fed by the ones before, and returns early
 * with ok false when there is no sound, before the curve is read or the output written.
 */
#include "soundwarp/render.hpp"

#include <vector>

#include "soundwarp/media.hpp"
#include "soundwarp/wav.hpp"

namespace soundwarp {

namespace {

// The stream list cut by the limit, as a slice st[:use] would cut it.
void limit_streams(std::vector<std::int64_t>& st, std::int64_t use) {
  const auto size = static_cast<std::int64_t>(st.size());
  if (use == 0 || size <= use) return;
  // With three streams, -1 keeps 2, and -5 gives -2, which is raised to 0.
  const std::int64_t keep = use > 0 ? use : std::max<std::int64_t>(0, size + use);
  st.resize(static_cast<std::size_t>(keep));
}

}  // namespace

RenderResult render(const RenderRequest& request, std::string_view here) {
  std::vector<std::int64_t> st = streams(request.media, here);
  limit_streams(st, request.use);
  if (st.empty()) return {};
  const Audio x = decode(request.media, request.in_s, request.out_s, st, here);
  if (x.rows < SR / 20) return {};
  const Audio y = stretch(x.data(), x.rows, x.cols, request.curve());
  write_wav(request.dst, y.data(), y.rows, y.cols);
  return {true, y.cols, static_cast<double>(y.rows) / SR};
}

}  // namespace soundwarp
