/*
 * Runs ffprobe and ffmpeg as child processes and turns what they print into channel counts and
 * interleaved float samples. The counts from streams are meant to be handed to decode, which runs
 * ffmpeg once per entry, counts the complete rows of each run and lays the runs side by side as
 * columns of one buffer. An entry's position in the list picks the stream, so a list may be
 * shortened from its end but not reordered.
 */
#include "soundwarp/media.hpp"

#include <algorithm>
#include <bit>
#include <cstring>
#include <optional>

#include "common/error.hpp"
#include "common/files.hpp"
#include "common/numtext.hpp"
#include "common/paths.hpp"
#include "common/process.hpp"
#include "common/pytext.hpp"
#include "soundwarp/tools.hpp"

namespace soundwarp {

static_assert(std::endian::native == std::endian::little, "ffmpeg's f32le is read in place");

namespace {

// Only standard output is collected; the tool's error messages go to this process's own standard
// error.
std::string captured_output(const std::vector<std::string>& argv) {
  ox::RunOptions options;
  options.err = ox::Output::Inherit;
  return ox::run(argv, options).out;
}

}  // namespace

std::vector<std::int64_t> streams(const std::string& path, std::string_view here) {
  ox::refuse_special_file(path);  // ffprobe would wait on a FIFO
  const std::string probe = ffprobe_for(ffmpeg_program(here));
  const std::string out = captured_output({probe, "-v", "error", "-select_streams", "a",
                                           "-show_entries", "stream=channels", "-of", "csv=p=0",
                                           "-i", ox::media_arg(path)});
  try {
    ox::require_utf8(out);
  } catch (const ox::Error&) {
    return {};
  }
  std::vector<std::int64_t> counts;
  for (const std::string& piece : ox::split_ws(out)) {
    std::optional<std::int64_t> n = ox::read_int(piece);
    if (!n) return {};
    counts.push_back(*n);
  }
  return counts;
}

std::vector<std::string> decode_args(const std::string& ffmpeg, const std::string& path,
                                     double start, double end, std::size_t index,
                                     std::int64_t channels) {
  // Since -ss and -t stand before -i, ffmpeg applies them to the input; -t takes a length, hence
  // end - start.
  return {ffmpeg, "-v", "error",
          "-ss", ox::fixed(start, 4),
          "-t", ox::fixed(end - start, 4),
          "-i", ox::media_arg(path),
          "-map", "0:a:" + std::to_string(index),
          "-vn",
          "-ac", std::to_string(channels),
          "-ar", std::to_string(SR),
          "-f", "f32le",
          "-"};
}

std::size_t whole_rows(const std::string& raw, std::int64_t channels) {
  if (raw.size() % sizeof(float) != 0)
    throw ox::Error::value("buffer size must be a multiple of element size");
  // Both checks come before the division: zero would divide by zero, and a negative count would
  // become a huge size_t in the cast.
  if (channels == 0) throw ox::Error(ox::ErrorKind::ZeroDivisionError, "integer division or modulo by zero");
  if (channels < 0) throw ox::Error::value("can only specify one unknown dimension");
  return raw.size() / sizeof(float) / static_cast<std::size_t>(channels);
}

Audio decode(const std::string& path, double start, double end,
             const std::vector<std::int64_t>& st, std::string_view here) {
  if (st.empty()) throw ox::Error::value("min() arg is an empty sequence");
  ox::refuse_special_file(path);
  struct Block {
    std::string raw;
    std::size_t cols, rows;
  };
  std::vector<Block> blocks;
  for (std::size_t i = 0; i < st.size(); ++i) {
    // {6} decodes to six columns, while {2, 6} gives two mono runs and so two columns.
    const std::int64_t n = st.size() == 1 ? st[i] : 1;
    std::string raw = captured_output(decode_args(ffmpeg_program(here), path, start, end, i, n));
    const std::size_t rows = whole_rows(raw, n);
    blocks.push_back({std::move(raw), static_cast<std::size_t>(n), rows});
  }

  Audio audio;
  std::size_t rows = blocks[0].rows;
  for (const Block& b : blocks) rows = std::min(rows, b.rows);
  if (rows == 0) return audio;
  audio.rows = rows;
  audio.cols = 0;
  for (const Block& b : blocks) audio.cols += b.cols;
  audio.buffer.resize(rows * audio.cols);
  std::size_t col = 0;
  for (const Block& b : blocks) {
    const std::size_t row_bytes = b.cols * sizeof(float);
    float* dst = audio.buffer.data() + col;
    // A block that fills all columns is contiguous in both buffers and goes in one copy. Otherwise
    // each row is placed with a stride of audio.cols: of two mono blocks, the second writes floats
    // 1, 3, 5 and so on.
    if (b.cols == audio.cols) {
      std::memcpy(dst, b.raw.data(), rows * row_bytes);
    } else {
      for (std::size_t r = 0; r < rows; ++r)
        std::memcpy(dst + r * audio.cols, b.raw.data() + r * row_bytes, row_bytes);
    }
    col += b.cols;
  }
  return audio;
}

}  // namespace soundwarp
