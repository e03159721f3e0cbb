#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "common/error.hpp"
#include "common/files.hpp"
#include "common/tests/support.hpp"
#include "rateheal/command.hpp"
#include "rateheal/fileops.hpp"
#include "rateheal/framerate.hpp"
#include "rateheal/progress.hpp"
#include "rateheal/put.hpp"
#include "rateheal/runner.hpp"
#include "rateheal/tools.hpp"

namespace rateheal {
namespace {

namespace fs = std::filesystem;

// A fresh folder under the system's temporary folder, removed afterwards.
class Folder {
 public:
  Folder() {
    static int made = 0;
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    path_ = (fs::temp_directory_path() /
             ("rateheal-" + std::string(test ? test->name() : "test") + "-" + std::to_string(++made)))
                .string();
    fs::remove_all(path_);
    fs::create_directories(path_);
  }
  ~Folder() { fs::remove_all(path_); }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

void write(const std::string& path, const std::string& data) { std::ofstream(path, std::ios::binary) << data; }

using ox::testing::error_of;

TEST(ProgressLine, ClampedRoundedAndWrittenInTheHostsForm) {
  struct Case {
    double x;
    const char* line;
  } cases[] = {{-0.5, R"({"progress": 0.0})"},  {2, R"({"progress": 1.0})"},   {0.12345, R"({"progress": 0.123})"},
               {0.4445, R"({"progress": 0.445})"}, {0.8885, R"({"progress": 0.888})"}, {0.9995, R"({"progress": 1.0})"},
               {0.45, R"({"progress": 0.45})"},  {NAN, R"({"progress": 0.0})"}, {-0.0, R"({"progress": 0.0})"}};
  for (const Case& c : cases) EXPECT_EQ(progress_line(c.x), c.line) << c.x;
}

TEST(Rate, FirstNonBlankLineUpToItsComma) {
  struct Case {
    const char* text;
    double fps;
  } cases[] = {{"30000/1001", 29.97002997002997}, {"25/1\n", 25.0},      {"24", 24.0},
               {"\n 25/1,extra\n", 25.0},         {"30000/1001/7", 29.97002997002997}, {" 24000 / 1001 ", 24000.0 / 1001.0}};
  for (const Case& c : cases) EXPECT_EQ(rate(c.text), c.fps) << c.text;
}

TEST(Rate, TextWithoutANumberOrAZeroDenominator) {
  EXPECT_EQ(error_of([] { rate(""); }).kind(), ox::ErrorKind::ValueError);
  EXPECT_EQ(error_of([] { rate("\n  \n"); }).text(), "could not convert string to float: ''");
  EXPECT_EQ(error_of([] { rate("N/A"); }).text(), "could not convert string to float: 'N'");
  EXPECT_EQ(error_of([] { rate("0/0"); }).kind(), ox::ErrorKind::ZeroDivisionError);
}

#ifndef _WIN32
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

#endif

struct Pauses {
  std::vector<double> taken;
  std::function<void(double)> hook() {
    return [this](double s) { taken.push_back(s); };
  }
};

TEST(Put, CopiesAtOnceWhenTheTargetCanBeWritten) {
  Folder dir;
  write(dir / "src", "new");
  write(dir / "dst", "old content");
  Pauses pauses;
  put(dir / "src", dir / "dst", pauses.hook());
  EXPECT_EQ(ox::read_file(dir / "dst"), "new");
  EXPECT_TRUE(pauses.taken.empty());
}

TEST(Put, MissingSourceMovesTheTargetBackAndRaisesTheCopysError) {
  Folder dir;
  write(dir / "dst", "keep");
  Pauses pauses;
  ox::Error e = error_of([&] { put(dir / "missing", dir / "dst", pauses.hook()); });
  EXPECT_EQ(e.err_no(), ENOENT);
  EXPECT_EQ(e.filename(), dir / "missing");
  EXPECT_EQ(pauses.taken, std::vector<double>(20, 0.5));
  EXPECT_EQ(ox::read_file(dir / "dst"), "keep");
  EXPECT_FALSE(exists(dir / "dst.old"));
}

TEST(Put, FailedRenameAsideIsRaisedWithNothingChanged) {
  Folder dir;
  write(dir / "src", "new");
  Pauses pauses;
  ox::Error e = error_of([&] { put(dir / "src", dir / "no-folder/dst", pauses.hook()); });
  EXPECT_EQ(e.err_no(), ENOENT);
  EXPECT_EQ(pauses.taken.size(), 20u);
  EXPECT_EQ(ox::read_file(dir / "src"), "new");
}

TEST(Put, OntoItselfLosesNothing) {
  Folder dir;
  write(dir / "a", "content");
  Pauses pauses;
  ox::Error e = error_of([&] { put(dir / "a", dir / "a", pauses.hook()); });
  EXPECT_EQ(e.kind(), ox::ErrorKind::OSError);
  EXPECT_EQ(ox::read_file(dir / "a"), "content");
  EXPECT_FALSE(exists(dir / "a.old"));
}

TEST(Put, AnInterruptedPauseEndsItUnchanged) {
  Folder dir;
  write(dir / "dst", "keep");
  struct Interrupted {};
  EXPECT_THROW(put(dir / "missing", dir / "dst", [](double) { throw Interrupted{}; }), Interrupted);
  EXPECT_EQ(ox::read_file(dir / "dst"), "keep");
}

TEST(CopyBytes, ADirectorySourceLeavesTheTargetAlone) {
  Folder dir;
  fs::create_directory(dir / "sub");
  write(dir / "dst", "keep");
#ifdef _WIN32
  const int opening_a_folder = EACCES;  // as the host's open() reports it there
#else
  const int opening_a_folder = EISDIR;
#endif
  EXPECT_EQ(error_of([&] { copy_bytes(dir / "sub", dir / "dst"); }).err_no(), opening_a_folder);
  EXPECT_EQ(ox::read_file(dir / "dst"), "keep");
}

#ifndef _WIN32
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

TEST_F(Tool, TheSearchSkipsWhatCannotRun) {
  program(dir_ / "onpath/ffmpeg", 0644);
  fs::create_directory(dir_ / "onpath/ffprobe");
  EXPECT_EQ(which("ffmpeg"), std::nullopt);
  EXPECT_EQ(which("ffprobe"), std::nullopt);
  setenv("PATH", "", 1);
  EXPECT_EQ(which("sh"), std::nullopt);
}

#endif

class Command : public ::testing::Test {
 protected:
  struct Result {
    int status;
    std::string out, err;
  };
  Result run_command(std::vector<std::string> args) {
    Result r{};
    Host host{dir_ / "bin/rateheal", [&](const std::string& l) { r.err += l + "\n"; }, [](double) {}};
    args.insert(args.begin(), "rateheal");
    r.status = command(args, host, [&](const std::string& l) { r.out += l + "\n"; });
    return r;
  }
  Folder dir_;
};

TEST_F(Command, BadCommandLinesEndWithTheBareMessage) {
  struct Case {
    std::vector<std::string> args;
    const char* err;
  } cases[] = {
      {{}, "list index out of range\n"},
      {{"fix", "p.mp4"}, "list index out of range\n"},
      {{"fix", "p.mp4", "23.976", "--bak"}, "list index out of range\n"},
      {{"fix", "p.mp4", "abc"}, "could not convert string to float: 'abc'\n"},
      {{"probe"}, "list index out of range\n"},
      {{"restore", "p.mp4"}, "list index out of range\n"},
      {{"fixx", "p.mp4", "23.976"}, "backup missing\n"},
  };
  for (const Case& c : cases) {
    Result r = run_command(c.args);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, c.err);
  }
}

TEST_F(Command, RestorePutsTheBackupBackAndDeletesIt) {
  write(dir_ / "clip.mov", "damaged");
  fs::create_directory(dir_ / "_backup");
  write(dir_ / "_backup/clip.mov", "original");
  Result r = run_command({"anything", dir_ / "clip.mov", dir_ / "_backup/clip.mov"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "{\"restored\": 1}\n");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(ox::read_file(dir_ / "clip.mov"), "original");
  EXPECT_FALSE(exists(dir_ / "_backup/clip.mov"));
}

}  // namespace
}  // namespace rateheal
