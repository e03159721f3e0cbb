// The child runner and the tool lookup against POSIX programs and PATH.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>

#include "common/error.hpp"
#include "common/tests/support.hpp"
#include "rateheal/runner.hpp"
#include "rateheal/tools.hpp"

namespace rateheal {
namespace {

namespace fs = std::filesystem;
using ox::testing::error_of;

// Hands the script to the shell, so that one string can set both output streams and the exit
// status.
std::string sh(const std::string& script) { return run({"/bin/sh", "-c", script}); }

TEST(Run, ReturnsStandardOutputOfASuccessfulChild) {
  EXPECT_EQ(sh("echo out; echo err >&2"), "out\n");
  // Input a CR LF b CR comes back as "a\nb\n": CR LF and a lone CR both turn into one newline.
  EXPECT_EQ(sh("printf 'a\\r\\nb\\r'"), "a\nb\n");
}

// The message is the last line of standard error, then of standard output, then the bare status.
// The long line of 300 characters is cut to 200, and a child killed by signal 9 shows as -9, since
// a death by signal is reported as the negated signal number.
TEST(Run, FailureCarriesTheLastLineOfTheErrorOutput) {
  struct Case {
    const char* script;
    std::string message;
  } cases[] = {
      {"printf 'a\\nb\\n' >&2; exit 1", "b"},
      {"exit 1", "exit 1"},
      {"echo out; exit 2", "out"},                 // no error text: standard output's last line
      {"echo out; echo '  ' >&2; exit 3", "exit 3"},  // blanks on standard error hide standard output
      {"printf '%300s' | tr ' ' x >&2; exit 1", std::string(200, 'x')},
      {"kill -9 $$", "exit -9"},
  };
  for (const Case& c : cases) {
    ox::Error e = error_of([&] { sh(c.script); });
    EXPECT_EQ(e.kind(), ox::ErrorKind::RuntimeError) << c.script;
    EXPECT_EQ(e.message(), c.message) << c.script;
  }
}

// Both amounts are far beyond what a pipe holds. A runner that read one stream to its end before
// the other, or waited first and read later, would leave the child blocked in a write and this
// test would hang.
TEST(Run, DrainsBothPipesWhileTheChildRuns) {
  std::string out = sh("head -c 3000000 /dev/zero | tr '\\0' e >&2; head -c 3000000 /dev/zero | tr '\\0' o");
  EXPECT_EQ(out.size(), 3000000u);
}

// A program that never starts is an OSError carrying the errno and the program's path, unlike the
// RuntimeError of one that ran and failed.
TEST(Run, ProgramThatCannotBeStarted) {
  ox::Error e = error_of([] { run({"/nonexistent/ffprobe", "-v"}); });
  EXPECT_EQ(e.kind(), ox::ErrorKind::OSError);
  EXPECT_EQ(e.err_no(), ENOENT);
  EXPECT_EQ(e.filename(), "/nonexistent/ffprobe");
}

// Points PATH at one scratch folder, so that an ffmpeg installed on the machine cannot change the
// results.
class Tool : public ox::testing::Scratch {
 protected:
  void SetUp() override {
    Scratch::SetUp();
    const char* path = std::getenv("PATH");
    // Copied into a string at once, because the setenv below may invalidate the pointer that
    // getenv gave.
    saved_path_ = path ? path : "";
    fs::create_directories(at("ffmpeg/bin"));
    fs::create_directories(at("python"));
    fs::create_directories(at("onpath"));
    setenv("PATH", at("onpath").c_str(), 1);
  }
  void TearDown() override {
    setenv("PATH", saved_path_.c_str(), 1);
    Scratch::TearDown();
  }

  void program(const std::string& name, mode_t mode = 0755) {
    put(name, "#!/bin/sh\n");
    chmod(at(name).c_str(), mode);
  }
  // The module file need not exist: only its path counts, and two folders up from it is the
  // scratch folder.
  std::string module() { return at("python/rateheal.so"); }

  std::string saved_path_;
};

// Starts with a program in three places and removes the winner each time, which uncovers the next
// choice.
TEST_F(Tool, CandidatesInOrderThenTheSearchPathThenTheBareName) {
  program("ffmpeg/ffmpeg.exe");
  program("ffmpeg/bin/ffmpeg.exe");
  program("onpath/ffmpeg");
  EXPECT_EQ(tool("ffmpeg", module()), at("ffmpeg/ffmpeg.exe"));
  fs::remove(at("ffmpeg/ffmpeg.exe"));
  EXPECT_EQ(tool("ffmpeg", module()), at("ffmpeg/bin/ffmpeg.exe"));
  fs::remove(at("ffmpeg/bin/ffmpeg.exe"));
  EXPECT_EQ(tool("ffmpeg", module()), at("onpath/ffmpeg"));
  fs::remove(at("onpath/ffmpeg"));
  EXPECT_EQ(tool("ffmpeg", module()), "ffmpeg");
}

// The folder stays "ffmpeg" whichever tool is asked for, and the ffmpeg.exe found there is no
// match for ffprobe.
TEST_F(Tool, FfprobeIsLookedUpInTheFfmpegFolders) {
  program("ffmpeg/ffmpeg.exe");
  program("ffmpeg/bin/ffprobe.exe");
  EXPECT_EQ(tool("ffprobe", module()), at("ffmpeg/bin/ffprobe.exe"));
}

// The test for a candidate is mere existence, so even a folder of that name is returned.
TEST_F(Tool, AnyEntryCountsAsACandidate) {
  fs::create_directory(at("ffmpeg/ffmpeg.exe"));
  EXPECT_EQ(tool("ffmpeg", module()), at("ffmpeg/ffmpeg.exe"));
}

}  // namespace
}  // namespace rateheal
