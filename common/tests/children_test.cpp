// Children and writers under kills and interrupts, through the helper
// program beside this test (file_helper.cpp).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <random>
#include <regex>
#include <thread>

#include "common/interrupt.hpp"
#include "common/owner.hpp"
#include "common/paths.hpp"
#include "common/process.hpp"
#include "common/program.hpp"
#include "common/replace.hpp"
#include "common/tests/support.hpp"

#ifdef _WIN32
#include <windows.h>
#else
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#endif

namespace {

using namespace std::chrono_literals;
using Children = ox::testing::Scratch;

// The helper is looked for in the folder of the running test program.
std::string helper() {
  return ox::path_join(ox::path_dirname(ox::program_file({})), ox::program_name("common_test_helper"));
}

// The process id a helper wrote to `file`, once it is there.
long wait_for_pid(const std::string& file) {
  // Waits up to 500 times 20 ms, ten seconds. The helper writes its id with replace_whole, so a
  // file that exists already holds the complete number and stoi-like parsing never sees half of
  // it.
  for (int i = 0; i < 500; ++i) {
    if (ox::exists(file)) return std::stol(ox::read_file(file));
    std::this_thread::sleep_for(20ms);
  }
  ADD_FAILURE() << "no pid in " << file;
  return 0;
}

// Whether process `pid` has ended, or ends within `ms` milliseconds.
bool ends_within(long pid, int ms) {
#ifdef _WIN32
  HANDLE h = OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(pid));
  if (!h) return GetLastError() == ERROR_INVALID_PARAMETER;  // no such process
  bool ended = WaitForSingleObject(h, static_cast<DWORD>(ms)) == WAIT_OBJECT_0;
  CloseHandle(h);
  return ended;
#else
  // This process is the subreaper (see main below), so the orphan is reaped here.
  for (int waited = 0;; waited += 20) {
    int raw = 0;
    pid_t r = ::waitpid(static_cast<pid_t>(pid), &raw, WNOHANG);
    // The first successful waitpid reaps the process, so a later call for the same id gets ECHILD.
    // Signal 0 then only asks whether the process exists, which also covers one that is not a
    // child of this process.
    if (r == pid || (r < 0 && errno == ECHILD && ::kill(static_cast<pid_t>(pid), 0) != 0)) return true;
    // Tested after the first look, so an `ms` of 0 checks once without sleeping.
    if (waited >= ms) return false;
    std::this_thread::sleep_for(20ms);
  }
#endif
}

bool ends_soon(long pid) { return ends_within(pid, 10000); }

// The helper rewrites the target endlessly and is killed after 0 to 149 ms. Each generation is 4
// MiB of one letter, so a full-sized file of a single repeated letter is one whole generation,
// while a mixture or a short file would be a torn write.
TEST_F(Children, AKilledWriterLeavesOldOrNewContentAndOnlyRecognisableTemporaries) {
  constexpr std::size_t kGeneration = 4u << 20;
  std::mt19937 random(12345);
  std::string target = at("media.mov");
  // The first content has the same shape as the helper's, so the checks also hold when the kill
  // comes before any replacement.
  put("media.mov", std::string(kGeneration, 'z'));
  for (int round = 0; round < 15; ++round) {
    ox::Child writer({helper(), "write", target}, ox::Output::Discard, ox::Output::Discard);
    std::this_thread::sleep_for(std::chrono::milliseconds(random() % 150));
    writer.kill();
    writer.wait();
    std::string text = ox::read_file(target);
    ASSERT_EQ(text.size(), kGeneration) << "round " << round;
    ASSERT_EQ(text.find_first_not_of(text[0]), std::string::npos) << "round " << round;
  }
  // Keeps the "@" with the host, the part of the mark that the killed writers share with this
  // process; only their process ids differ.
  const std::string host = ox::process_mark().substr(ox::process_mark().find('@'));
  for (const std::string& name : names())
    EXPECT_TRUE(name == "media.mov" ||
                std::regex_match(name, std::regex(R"(media\.mov\.part-\d+)" + host + R"(-[A-Za-z0-9]{6})")))
        << name;
  // Their owners are gone: the next writer's clean-up takes them all.
  ox::remove_stale_temporaries(target, ".part");
  EXPECT_EQ(names(), std::vector<std::string>{"media.mov"});
}

