#pragma once
// gzip compression on every core into one standard gzip member: the text is
// cut into blocks that are deflated each on its own thread, primed with the
// 32 KiB before them, and joined behind one header and trailer.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace ox {

struct GzipBlocks {
  int level = 9;
  std::size_t block = 256 * 1024;  // bytes of text per block (below 1 GiB)
  unsigned threads = 0;            // threads at work, the caller's included; 0: usable_cpus()
  // Texts of fewer blocks, or a single thread, take gzip_compress on the
  // calling thread alone.
  std::size_t min_blocks = 4;
};

// One gzip member of `data`, the same text as gzip_compress gives and within
// a fraction of a percent of its size. `meanwhile`, when given, runs on the
// calling thread while the other threads compress (before compression on the
// single-threaded path); an exception from it stops the compression and is
// raised once every thread has ended. A failure of any block ends in the
// result or error of gzip_compress on the whole text. No thread outlives the
// call.
std::string gzip_compress_parallel(std::string_view data, const GzipBlocks& how = {},
                                   const std::function<void()>& meanwhile = {});

}  // namespace ox
