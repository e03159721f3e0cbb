// gzip_blocks IN OUT BLOCK: writes IN compressed by gzip_compress_parallel in
// blocks of BLOCK bytes to OUT, whatever its size, for tests of other readers.
#include <cstdio>
#include <string>

#include "common/error.hpp"
#include "common/files.hpp"
#include "common/gzip_parallel.hpp"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: gzip_blocks IN OUT BLOCK\n");
    return 2;
  }
  try {
    ox::GzipBlocks how;
    how.block = std::stoul(argv[3]);
    how.threads = 4;
    how.min_blocks = 0;
    ox::write_synced(argv[2], ox::gzip_compress_parallel(ox::read_file(argv[1]), how));
    return 0;
  } catch (const ox::Error& e) {
    std::fprintf(stderr, "%s\n", e.report().c_str());
    return 1;
  }
}