TEST_F(Children, OnlyTemporariesWhoseOwnerIsGoneAreRemoved) {
  // An unknown mode makes the helper return 2 at once. Waiting for it yields the id of a process
  // that has ended, for use in the names of abandoned temporaries.
  ox::Child ended({helper(), "unknown-mode", "-"}, ox::Output::Discard, ox::Output::Discard);
  ASSERT_EQ(ended.wait(), 2);
  ox::Child live({helper(), "hold", "-"}, ox::Output::Discard, ox::Output::Discard);
  const std::string own = ox::process_mark(), host = own.substr(own.find('@') + 1);
  const std::string dead = std::to_string(ended.pid()) + "@" + host;
  const std::string alive = std::to_string(live.pid()) + "@" + host;
  put("clip.mov", "target");
  put("victim", "kept");
  struct Case {
    std::string name;
    enum { File, ReadOnly, Folder, Link, Fifo } kind;
    bool removed;
  };
  // Each name to be kept departs from a removable one in a single respect: a running owner,
  // another host, another target, another tag, a suffix of three characters instead of six, or
  // something other than a regular file. "my clip.mov" ends with the target's name, so a match
  // must begin at the start.
  std::vector<Case> cases = {
      {"clip.mov.part-" + dead + "-a1B2c3", Case::File, true},
      {"clip.mov.part-" + dead + "-r0nly0", Case::ReadOnly, true},
      {"clip.mov.part-" + alive + "-a1B2c3", Case::File, false},
      {"clip.mov.part-" + own + "-a1B2c3", Case::File, false},
      {"clip.mov.part-" + std::to_string(ended.pid()) + "@other-" + host + "-a1B2c3", Case::File, false},
      {"other.mov.part-" + dead + "-a1B2c3", Case::File, false},
      {"my clip.mov.part-" + dead + "-a1B2c3", Case::File, false},
      {"clip.mov.fix-" + dead + "-a1B2c3", Case::File, false},
      {"clip.mov.part-" + dead + "-abc", Case::File, false},
      {"clip.mov.part-" + dead + "-f0lder", Case::Folder, false},
#ifndef _WIN32
      {"clip.mov.part-" + dead + "-l1nk00", Case::Link, false},
      {"clip.mov.part-" + dead + "-f1f000", Case::Fifo, false},
#endif
  };
  namespace fs = std::filesystem;
  for (const Case& c : cases) {
    const fs::path path = root_ / ox::fs_path(c.name);
    if (c.kind == Case::Folder) {
      fs::create_directories(path / "inside");
    } else if (c.kind == Case::Link) {
      fs::create_symlink(root_ / "victim", path);
#ifndef _WIN32
    } else if (c.kind == Case::Fifo) {
      ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
#endif
    } else {
      put(c.name, "left");
      // Made read-only after put() has written the content; the clean-up must remove it all the
      // same.
      if (c.kind == Case::ReadOnly) fs::permissions(path, fs::perms::owner_read);
    }
  }
  ox::remove_stale_temporaries(at("clip.mov"), ".part");
  std::vector<std::string> expected = {"clip.mov", "victim"};
  for (const Case& c : cases)
    if (!c.removed) expected.push_back(c.name);
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(names(), expected);
  // The link's target must survive too, not just the link.
  EXPECT_EQ(ox::read_file(at("victim")), "kept");

  // Every target of a folder that a test accepts.
  for (const char* name : {"a.wav", "b.wav", "c.txt"}) put(std::string(name) + ".part-" + dead + "-a1B2c3", "left");
  // The predicate is given the target's name, such as "a.wav"; the temporary's own name ends in
  // "-a1B2c3" and would fail this test.
  ox::remove_stale_temporaries(ox::utf8_path(root_), [](std::string_view n) { return n.ends_with(".wav"); }, ".part");
  EXPECT_FALSE(ox::exists(at("a.wav.part-" + dead + "-a1B2c3")) || ox::exists(at("b.wav.part-" + dead + "-a1B2c3")));
  EXPECT_TRUE(ox::exists(at("c.txt.part-" + dead + "-a1B2c3")));
  // Kept running until both clean-ups are done, since its id stands for a live owner.
  live.kill();
  live.wait();
}

TEST_F(Children, AChildDiesWithItsParent) {
  ox::Child parent({helper(), "parent", at("pid")}, ox::Output::Discard, ox::Output::Discard);
  // This is the id of the grandchild, which the helper's "parent" mode starts, not that of
  // `parent`.
  long pid = wait_for_pid(at("pid"));
  // Shows that the grandchild was running before the kill, so its end can be put down to the
  // parent's.
  ASSERT_FALSE(ends_within(pid, 0));
  parent.kill();
  parent.wait();
  EXPECT_TRUE(ends_soon(pid));
}

