#pragma once
// Constants of the audio path and the sample block every step passes on.
#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

namespace soundwarp {

inline constexpr int SR = 48000;   // sample rate of decoding, re-timing and the WAV
inline constexpr int N = 2048;     // re-timing window length
inline constexpr int HS = 1024;    // hop between output windows
inline constexpr int TOL = 512;    // search radius around the wanted window start

// Leaves new elements uninitialised: for buffers whose every element is
// written before it is read.
template <class T>
struct NoInit : std::allocator<T> {
  template <class U, class... Args>
  void construct(U* p, Args&&... args) {
    if constexpr (sizeof...(Args) == 0)
      ::new (static_cast<void*>(p)) U;
    else
      ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
};

using Samples = std::vector<float, NoInit<float>>;

// `rows` frames of `cols` interleaved float32 channels, held in `buffer` from
// element `first` on (a result may be a window of a larger buffer).
struct Audio {
  Samples buffer;
  std::size_t first = 0;
  std::size_t rows = 0;
  std::size_t cols = 1;

  const float* data() const { return buffer.data() + first; }
};

}  // namespace soundwarp
