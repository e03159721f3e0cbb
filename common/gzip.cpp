/*
 * Converts between plain bytes and gzip with zlib, holding the whole result in memory. Both
 * decompressing functions go through inflate_members, which walks the members laid end to end and
 * appends their output to one string; gzip_compress writes a single member. In either direction
 * input goes in by slices and output is drained through a fixed buffer.
 */
#include "common/gzip.hpp"

#include <zlib.h>

#include <algorithm>

#include "common/error.hpp"
#include "common/files.hpp"

namespace ox {

namespace {

std::string bytes_repr(std::string_view b) {
  // repr() of a short bytes object, as BadGzipFile's message shows it.
  const char* hex = "0123456789abcdef";
  std::string out = "b'";
  for (unsigned char c : b) {
    if (c == '\\' || c == '\'') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c == '\t') out += "\\t";
    else if (c == '\n') out += "\\n";
    else if (c == '\r') out += "\\r";
    else if (c < 0x20 || c >= 0x7F) {
      out += "\\x";
      out += hex[c >> 4];
      out += hex[c & 15];
    } else out += static_cast<char>(c);
  }
  return out + "'";
}

// The members of `data`, decompressed; `source` names the data in the error
// for output that would pass `limit`.
std::string inflate_members(std::string_view data, std::size_t limit, std::string_view source) {
  std::string out;
  std::size_t pos = 0;
  bool first = true;
  while (pos < data.size() || first) {
    std::string_view rest = data.substr(pos);
    if (rest.size() < 2 || static_cast<unsigned char>(rest[0]) != 0x1f ||
        static_cast<unsigned char>(rest[1]) != 0x8b) {
      // After at least one member, a tail of nothing but zero bytes ends the data quietly; other
      // bytes that do not start a member are an error.
      if (!first && rest.find_first_not_of('\0') == std::string_view::npos) break;  // trailing padding
      if (first && rest.empty()) break;
      // A single byte cannot hold the two-byte signature and counts as truncated; from two bytes
      // on, a wrong start is BadGzipFile.
      if (rest.size() < 2 && first) throw Error(ErrorKind::EOFError, "Compressed file ended before the end-of-stream marker was reached");
      throw Error(ErrorKind::BadGzipFile, "Not a gzipped file (" + bytes_repr(rest.substr(0, 2)) + ")");
    }
    z_stream z{};
    // Adding 16 to the window bits makes zlib expect a gzip header and check the CRC and length at
    // the member's end.
    if (inflateInit2(&z, 16 + MAX_WBITS) != Z_OK) throw Error(ErrorKind::MemoryError, "");
    constexpr std::size_t kSlice = std::size_t{1} << 30;  // zlib counts in 32 bits
    std::size_t fed = 0;
    auto feed = [&] {
      std::size_t take = std::min(rest.size() - fed, kSlice);
      z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(rest.data() + fed));
      z.avail_in = static_cast<uInt>(take);
      fed += take;
    };
    feed();
    char buf[1 << 16];
    int rc;
    do {
      if (z.avail_in == 0 && fed < rest.size()) feed();
      z.next_out = reinterpret_cast<Bytef*>(buf);
      z.avail_out = sizeof buf;
      rc = inflate(&z, Z_NO_FLUSH);
      // Z_BUF_ERROR only says that this call could make no progress, so it is not treated as bad
      // data.
      if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR) {
        std::string msg = z.msg ? z.msg : "invalid data";
        inflateEnd(&z);
        throw Error(ErrorKind::BadGzipFile, "Error -3 while decompressing data: " + msg);
      }
      std::size_t produced = sizeof buf - z.avail_out;
      // The subtraction cannot wrap, as out never exceeds limit, whereas a sum could with a limit
      // of SIZE_MAX. With a limit of 10 and 8 bytes held, 3 more are refused because 3 > 2.
      if (produced > limit - out.size()) {
        inflateEnd(&z);
        throw Error::value(std::string(source) + " decompresses to more than " + std::to_string(limit) + " bytes");
      }
      out.append(buf, produced);
      // No progress with all input handed over means a truncated stream. Without this exit the
      // loop would never end, as Z_STREAM_END cannot come.
      if (rc == Z_BUF_ERROR && z.avail_in == 0 && fed == rest.size()) break;
    } while (rc != Z_STREAM_END);
    // fed counts what zlib was given and avail_in what it left unread. With 100 bytes fed and 30
    // left, this member took 70, and the next one starts there.
    std::size_t used = fed - z.avail_in;
    inflateEnd(&z);
    if (rc != Z_STREAM_END)
      throw Error(ErrorKind::EOFError, "Compressed file ended before the end-of-stream marker was reached");
    pos += used;
    first = false;
  }
  return out;
}

}  // namespace

std::string gzip_decompress(std::string_view data, std::size_t limit) {
  return inflate_members(data, limit, "gzip data");
}

std::string gzip_read_file(const std::string& path, std::size_t limit) {
  return inflate_members(read_file(path), limit, path);
}

std::string gzip_compress(std::string_view data, int level) {
  z_stream z{};
  if (deflateInit2(&z, level, Z_DEFLATED, 16 + MAX_WBITS, 9, Z_DEFAULT_STRATEGY) != Z_OK)
    throw Error(ErrorKind::MemoryError, "");
  std::string out;
  char buf[1 << 16];
  int rc = Z_OK;
  // zlib counts in 32 bits: the input goes in slices.
  constexpr std::size_t kSlice = std::size_t{1} << 30;
  do {
    std::size_t take = std::min(data.size(), kSlice);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = static_cast<uInt>(take);
    data.remove_prefix(take);
    // The slice has already been taken off data, so empty means this is the last one, and only
    // that may finish the stream. Empty input still passes here once and gives a complete member.
    int flush = data.empty() ? Z_FINISH : Z_NO_FLUSH;
    // A full buffer may hide more output, so zlib is called again until it leaves room. The last
    // slice goes on until Z_STREAM_END, when the trailer has been written too.
    do {
      z.next_out = reinterpret_cast<Bytef*>(buf);
      z.avail_out = sizeof buf;
      rc = deflate(&z, flush);
      out.append(buf, sizeof buf - z.avail_out);
    } while (z.avail_out == 0 || (flush == Z_FINISH && rc != Z_STREAM_END));
  } while (!data.empty());
  deflateEnd(&z);
  if (rc != Z_STREAM_END) throw Error(ErrorKind::MemoryError, "");
  return out;
}

}  // namespace ox
