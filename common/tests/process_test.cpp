/*
 * Covers how a command line is quoted and shown, and how run and Child start, read, time out and
 * end a process. The tests of real processes use sh and small Unix tools on POSIX and cmd on
 * Windows, so each platform has its own set. Failures are checked through the ox::Error thrown, in
 * places down to its full report text.
 */
#include "common/process.hpp"

#include <gtest/gtest.h>

#include <csignal>

#include "common/error.hpp"
#include "common/pytext.hpp"

namespace {

TEST(CommandLine, QuotesAsTheCRuntimeReadsIt) {
  // Expected text from the host's subprocess.list2cmdline.
  EXPECT_EQ(ox::windows_command_line({"a b", "", "x\\\\\"y", "c:\\dir\\", "q\"", "plain"}),
            R"("a b" "" x\\\\\"y c:\dir\ q\" plain)");
  EXPECT_EQ(ox::windows_command_line({"tasklist", "/FI", "IMAGENAME eq Adobe Premiere Pro.exe", "/NH"}),
            R"(tasklist /FI "IMAGENAME eq Adobe Premiere Pro.exe" /NH)");
  // The space forces quotes, so the final backslash is doubled; a single one would escape the
  // closing quote.
  EXPECT_EQ(ox::windows_command_line({"dir with space\\"}), R"("dir with space\\")");
}

TEST(ArgvRepr, IsTheHostListText) {
  // An item that holds an apostrophe is shown in double quotes, the others in single ones.
  EXPECT_EQ(ox::argv_repr({"ffprobe", "-v", "it's"}), R"(['ffprobe', '-v', "it's"])");
}

#ifndef _WIN32
TEST(Run, CapturesEachStreamAndTheStatus) {
  auto r = ox::run({"sh", "-c", "printf out; printf err >&2; exit 3"});
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(r.out, "out");
  EXPECT_EQ(r.err, "err");
  // A discarded stream comes back as an empty string, and the other is still captured.
  auto d = ox::run({"sh", "-c", "printf out; printf err >&2"}, {ox::Output::Discard, ox::Output::Capture, {}});
  EXPECT_EQ(d.out, "");
  EXPECT_EQ(d.err, "err");
}

TEST(Run, ArgumentsAreNeverShellText) {
  // printf repeats its format for each argument, so the bars show where one argument ends and the
  // next begins.
  auto r = ox::run({"printf", "%s|", "a b", "$(echo no)", ";x"});
  EXPECT_EQ(r.out, "a b|$(echo no)|;x|");
}

TEST(Run, LargeOutputOnBothPipesDoesNotStall) {
  // Three million bytes are far more than a pipe holds. A parent that read stdout to its end first
  // would wait forever, with the child blocked on a full stderr.
  auto r = ox::run({"sh", "-c", "head -c 3000000 /dev/zero; head -c 3000000 /dev/zero >&2"});
  EXPECT_EQ(r.out.size(), 3000000u);
  EXPECT_EQ(r.err.size(), 3000000u);
}

TEST(Run, TimeoutKillsTheChild) {
  try {
    ox::run({"sleep", "30"}, {ox::Output::Capture, ox::Output::Capture, 0.2});
    ADD_FAILURE() << "no timeout";
  } catch (const ox::Error& e) {
    EXPECT_EQ(e.kind(), ox::ErrorKind::TimeoutExpired);
    EXPECT_EQ(e.report(), "subprocess.TimeoutExpired: Command '['sleep', '30']' timed out after 0.2 seconds");
  }
}

TEST(Run, MissingProgramIsFileNotFound) {
  try {
    ox::run({"no-such-program-here"});
    ADD_FAILURE() << "started";
  } catch (const ox::Error& e) {
    EXPECT_EQ(e.report(), "FileNotFoundError: [Errno 2] No such file or directory: 'no-such-program-here'");
  }
}

TEST(Run, ChildrenGetTheDefaultPipeSignal) {
  // A host that ignores SIGPIPE for itself must not pass that on: `yes` has
  // to end quietly when `head` stops reading.
  auto previous = std::signal(SIGPIPE, SIG_IGN);
  auto r = ox::run({"sh", "-c", "yes | head -c 1 >/dev/null"});
  // Restored before the check, so later tests run with the earlier setting.
  std::signal(SIGPIPE, previous);
  // With SIGPIPE ignored, `yes` would get a write error instead of the signal and complain on
  // stderr.
  EXPECT_EQ(r.err, "");
}

TEST(Child, PollsWhileRunningAndReportsSignals) {
  ox::Child c({"sleep", "5"}, ox::Output::Discard, ox::Output::Discard);
  EXPECT_FALSE(c.poll());
  c.kill();
  // A child ended by a signal reports the negated signal number, here 9 for SIGKILL.
  EXPECT_EQ(c.wait(), -9);
}
#else
TEST(Run, CapturesEachStreamAndTheStatusOnWindows) {
  // cmd's echo ends its line with CR LF and keeps the space before "1>&2", hence the stripping
  // before the comparisons.
  auto r = ox::run({"cmd", "/c", "echo out& echo err 1>&2& exit 3"});
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(std::string(ox::strip_ws(r.out)), "out");
  EXPECT_EQ(std::string(ox::strip_ws(r.err)), "err");
}

TEST(Run, MissingProgramIsFileNotFoundOnWindows) {
  try {
    ox::run({"no-such-program-here"});
    ADD_FAILURE() << "started";
  } catch (const ox::Error& e) {
    EXPECT_EQ(e.class_name(), "FileNotFoundError");
  }
}
#endif

}  // namespace
