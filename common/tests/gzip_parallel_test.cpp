/*
 * Compares parallel gzip compression with zlib's own reader and with the single-threaded
 * gzip_compress. Generated text is compressed with options that force the threaded path, then read
 * back for its bytes and inspected for its framing. Later tests cover errors, a process held to
 * one processor, and thread cleanup. Those last two change state that outlives a call, the
 * affinity mask and the failing allocator, so it has to be put back before other tests run.
 */
#include "common/gzip_parallel.hpp"

#include <gtest/gtest.h>
#include <zlib.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <thread>

#ifdef _WIN32
#include <windows.h>
#elif defined(__linux__)
#include <sched.h>
#endif

#include "common/cpus.hpp"
#include "common/error.hpp"
#include "common/files.hpp"
#include "common/gzip.hpp"
#include "common/tests/failing_new.hpp"

namespace {

// Taken from a default-constructed GzipBlocks, so the sizes in the tests follow the default block
// size.
constexpr std::size_t kBlock = ox::GzipBlocks{}.block;

// Project-like text: repeats that reach back across block ends, and numbers
// that keep it from compressing to nothing.
std::string text_of_size(std::size_t n) {
  std::string s;
  unsigned seed = 7;
  while (s.size() < n) {
    // Unsigned arithmetic wraps by definition, so the sequence is the same on each run and size
    // comparisons are repeatable.
    seed = seed * 1103515245 + 12345;
    s += "\t<VideoComponentParam ObjectID=\"" + std::to_string(seed % 100000) + "\">\n\t\t<Keyframes>" +
         std::to_string(seed) + ",0.5,6;</Keyframes>\n\t</VideoComponentParam>\n";
  }
  // The loop overshoots by up to one record; cutting to exactly n lets tests land on a block edge
  // or one byte past it.
  s.resize(n);
  return s;
}

ox::GzipBlocks always_parallel() {
  ox::GzipBlocks how;
  how.threads = 4;
  // A minimum of zero keeps even an empty text off the single-threaded path.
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
  // gzread returns 0 at the end of the data and a negative number on an error, so this separates a
  // full read from a damaged stream.
  EXPECT_EQ(n, 0);
  gzclose(f);
  std::filesystem::remove(path);
  return out;
}

// Whether `z` is exactly one gzip member.
bool one_member(const std::string& z) {
  z_stream s{};
  // Adding 16 to the window bits makes zlib expect a gzip header and trailer instead of its own
  // framing.
  inflateInit2(&s, 16 + MAX_WBITS);
  std::string out(1 << 16, '\0');
  s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(z.data()));
  s.avail_in = static_cast<uInt>(z.size());
  int rc;
  do {
    // The same buffer is overwritten on each pass, since only the return code and the input left
    // over matter here.
    s.next_out = reinterpret_cast<Bytef*>(out.data());
    s.avail_out = static_cast<uInt>(out.size());
    rc = inflate(&s, Z_NO_FLUSH);
  } while (rc == Z_OK);
  // inflate stops at the end of the first member, so leftover input means a second member or
  // trailing bytes. gzread joins members silently and could not show this.
  bool whole = rc == Z_STREAM_END && s.avail_in == 0;
  inflateEnd(&s);
  return whole;
}

TEST(GzipParallel, OneMemberThatZlibReadsBack) {
  // The sizes are an empty text, exactly one block, one byte into a second block, and nine full
  // blocks with a partial tenth.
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
  // Repeats that cross a block end are what splitting can lose, and the sample text is full of
  // them; the bound keeps that loss under 1%.
  EXPECT_LT(all, one * 1.01);
}

TEST(GzipParallel, ShortTextsTakeTheSingleThreadedPath) {
  const std::string text = text_of_size(3 * kBlock);
  bool ran = false;
  // Equal bytes show which path was taken: with default options three blocks are too few for
  // threads. The callback has to run on this path as well.
  EXPECT_EQ(ox::gzip_compress_parallel(text, {}, [&] { ran = true; }), ox::gzip_compress(text, 9));
  EXPECT_TRUE(ran);
}

// Gives an empty optional when nothing is thrown; exceptions other than ox::Error pass through.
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
  // Without this check, two calls that both succeed would compare equal as empty optionals and the
  // next line would pass.
  ASSERT_TRUE(one_thread);
  EXPECT_EQ(kind_of([&] { ox::gzip_compress_parallel(text, bad); }), one_thread);
  // The caller's own error wins, after every worker has stopped.
  auto refuse = [] { throw ox::Error::value("refused"); };
  EXPECT_EQ(kind_of([&] { ox::gzip_compress_parallel(text, bad, refuse); }), ox::ErrorKind::ValueError);
  EXPECT_EQ(kind_of([&] { ox::gzip_compress_parallel(text, always_parallel(), refuse); }),
            ox::ErrorKind::ValueError);
}