// Interrupts from a second thread while this one is blocked in wait(); the helper would otherwise
// sleep for 60 seconds.
TEST(Interrupt, EndsTheChildAndTheWait) {
  ox::Child child({helper(), "hold", "-"}, ox::Output::Discard, ox::Output::Discard);
  std::thread later([] {
    std::this_thread::sleep_for(200ms);
    ox::interrupt();
  });
  auto start = std::chrono::steady_clock::now();
  try {
    child.wait();
    ADD_FAILURE() << "not interrupted";
  } catch (const ox::Error& e) {
    EXPECT_EQ(e.report(), "KeyboardInterrupt");
  }
  later.join();
  EXPECT_LT(std::chrono::steady_clock::now() - start, 20s);  // not the child's minute of sleep
  // No child starts until the interrupt is cleared.
  EXPECT_THROW(ox::Child({helper(), "hold", "-"}, ox::Output::Discard, ox::Output::Discard), ox::Error);
  // The interrupt is state of the whole process: left set, it would stop later tests from starting
  // children.
  ox::clear_interrupt();
}

TEST(Interrupt, APollCanInterruptAWait) {
  // Static so that the lambda can count without a capture.
  static int calls = 0;
  // False on the first two calls and true on the third, so the wait has to poll repeatedly before
  // it ends.
  ox::set_interrupt_poll([] { return ++calls == 3; });
  ox::Child child({helper(), "hold", "-"}, ox::Output::Discard, ox::Output::Discard);
  try {
    child.wait(30);
    ADD_FAILURE() << "not interrupted";
  } catch (const ox::Error& e) {
    EXPECT_EQ(e.kind(), ox::ErrorKind::KeyboardInterrupt);
  }
  ox::set_interrupt_poll(nullptr);
  ox::clear_interrupt();
  // Exactly 3 also shows that the poll is not asked again once it has reported an interrupt.
  EXPECT_EQ(calls, 3);
  EXPECT_EQ(ox::run({helper(), "unknown-mode", "-"}).status, 2);  // runs again
}

#ifndef _WIN32
TEST_F(Children, AnInterruptedProgramEndsItsChildrenAndTemporaries) {
  // The run unwinds (removing its work folder itself) at the first signal; a
  // run that does not look at the interrupt ends at the second.
  for (const char* mode : {"unwinding", "interruptible"}) {
    for (int sig : {SIGINT, SIGTERM}) {
      // Removes the previous round's file, or wait_for_pid() would return the id of a child that
      // has already ended.
      std::filesystem::remove(at("pid"));
      ox::Child program({helper(), mode, at("target"), at("pid")}, ox::Output::Discard, ox::Output::Capture);
      // The helper opens its temporary before it starts this child, so once the id can be read the
      // temporary exists as well.
      long child = wait_for_pid(at("pid"));
      ASSERT_FALSE(ends_within(child, 0));
      ASSERT_GE(names().size(), 2u);  // the pid file and the unfinished temporary
      ASSERT_EQ(::kill(static_cast<pid_t>(program.pid()), sig), 0);
      if (std::string(mode) == "interruptible") {
        // In this mode the helper sleeps without looking at the interrupt, so half a second after
        // the first signal it must still be running.
        EXPECT_FALSE(program.wait(0.5)) << "ended at the first signal";
        ASSERT_EQ(::kill(static_cast<pid_t>(program.pid()), sig), 0);
      }
      // A termination ends the way an interrupt does.
      EXPECT_EQ(program.wait(), -SIGINT) << mode;
      EXPECT_EQ(program.err(), "KeyboardInterrupt\n");
      EXPECT_TRUE(ends_soon(child));
      EXPECT_EQ(names(), std::vector<std::string>{"pid"}) << mode;
    }
  }
}

TEST_F(Children, AProgramWhoseResultIsSettledReportsItThroughSignals) {
  ox::Child program({helper(), "settled", at("target"), at("pid")}, ox::Output::Capture, ox::Output::Capture);
  // The helper writes this file only after calling settled(), so waiting for it ensures that the
  // signals arrive after that call. The id itself is not needed.
  wait_for_pid(at("pid"));
  // Three signals, one more than ends the "interruptible" helper, sent while this one sleeps for a
  // second before it prints.
  for (int sig : {SIGINT, SIGTERM, SIGINT}) ASSERT_EQ(::kill(static_cast<pid_t>(program.pid()), sig), 0);
  EXPECT_EQ(program.wait(), 0);
  EXPECT_EQ(program.out(), "reported\n");
  EXPECT_EQ(ox::read_file(at("target")), "done");
}
#endif

}  // namespace

// The process becomes a subreaper before any test runs, so that a helper orphaned by its parent's
// death is handed to it and waitpid() in ends_within() can reap it.
int main(int argc, char** argv) {
#ifndef _WIN32
  ::prctl(PR_SET_CHILD_SUBREAPER, 1);
#endif
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
