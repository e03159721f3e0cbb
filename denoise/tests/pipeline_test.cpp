// Stream jobs against real ffmpeg and the deep-filter stand-in, with short
// time-outs and failing tools.
#include "denoise/pipeline.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "common/error.hpp"
#include "common/interrupt.hpp"
#include "common/owner.hpp"
#include "common/process.hpp"
#include "denoise/tests/scratch.hpp"
#include "denoise/workdir.hpp"

namespace {

namespace fs = std::filesystem;

const std::string kStandIn = std::string(OX_SOURCE_DIR) + "/tools/standins/deep-filter";

// The processes whose parent is this one.
int child_count() {
  // A killed child that was not waited for still has a /proc entry, so an equal count before and
  // after also shows that it was reaped.
  int n = 0;
  for (const auto& entry : fs::directory_iterator("/proc")) {
    std::ifstream stat(entry.path() / "stat");
    std::string pid, name, state;
    long ppid = 0;
    // The fields are pid, name in parentheses, state and parent pid. Entries that are no process
    // fail the read and are skipped.
    if (stat >> pid >> name >> state >> ppid && ppid == ::getpid()) ++n;
  }
  return n;
}

// Gives each test a private temporary folder with a three-second tone and an empty output folder.
// TMPDIR points at it during the test, so a job's work folders land where work_folders() can count
// them.
class StreamJobTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* tmp = std::getenv("TMPDIR");
    // An empty optional records that TMPDIR was not set, so TearDown removes it rather than
    // setting it to an empty text.
    if (tmp) saved_tmp_ = tmp;
    setenv("TMPDIR", temp_.path().c_str(), 1);
    media_ = temp_.path() + "/tone.wav";
    ox::run({"ffmpeg", "-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
             "sine=frequency=440:duration=3", media_});
    out_dir_ = temp_.path() + "/out";
    fs::create_directory(out_dir_);
  }
  void TearDown() override {
    if (saved_tmp_)
      setenv("TMPDIR", saved_tmp_->c_str(), 1);
    else
      unsetenv("TMPDIR");
    // Cleared here because FAIL() leaves a test early, and the setting would otherwise reach the
    // next one.
    unsetenv("OX_DEEP_FILTER_FAIL");
    unsetenv("OX_DEEP_FILTER_HANG");
  }

  denoise::StreamJob job(double db, const std::string& ff = "ffmpeg") const {
    return {media_, 0, 0, 0.0, 2.0, {{std::nullopt, db}}, out_dir_, "t", ff, kStandIn};
  }
  // Work folders left in the private temporary folder.
  int work_folders() const {
    int n = 0;
    for (const auto& e : fs::directory_iterator(temp_.path()))
      if (e.path().filename().string().starts_with("oxdn_")) ++n;
    return n;
  }
  std::string script(const std::string& name, const std::string& body) const {
    std::string path = temp_.path() + "/" + name;
    // The unnamed stream closes the file at the end of this statement; a script still open for
    // writing could not be executed.
    std::ofstream(path) << "#!/bin/sh\n" << body;
    fs::permissions(path, fs::perms::owner_all);
    return path;
  }

  // Built before SetUp changes TMPDIR, so the folder itself lies in the temporary folder of the
  // surrounding run.
  denoise::testing::ScratchFolder temp_;
  std::optional<std::string> saved_tmp_;
  std::string media_, out_dir_;
};

TEST_F(StreamJobTest, CleansIntoTheOutputFolderAndRemovesItsWorkFolder) {
  denoise::StreamResult r = denoise::one_stream(job(25.2));
  ASSERT_TRUE(r);
  ASSERT_EQ(r->size(), 1u);
  EXPECT_EQ(r->front().second, out_dir_ + "/Oxtavel_clean_t_0.wav");
  EXPECT_GT(fs::file_size(r->front().second), 1000u);
  EXPECT_EQ(work_folders(), 0);
}