#if defined(_WIN32) || defined(__linux__)
// Holds the process (on Linux the calling thread, whose affinity is the one
// read) to the first processor it may use, for the life of the object.
class OneCpu {
 public:
  OneCpu() {
#ifdef _WIN32
    DWORD_PTR system = 0;
    EXPECT_TRUE(GetProcessAffinityMask(GetCurrentProcess(), &saved_, &system));
    // x & (~x + 1) keeps just the lowest set bit: for binary 1100, ~x + 1 ends in 0100, and the
    // AND gives 0100.
    EXPECT_TRUE(SetProcessAffinityMask(GetCurrentProcess(), saved_ & (~saved_ + 1)));
#else
    EXPECT_EQ(sched_getaffinity(0, sizeof saved_, &saved_), 0);
    cpu_set_t one;
    CPU_ZERO(&one);
    // The search starts at 0 but may go further, since the allowed set need not contain processor
    // 0.
    int cpu = 0;
    while (!CPU_ISSET(cpu, &saved_)) ++cpu;
    CPU_SET(cpu, &one);
    EXPECT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
#endif
  }
  // Restores the saved mask, so that tests run later in the same process get their processors
  // back.
  ~OneCpu() {
#ifdef _WIN32
    SetProcessAffinityMask(GetCurrentProcess(), saved_);
#else
    sched_setaffinity(0, sizeof saved_, &saved_);
#endif
  }
  // A copy would restore the mask a second time, and the first time too early.
  OneCpu(const OneCpu&) = delete;
  OneCpu& operator=(const OneCpu&) = delete;

 private:
#ifdef _WIN32
  DWORD_PTR saved_ = 0;
#else
  cpu_set_t saved_;
#endif
};

TEST(GzipParallel, AProcessHeldToOneCpuCompressesOnOneThread) {
  const std::string text = text_of_size(8 * kBlock);
  OneCpu one;
  EXPECT_EQ(ox::usable_cpus(), 1u);
  // Comparing inside EXPECT_TRUE keeps a mismatch from printing the compressed bytes.
  EXPECT_TRUE(ox::gzip_compress_parallel(text) == ox::gzip_compress(text, 9));
}
#endif

#ifdef __linux__
std::size_t threads_now() {
  // Linux lists one entry here for each thread of the process, so the number of entries is the
  // thread count.
  const std::filesystem::directory_iterator tasks("/proc/self/task");
  return static_cast<std::size_t>(std::distance(begin(tasks), end(tasks)));
}

TEST(GzipParallel, NoThreadOutlivesTheCall) {
  struct Case {
    const char* name;
    int refused_allocation;  // the nth block buffer of a worker fails; 0: none
    bool check_throws;
    bool as_one_thread;  // the result is gzip_compress's
  };
  const std::string text = text_of_size(12 * kBlock);
  const std::string one_thread = ox::gzip_compress(text, 9);
  for (const Case& c : {Case{"written", 0, false, false}, Case{"the check throws", 0, true, false},
                        Case{"a block fails", 3, false, true}}) {
    SCOPED_TRACE(c.name);
    const std::size_t before = threads_now();
    std::size_t during = 0;
    ox::testing::fail_large_allocation_off_main(c.refused_allocation, kBlock);
    // The callback runs while the workers are alive, which is why the count taken here must exceed
    // the one from before the call. The wait gives up after 10,000 sleeps of 1 ms, at least ten
    // seconds, so a refusal that never comes fails the test instead of hanging it.
    auto check = [&] {
      during = threads_now();
      // Meanwhile the workers alone take the blocks, up to the refused one.
      for (int i = 0; c.refused_allocation && !ox::testing::large_allocation_refused() && i < 10'000; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      if (c.check_throws) throw ox::Error::value("refused");
    };
    std::optional<std::string> z;
    try {
      z = ox::gzip_compress_parallel(text, always_parallel(), check);
    } catch (const ox::Error&) {
    }
    EXPECT_TRUE(ox::testing::large_allocation_refused());
    // Disarmed before the remaining checks, so that no later large buffer in the process is
    // refused.
    ox::testing::fail_large_allocation_off_main(0, 0);
    EXPECT_GT(during, before);
    EXPECT_EQ(threads_now(), before);
    ASSERT_EQ(z.has_value(), !c.check_throws);
    if (z) {
      // A failed block makes the whole result fall back to gzip_compress's bytes. In the
      // undisturbed case the bytes must differ, which proves that the threaded path ran.
      EXPECT_EQ(*z == one_thread, c.as_one_thread);
    }
  }
}
#endif

}  // namespace
