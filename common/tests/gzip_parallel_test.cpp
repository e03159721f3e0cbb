#include "common/gzip_parallel.hpp"

#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>
#include <optional>

#include "common/error.hpp"
#include "common/files.hpp"
#include "common/gzip.hpp"

namespace {

constexpr std::size_t kBlock = ox::GzipBlocks{}.block;

// Project-like text: repeats that reach back across block ends, and numbers
// that keep it from compressing to nothing.
std::string text_of_size(std::size_t n) {
  std::string s;
  unsigned seed = 7;
  while (s.size() < n) {
    seed = seed * 1103515245 + 12345;
    s += "\t<VideoComponentParam ObjectID=\"" + std::to_string(seed % 100000) + "\">\n\t\t<Keyframes>" +
         std::to_string(seed) + ",0.5,6;</Keyframes>\n\t</VideoComponentParam>\n";
  }
  s.resize(n);
  return s;
}

ox::GzipBlocks always_parallel() {
  ox::GzipBlocks how;
  how.threads = 4;
  how.min_blocks = 0;
  return how;
}

// What zlib's gzip reader makes of `z`.
std::string gzread_all(const std::string& z) {
  std::string path = (std::filesystem::temp_directory_path() / "gzip_parallel_test.gz").string();
  ox::write_synced(path, z);
  gzFile f = gzopen(path.c_str(), "rb");
  EXPECT_NE(f, nullptr);
  std::string out;
  char buf[1 << 16];
  int n;
  while ((n = gzread(f, buf, sizeof buf)) > 0) out.append(buf, n);
  EXPECT_EQ(n, 0);
  gzclose(f);
  std::filesystem::remove(path);
  return out;
}

// Whether `z` is exactly one gzip member.
bool one_member(const std::string& z) {
  z_stream s{};
  inflateInit2(&s, 16 + MAX_WBITS);
  std::string out(1 << 16, '\0');
  s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(z.data()));
  s.avail_in = static_cast<uInt>(z.size());
  int rc;
  do {
    s.next_out = reinterpret_cast<Bytef*>(out.data());
    s.avail_out = static_cast<uInt>(out.size());
    rc = inflate(&s, Z_NO_FLUSH);
  } while (rc == Z_OK);
  bool whole = rc == Z_STREAM_END && s.avail_in == 0;
  inflateEnd(&s);
  return whole;
}

TEST(GzipParallel, OneMemberThatZlibReadsBack) {
  for (std::size_t n : {std::size_t{0}, kBlock, kBlock + 1, 9 * kBlock + 4321}) {
    SCOPED_TRACE(n);
    const std::string text = text_of_size(n);
    const std::string z = ox::gzip_compress_parallel(text, always_parallel());
    EXPECT_TRUE(one_member(z));
    EXPECT_EQ(gzread_all(z), text);
  }
}

TEST(GzipParallel, SizeWithinOnePercentOfOneThread) {
  const std::string text = text_of_size(3'000'000);
  const double one = static_cast<double>(ox::gzip_compress(text, 9).size());
  const double all = static_cast<double>(ox::gzip_compress_parallel(text, always_parallel()).size());
  EXPECT_LT(all, one * 1.01);
}

TEST(GzipParallel, ShortTextsTakeTheSingleThreadedPath) {
  const std::string text = text_of_size(3 * kBlock);
  bool ran = false;
  EXPECT_EQ(ox::gzip_compress_parallel(text, {}, [&] { ran = true; }), ox::gzip_compress(text, 9));
  EXPECT_TRUE(ran);
}

std::optional<ox::ErrorKind> kind_of(const std::function<void()>& f) {
  try {
    f();
  } catch (const ox::Error& e) {
    return e.kind();
  }
  return std::nullopt;
}

TEST(GzipParallel, FailuresEndAsOnOneThread) {
  const std::string text = text_of_size(6 * kBlock);
  ox::GzipBlocks bad = always_parallel();
  bad.level = 10;  // zlib refuses it on every thread
  const auto one_thread = kind_of([&] { ox::gzip_compress(text, 10); });
  ASSERT_TRUE(one_thread);
  EXPECT_EQ(kind_of([&] { ox::gzip_compress_parallel(text, bad); }), one_thread);
  // The caller's own error wins, after every worker has stopped.
  auto refuse = [] { throw ox::Error::value("refused"); };
  EXPECT_EQ(kind_of([&] { ox::gzip_compress_parallel(text, bad, refuse); }), ox::ErrorKind::ValueError);
  EXPECT_EQ(kind_of([&] { ox::gzip_compress_parallel(text, always_parallel(), refuse); }),
            ox::ErrorKind::ValueError);
}

}  // namespace
