#include "common/gzip_parallel.hpp"

#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <exception>
#include <thread>
#include <vector>

#include "common/cpus.hpp"
#include "common/error.hpp"
#include "common/gzip.hpp"

namespace ox {

namespace {

constexpr std::size_t kWindow = std::size_t{1} << MAX_WBITS;

Bytef* bytes(const char* p) { return reinterpret_cast<Bytef*>(const_cast<char*>(p)); }

struct Piece {
  std::string deflated;
  uLong crc = 0;
};

// A raw deflate stream that one thread reuses from block to block.
class BlockDeflater {
 public:
  explicit BlockDeflater(int level) {
    if (deflateInit2(&z_, level, Z_DEFLATED, -MAX_WBITS, 9, Z_DEFAULT_STRATEGY) != Z_OK) fail();
  }
  ~BlockDeflater() { deflateEnd(&z_); }
  BlockDeflater(const BlockDeflater&) = delete;
  BlockDeflater& operator=(const BlockDeflater&) = delete;

  // data[start, end) deflated as if the window before it had just been:
  // it ends on a byte boundary, or ends the stream when end is the end of data.
  Piece deflate_block(std::string_view data, std::size_t start, std::size_t end) {
    if (deflateReset(&z_) != Z_OK) fail();
    const std::size_t dict = std::min(start, kWindow);
    if (dict && deflateSetDictionary(&z_, bytes(data.data() + start - dict), static_cast<uInt>(dict)) != Z_OK) fail();
    const std::size_t n = end - start;
    const bool last = end == data.size();
    z_.next_in = bytes(data.data() + start);
    z_.avail_in = static_cast<uInt>(n);
    Piece p;
    // The bound is that of a whole stream; the sync flush adds a few bytes.
    p.deflated.resize(deflateBound(&z_, static_cast<uLong>(n)) + 16);
    std::size_t used = 0;
    for (;;) {
      z_.next_out = bytes(p.deflated.data() + used);
      z_.avail_out = static_cast<uInt>(p.deflated.size() - used);
      const int rc = deflate(&z_, last ? Z_FINISH : Z_SYNC_FLUSH);
      if (rc == Z_STREAM_ERROR) fail();
      used = p.deflated.size() - z_.avail_out;
      if (last ? rc == Z_STREAM_END : z_.avail_out != 0) break;
      p.deflated.resize(2 * p.deflated.size());
    }
    p.deflated.resize(used);
    p.crc = crc32(0, bytes(data.data() + start), static_cast<uInt>(n));
    return p;
  }

 private:
  [[noreturn]] static void fail() { throw Error(ErrorKind::MemoryError, ""); }
  z_stream z_{};
};

void put_le32(std::string& out, uLong v) {
  for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xff);
}

// Header (no name, no time, unknown system), the blocks, CRC-32 and length.
std::string gzip_member(const std::vector<Piece>& pieces, std::string_view data, std::size_t block, int level) {
  std::size_t total = 18;
  for (const Piece& p : pieces) total += p.deflated.size();
  std::string out;
  out.reserve(total);
  out.append("\x1f\x8b\x08\0\0\0\0\0", 8);
  out += static_cast<char>(level == 9 ? 2 : 0);  // 2: the slowest compression
  out += '\xff';
  uLong crc = 0;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    out += pieces[i].deflated;
    const std::size_t n = std::min(block, data.size() - i * block);
    crc = crc32_combine(crc, pieces[i].crc, static_cast<z_off_t>(n));
  }
  put_le32(out, crc);
  put_le32(out, static_cast<uLong>(data.size() & 0xffffffffu));
  return out;
}

}  // namespace

std::string gzip_compress_parallel(std::string_view data, const GzipBlocks& how,
                                   const std::function<void()>& meanwhile) {
  const std::size_t blocks = std::max<std::size_t>(1, (data.size() + how.block - 1) / how.block);
  const unsigned threads = how.threads ? how.threads : usable_cpus();
  if (threads <= 1 || blocks < how.min_blocks) {
    if (meanwhile) meanwhile();
    return gzip_compress(data, how.level);
  }

  std::vector<Piece> pieces(blocks);
  std::atomic<std::size_t> next{0};
  std::atomic<bool> stop{false}, failed{false};
  auto work = [&] {
    try {
      BlockDeflater z(how.level);
      for (std::size_t i; !stop && (i = next++) < blocks;)
        pieces[i] = z.deflate_block(data, i * how.block, std::min(data.size(), (i + 1) * how.block));
    } catch (...) {
      failed = true;
      stop = true;
    }
  };

  std::exception_ptr meanwhile_error;
  {
    std::vector<std::jthread> pool;
    const std::size_t helpers = std::min<std::size_t>(threads - 1, blocks);
    pool.reserve(helpers);
    try {
      while (pool.size() < helpers) pool.emplace_back(work);
    } catch (...) {
      // Fewer threads than asked: this one takes the blocks left over.
    }
    if (meanwhile) {
      try {
        meanwhile();
      } catch (...) {
        meanwhile_error = std::current_exception();
        stop = true;
      }
    }
    if (!meanwhile_error) work();
  }  // every helper is joined here
  if (meanwhile_error) std::rethrow_exception(meanwhile_error);
  if (failed) return gzip_compress(data, how.level);
  return gzip_member(pieces, data, how.block, how.level);
}

}  // namespace ox