TEST_F(StreamJobTest, HangingDeepFilterIsKilledAtItsTimeOut) {
  setenv("OX_DEEP_FILTER_HANG", "1", 1);
  denoise::Limits limits;
  limits.suppress = 1.0;
  int children = child_count();
  try {
    denoise::one_stream(job(25.2), limits);
    FAIL();
  } catch (const ox::Error& e) {
    EXPECT_EQ(e.kind(), ox::ErrorKind::TimeoutExpired);
  }
  EXPECT_EQ(child_count(), children);
  EXPECT_EQ(work_folders(), 0);
}

TEST_F(StreamJobTest, FailingDeepFilterReportsTheTailOfItsErrors) {
  std::string text = std::string(400, 'a') + "model exploded";
  setenv("OX_DEEP_FILTER_FAIL", text.c_str(), 1);
  try {
    denoise::one_stream(job(25.2));
    FAIL();
  } catch (const ox::Error& e) {
    EXPECT_EQ(e.kind(), ox::ErrorKind::RuntimeError);
    // The last 300 characters are kept: the text has 414, the newline makes 415, and substr(115)
    // leaves 285 times "a", the 14 of "model exploded" and the newline.
    EXPECT_EQ(e.message(), "deep-filter failed: " + (text + "\n").substr(text.size() + 1 - 300));
  }
  EXPECT_EQ(work_folders(), 0);
  EXPECT_FALSE(fs::exists(out_dir_ + "/Oxtavel_clean_t_0.wav"));
}

TEST_F(StreamJobTest, RangeWithoutAudioGivesNothing) {
  denoise::StreamJob j = job(25.2);
  // The tone ends at 3 seconds, so a start of 10 finds no audio; the result is empty, not an
  // error.
  j.start = 10.0;
  EXPECT_FALSE(denoise::one_stream(j));
  EXPECT_EQ(work_folders(), 0);
}

TEST_F(StreamJobTest, FinishingChainFailureFallsBackToThePadChain) {
  std::string log = temp_.path() + "/chains";
  // The script logs a chain that runs from acompressor to apad and fails on it, logs a bare apad
  // chain but lets it through, and hands everything else, the measuring passes included, to the
  // real ffmpeg.
  std::string ff = script("ff-no-compressor",
                          "for a; do case \"$a\" in acompressor*,apad=*) echo \"$a\" >>" + log +
                              "; exit 1;; apad=*) echo \"$a\" >>" + log + ";; esac; done\nexec ffmpeg \"$@\"\n");
  denoise::StreamResult r = denoise::one_stream(job(25.2, ff));
  ASSERT_TRUE(r);
  std::ifstream in(log);
  std::string first, second;
  std::getline(in, first);
  std::getline(in, second);
  EXPECT_TRUE(first.starts_with("acompressor")) << first;
  EXPECT_EQ(second, "apad=whole_dur=2.000");
}

TEST_F(StreamJobTest, RenderThatFailsTwiceIsAnErrorEvenWithAFileLeft) {
  // Renders write a file and fail; extraction is real.
  std::string ff = script("ff-render-fails",
                          "case \"$*\" in *pcm_s24le*) for a; do last=\"$a\"; done\n"
                          "  head -c 5000 /dev/zero >\"$last\"; exit 1;; esac\nexec ffmpeg \"$@\"\n");
  try {
    denoise::one_stream(job(0.0, ff));
    FAIL();
  } catch (const ox::Error& e) {
    EXPECT_EQ(e.message(), "could not write " + out_dir_ + "/Oxtavel_clean_t_0.wav");
  }
  // The failing script left 5000 bytes at its output path; they must not show up as a cleaned
  // file.
  EXPECT_FALSE(fs::exists(out_dir_ + "/Oxtavel_clean_t_0.wav"));
  EXPECT_EQ(work_folders(), 0);
}

