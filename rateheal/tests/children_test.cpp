// The child runner and the tool lookup against POSIX programs and PATH.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>

#include "common/error.hpp"
#include "common/tests/support.hpp"
#include "rateheal/runner.hpp"
#include "rateheal/tests/folder.hpp"
#include "rateheal/tools.hpp"

namespace rateheal {
namespace {

namespace fs = std::filesystem;
using ox::testing::error_of;

std::string sh(const std::string& script) { return run({"/bin/sh", "-c", script}); }

TEST(Run, ReturnsStandardOutputOfASuccessfulChild) {
  EXPECT_EQ(sh("echo out; echo err >&2"), "out\n");
  EXPECT_EQ(sh("printf 'a\\r\\nb\\r'"), "a\nb\n");
}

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

TEST(Run, DrainsBothPipesWhileTheChildRuns) {
  std::string out = sh("head -c 3000000 /dev/zero | tr '\\0' e >&2; head -c 3000000 /dev/zero | tr '\\0' o");
  EXPECT_EQ(out.size(), 3000000u);
}

TEST(Run, ProgramThatCannotBeStarted) {
  ox::Error e = error_of([] { run({"/nonexistent/ffprobe", "-v"}); });
  EXPECT_EQ(e.kind(), ox::ErrorKind::OSError);
  EXPECT_EQ(e.err_no(), ENOENT);
  EXPECT_EQ(e.filename(), "/nonexistent/ffprobe");
}

class Tool : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* path = std::getenv("PATH");
    saved_path_ = path ? path : "";
    fs::create_directories(dir_ / "ffmpeg/bin");
    fs::create_directories(dir_ / "python");
    fs::create_directories(dir_ / "onpath");
    setenv("PATH", (dir_ / "onpath").c_str(), 1);
  }
  void TearDown() override { setenv("PATH", saved_path_.c_str(), 1); }

  void program(const std::string& path, mode_t mode = 0755) {
    write(path, "#!/bin/sh\n");
    chmod(path.c_str(), mode);
  }
  std::string module() { return dir_ / "python/rateheal.so"; }

  Folder dir_;
  std::string saved_path_;
};

TEST_F(Tool, CandidatesInOrderThenTheSearchPathThenTheBareName) {
  program(dir_ / "ffmpeg/ffmpeg.exe");
  program(dir_ / "ffmpeg/bin/ffmpeg.exe");
  program(dir_ / "onpath/ffmpeg");
  EXPECT_EQ(tool("ffmpeg", module()), dir_ / "ffmpeg/ffmpeg.exe");
  fs::remove(dir_ / "ffmpeg/ffmpeg.exe");
  EXPECT_EQ(tool("ffmpeg", module()), dir_ / "ffmpeg/bin/ffmpeg.exe");
  fs::remove(dir_ / "ffmpeg/bin/ffmpeg.exe");
  EXPECT_EQ(tool("ffmpeg", module()), dir_ / "onpath/ffmpeg");
  fs::remove(dir_ / "onpath/ffmpeg");
  EXPECT_EQ(tool("ffmpeg", module()), "ffmpeg");
}

TEST_F(Tool, FfprobeIsLookedUpInTheFfmpegFolders) {
  program(dir_ / "ffmpeg/ffmpeg.exe");
  program(dir_ / "ffmpeg/bin/ffprobe.exe");
  EXPECT_EQ(tool("ffprobe", module()), dir_ / "ffmpeg/bin/ffprobe.exe");
}

TEST_F(Tool, AnyEntryCountsAsACandidate) {
  fs::create_directory(dir_ / "ffmpeg/ffmpeg.exe");
  EXPECT_EQ(tool("ffmpeg", module()), dir_ / "ffmpeg/ffmpeg.exe");
}

}  // namespace
}  // namespace rateheal
