#pragma once
// gzip streams as the host's gzip module reads and writes them.
#include <cstdint>
#include <string>
#include <string_view>

namespace ox {

// The decompressed bytes of a gzip file (all members). Throws OSError for a
// file that cannot be read, BadGzipFile ("Not a gzipped file (b'..')") for
// data that is not gzip, EOFError for a truncated stream, and ValueError,
// naming the file, when they would pass `limit` bytes (refused before more
// than `limit` bytes are held).
std::string gzip_read_file(const std::string& path, std::size_t limit = SIZE_MAX);

// One gzip member of `data` at `level`.
std::string gzip_compress(std::string_view data, int level = 9);
// Decompress gzip bytes in memory (same errors as gzip_read_file).
std::string gzip_decompress(std::string_view data, std::size_t limit = SIZE_MAX);

}  // namespace ox
