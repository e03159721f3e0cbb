/*
 * Turns floating-point samples into a 16-bit WAV file. Both write_wav overloads go through
 * write_frames, which checks the size, writes the header, then converts and writes the samples in
 * chunks to a temporary file that is committed last.
 */
#include "soundwarp/wav.hpp"

#include <cmath>
#include <cstring>
#include <string_view>
#include <vector>

#include "common/error.hpp"
#include "common/replace.hpp"
#include "soundwarp/audio.hpp"

namespace soundwarp {

namespace {

// Least significant byte first, as RIFF requires, whatever the host's byte order.
void put(unsigned char* at, std::uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) at[i] = static_cast<unsigned char>(v >> (8 * i));
}

template <class T>
std::int16_t convert(T v) {
  // NaN would pass both comparisons below unclipped, and casting it to an integer is undefined.
  if (std::isnan(v)) return 0;
  const T clipped = v < T(-1) ? T(-1) : (v > T(1) ? T(1) : v);
  return static_cast<std::int16_t>(clipped * T(32767));
}

template <class T>
void write_frames(const std::string& path, const T* y, std::size_t rows, std::size_t cols) {
  if (cols == 0 || cols > 0xFFFF) throw ox::Error::value("bad # of channels");
  // The RIFF size field stores 36 + data in 32 bits, which caps the data at 0xFFFFFFFF - 36 bytes.
  constexpr std::size_t kMaxData = 0xFFFFFFFFu - 36;
  // Dividing avoids overflow in rows * cols * 2, and relies on the zero check above. Stereo allows
  // 1073741814 rows.
  if (rows > kMaxData / 2 / cols) throw ox::Error::value("too much audio for a WAV file");
  const auto header = wav_header(rows, cols);
  // Written whole: a failure or a kill leaves `path` as it was.
  ox::remove_stale_temporaries(path, ".part");
  ox::TempFile temp(path);
  ox::NewFile& file = temp.file();
  file.write(std::string_view(reinterpret_cast<const char*>(header.data()), header.size()));
  constexpr std::size_t kChunk = 1 << 16;
  std::vector<unsigned char> bytes(2 * kChunk);
  const std::size_t total = rows * cols;
  for (std::size_t at = 0; at < total; at += kChunk) {
    const std::size_t n = std::min(kChunk, total - at);
    for (std::size_t i = 0; i < n; ++i) {
      // Unsigned, so the shift works on the plain bit pattern: -32767 is 0x8001, written as 01 80.
      const auto v = static_cast<std::uint16_t>(convert(y[at + i]));
      bytes[2 * i] = static_cast<unsigned char>(v);
      bytes[2 * i + 1] = static_cast<unsigned char>(v >> 8);
    }
    file.write(std::string_view(reinterpret_cast<const char*>(bytes.data()), 2 * n));
  }
  temp.commit(true);
}

}  // namespace

std::array<unsigned char, 44> wav_header(std::size_t frames, std::size_t channels) {
  // The narrowing fits only for sizes within the limit that write_frames checks first; this
  // function does not check.
  const auto data = static_cast<std::uint32_t>(frames * channels * 2);
  const auto ch = static_cast<std::uint32_t>(channels);
  std::array<unsigned char, 44> h{};
  std::memcpy(&h[0], "RIFF", 4);
  put(&h[4], 36 + data, 4);
  std::memcpy(&h[8], "WAVEfmt ", 8);
  put(&h[16], 16, 4);
  put(&h[20], 1, 2);
  put(&h[22], ch, 2);
  put(&h[24], SR, 4);
  put(&h[28], ch * SR * 2, 4);
  put(&h[32], ch * 2, 2);
  put(&h[34], 16, 2);
  std::memcpy(&h[36], "data", 4);
  put(&h[40], data, 4);
  return h;
}

std::int16_t pcm16(float v) { return convert(v); }
std::int16_t pcm16(double v) { return convert(v); }

void write_wav(const std::string& path, const float* y, std::size_t rows, std::size_t cols) {
  write_frames(path, y, rows, cols);
}

void write_wav(const std::string& path, const double* y, std::size_t rows, std::size_t cols) {
  write_frames(path, y, rows, cols);
}

}  // namespace soundwarp
