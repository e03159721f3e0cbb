#pragma once
// 16-bit PCM WAV files at SR.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace soundwarp {

// The 44-byte RIFF/WAVE header of `frames` frames of `channels` 16-bit
// samples at SR.
std::array<unsigned char, 44> wav_header(std::size_t frames, std::size_t channels);

// A sample as written: clipped to -1 .. 1, times 32767, truncated toward zero
// (NaN gives 0). The float form clips and multiplies in float32.
std::int16_t pcm16(float v);
std::int16_t pcm16(double v);

// Creates or replaces `path` whole with `rows` frames of `cols` channels
// (interleaved): through a temporary file beside it, renamed over it once
// complete, an existing file's permissions kept; the temporaries that killed
// writes left beside it go first (common/replace.hpp). Throws the host's OSError
// when the file cannot be written (`path` then stays as it was), ValueError
// for a channel count or size the format cannot hold.
void write_wav(const std::string& path, const float* y, std::size_t rows, std::size_t cols);
void write_wav(const std::string& path, const double* y, std::size_t rows, std::size_t cols);

}  // namespace soundwarp
