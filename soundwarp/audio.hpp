#pragma once
// Constants of the audio path and the sample block every step passes on.
#include <cstddef>
#include <vector>

namespace soundwarp {

inline constexpr int SR = 48000;   // sample rate of decoding, re-timing and the WAV
inline constexpr int N = 2048;     // re-timing window length
inline constexpr int HS = 1024;    // hop between output windows
inline constexpr int TOL = 512;    // search radius around the wanted window start

// `rows` frames of `cols` interleaved float32 channels, held in `buffer` from
// element `first` on (a result may be a window of a larger buffer).
struct Audio {
  std::vector<float> buffer;
  std::size_t first = 0;
  std::size_t rows = 0;
  std::size_t cols = 1;

  const float* data() const { return buffer.data() + first; }
};

}  // namespace soundwarp