TEST_F(StreamJobTest, RepeatedSuppressedStrengthFailsOnItsFolder) {
  denoise::StreamJob j = job(25.2);
  // Both levels of strength 70 need the same folder, and make_new_folder raises EEXIST for one
  // that is already there.
  j.levels = {{70, 25.2}, {70, 25.2}};
  try {
    denoise::one_stream(j);
    FAIL();
  } catch (const ox::Error& e) {
    EXPECT_EQ(e.kind(), ox::ErrorKind::OSError);
    EXPECT_EQ(e.err_no(), EEXIST);
  }
  EXPECT_EQ(work_folders(), 0);
}

TEST_F(StreamJobTest, InterruptedJobStartsNoFurtherStep) {
  // The interrupt state outlasts the job, so it is cleared on both ways out, before FAIL() returns
  // or an expectation is checked; left set, it would stop the jobs of later tests.
  ox::interrupt();
  try {
    denoise::one_stream(job(25.2));
    ox::clear_interrupt();
    FAIL();
  } catch (const ox::Error& e) {
    ox::clear_interrupt();
    EXPECT_EQ(e.kind(), ox::ErrorKind::KeyboardInterrupt);
  }
  EXPECT_FALSE(fs::exists(out_dir_ + "/Oxtavel_clean_t_0.wav"));
  EXPECT_EQ(work_folders(), 0);
}

TEST_F(StreamJobTest, FailedRenderKeepsTheEarlierCleanedFile) {
  std::string dst = out_dir_ + "/Oxtavel_clean_t_0.wav";
  ASSERT_TRUE(denoise::one_stream(job(0.0)));
  std::uintmax_t size = fs::file_size(dst);
  std::string ff = script("ff-render-fails",
                          "case \"$*\" in *pcm_s24le*) for a; do last=\"$a\"; done\n"
                          "  head -c 5000 /dev/zero >\"$last\"; exit 1;; esac\nexec ffmpeg \"$@\"\n");
  EXPECT_THROW(denoise::one_stream(job(0.0, ff)), ox::Error);
  EXPECT_EQ(fs::file_size(dst), size);
  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(out_dir_)) left.push_back(e.path().filename().string());
  // The exact list also shows that the failed run left no temporary beside the cleaned file.
  EXPECT_EQ(left, std::vector<std::string>{"Oxtavel_clean_t_0.wav"});
}

TEST_F(StreamJobTest, WorkOfRunsThatAreGoneIsRemoved) {
  ox::Child gone({"true"}, ox::Output::Discard, ox::Output::Discard);
  // Once waited for, the child's pid belongs to no process until the system reuses it, so it can
  // play a dead owner.
  gone.wait();
  std::string alive = ox::process_mark();
  // Only the pid before the @ is exchanged; the rest of the mark stays that of this process.
  std::string dead = std::to_string(gone.pid()) + alive.substr(alive.find('@'));
  // One folder of a dead run, one of this living process and one without a readable mark; only the
  // first may go. The o70 inside means that removal has to be recursive.
  for (const std::string& name : {"oxdn_" + dead + "_abc", "oxdn_" + alive + "_abc", std::string("oxdn_x_abc")})
    fs::create_directories(temp_.path() + "/" + name + "/o70");
  // The same for the temporaries, except that the third has a dead owner but not a cleaned file's
  // name, so it stays.
  for (const std::string& name : {"Oxtavel_clean_t_0.wav.part-" + dead + "-abcdef",
                                  "Oxtavel_clean_t_0.wav.part-" + alive + "-abcdef", "other.wav.part-" + dead + "-abcdef"})
    std::ofstream(out_dir_ + "/" + name) << "x";
  denoise::remove_abandoned_work(out_dir_);
  std::vector<std::string> left;
  for (const std::string& dir : {temp_.path(), out_dir_})
    for (const auto& e : fs::directory_iterator(dir)) left.push_back(e.path().filename().string());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"Oxtavel_clean_t_0.wav.part-" + alive + "-abcdef",
                                            "other.wav.part-" + dead + "-abcdef", "out", "oxdn_" + alive + "_abc",
                                            "oxdn_x_abc", "tone.wav"}));
}

}  // namespace
