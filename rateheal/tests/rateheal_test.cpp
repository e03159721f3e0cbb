/*
 * Checks the progress line, the frame-rate parser, the two functions that replace a file, and the
 * command line. The file tests work in a scratch folder and compare both contents and leftover
 * names, since a failed replacement must neither damage the target nor leave a temporary behind.
 * Pauses and output lines go to hooks that record or drop them, so the retries take no real time
 * and the messages can be compared whole.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <optional>

#include "common/error.hpp"
#include "common/files.hpp"
#include "common/tests/support.hpp"
#include "rateheal/command.hpp"
#include "rateheal/framerate.hpp"
#include "rateheal/progress.hpp"
#include "rateheal/put.hpp"

namespace rateheal {
namespace {

namespace fs = std::filesystem;

using ox::testing::error_of;

// Values outside 0 to 1 are clamped, and NaN and negative zero both print as 0.0. Of the values
// that look like ties, 0.4445 goes up to 0.445 while 0.8885 goes down to 0.888, so neither
// rounding halves up nor rounding them to even in decimal would pass.
TEST(ProgressLine, ClampedRoundedAndWrittenInTheHostsForm) {
  struct Case {
    double x;
    const char* line;
  } cases[] = {{-0.5, R"({"progress": 0.0})"},  {2, R"({"progress": 1.0})"},   {0.12345, R"({"progress": 0.123})"},
               {0.4445, R"({"progress": 0.445})"}, {0.8885, R"({"progress": 0.888})"}, {0.9995, R"({"progress": 1.0})"},
               {0.45, R"({"progress": 0.45})"},  {NAN, R"({"progress": 0.0})"}, {-0.0, R"({"progress": 0.0})"}};
  for (const Case& c : cases) EXPECT_EQ(progress_line(c.x), c.line) << c.x;
}

// A text without a slash is the rate itself, blanks around the numbers are allowed, and a third
// part as in "30000/1001/7" is ignored. The comparison is exact, so the rate has to come from one
// division and not from a rounded value.
TEST(Rate, FirstNonBlankLineUpToItsComma) {
  struct Case {
    const char* text;
    double fps;
  } cases[] = {{"30000/1001", 29.97002997002997}, {"25/1\n", 25.0},      {"24", 24.0},
               {"\n 25/1,extra\n", 25.0},         {"30000/1001/7", 29.97002997002997}, {" 24000 / 1001 ", 24000.0 / 1001.0}};
  for (const Case& c : cases) EXPECT_EQ(rate(c.text), c.fps) << c.text;
}

// The message for "N/A" names just 'N', so the text is split at the slash before it is converted.
// "0/0" must raise and not yield NaN.
TEST(Rate, TextWithoutANumberOrAZeroDenominator) {
  EXPECT_EQ(error_of([] { rate(""); }).kind(), ox::ErrorKind::ValueError);
  EXPECT_EQ(error_of([] { rate("\n  \n"); }).text(), "could not convert string to float: ''");
  EXPECT_EQ(error_of([] { rate("N/A"); }).text(), "could not convert string to float: 'N'");
  EXPECT_EQ(error_of([] { rate("0/0"); }).kind(), ox::ErrorKind::ZeroDivisionError);
}

// Stands in for sleeping and keeps the requested seconds. The hook holds a pointer to this object,
// which therefore has to outlive the call it is passed to.
struct Pauses {
  std::vector<double> taken;
  std::function<void(double)> hook() {
    return [this](double s) { taken.push_back(s); };
  }
};

class Put : public ox::testing::Scratch {};

TEST_F(Put, CopiesAtOnceWhenTheTargetCanBeWritten) {
  put("src", "new");
  put("dst", "old content");
  Pauses pauses;
  // Qualified because the fixture's own put(name, data) hides the function under test. The new
  // content is shorter than the old, so a target that was not truncated would show.
  rateheal::put(at("src"), at("dst"), pauses.hook());
  EXPECT_EQ(ox::read_file(at("dst")), "new");
  EXPECT_TRUE(pauses.taken.empty());
}

// The copy can never succeed here, so all the retries are used up: 20 pauses of 0.5 s, 10 s in
// real use. The error must name the source, and the target must be back under its own name with no
// "dst.old" beside it.
TEST_F(Put, MissingSourceMovesTheTargetBackAndRaisesTheCopysError) {
  put("dst", "keep");
  Pauses pauses;
  ox::Error e = error_of([&] { rateheal::put(at("missing"), at("dst"), pauses.hook()); });
  EXPECT_EQ(e.err_no(), ENOENT);
  EXPECT_EQ(e.filename(), at("missing"));
  EXPECT_EQ(pauses.taken, std::vector<double>(20, 0.5));
  EXPECT_EQ(ox::read_file(at("dst")), "keep");
  EXPECT_FALSE(ox::exists(at("dst.old")));
}

// With its folder absent the target can be neither written nor renamed, yet the 20 pauses are
// still taken before the error comes out.
TEST_F(Put, FailedRenameAsideIsRaisedWithNothingChanged) {
  put("src", "new");
  Pauses pauses;
  ox::Error e = error_of([&] { rateheal::put(at("src"), at("no-folder/dst"), pauses.hook()); });
  EXPECT_EQ(e.err_no(), ENOENT);
  EXPECT_EQ(pauses.taken.size(), 20u);
  EXPECT_EQ(ox::read_file(at("src")), "new");
}

// Source and target are one file, so moving the target aside takes the source away too. The
// content must be back under its name once the error is raised.
TEST_F(Put, OntoItselfLosesNothing) {
  put("a", "content");
  Pauses pauses;
  ox::Error e = error_of([&] { rateheal::put(at("a"), at("a"), pauses.hook()); });
  EXPECT_EQ(e.kind(), ox::ErrorKind::OSError);
  EXPECT_EQ(ox::read_file(at("a")), "content");
  EXPECT_FALSE(ox::exists(at("a.old")));
}

// Whatever the pause hook throws passes through with its own type, which lets a host break off the
// wait.
TEST_F(Put, AnInterruptedPauseEndsItUnchanged) {
  put("dst", "keep");
  struct Interrupted {};
  EXPECT_THROW(rateheal::put(at("missing"), at("dst"), [](double) { throw Interrupted{}; }), Interrupted);
  EXPECT_EQ(ox::read_file(at("dst")), "keep");
}

class CopyFile : public ox::testing::Scratch {};

TEST_F(CopyFile, ASourceThatIsNoRegularFileLeavesTheTargetAlone) {
  fs::create_directory(at("sub"));
  put("dst", "keep");
  EXPECT_EQ(error_of([&] { copy_file(at("sub"), at("dst")); }).err_no(), EISDIR);
  EXPECT_EQ(ox::read_file(at("dst")), "keep");
  EXPECT_EQ(names(), (std::vector<std::string>{"dst", "sub"}));
}

// The hook is the last chance to refuse a replacement: it runs once the new bytes are complete but
// before the target is touched. Both cases, with and without an earlier target, must end as they
// began.
TEST_F(CopyFile, WhatTheHookThrowsLeavesTheTargetAsItWasAndNoTemporary) {
  struct Case {
    std::optional<std::string> earlier;  // the target's bytes; none: no target yet
    std::vector<std::string> after;
  } cases[] = {{"earlier", {"dst", "src"}}, {std::nullopt, {"src"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.earlier.value_or("no target"));
    put("src", "the copy");
    fs::perms mode{};
    if (c.earlier) {
      put("dst", *c.earlier);
      // A read-only target shows whether its permissions survive as well as its bytes.
      fs::permissions(root_ / "dst", fs::perms::owner_read | fs::perms::group_read);
      mode = fs::status(root_ / "dst").permissions();  // read-only as the system shows it
    }
    int runs = 0;
    std::vector<std::string> seen;  // what lies beside the source and the target as the hook runs
    struct Refused {};
    EXPECT_THROW(copy_file(at("src"), at("dst"),
                           [&] {
                             ++runs;
                             for (const std::string& name : names())
                               if (name != "src" && name != "dst") seen.push_back(ox::read_file(at(name)));
                             throw Refused{};
                           }),
                 Refused);
    EXPECT_EQ(runs, 1);
    // Exactly one extra file exists at that moment and already holds the whole copy, so the target
    // is never seen half written.
    EXPECT_EQ(seen, std::vector<std::string>{"the copy"});
    EXPECT_EQ(names(), c.after);
    if (c.earlier) {
      EXPECT_EQ(ox::read_file(at("dst")), *c.earlier);
      EXPECT_EQ(fs::status(root_ / "dst").permissions(), mode);
      // Some systems refuse to delete a read-only file, and the next case needs the target gone.
      fs::permissions(root_ / "dst", fs::perms::owner_write, fs::perm_options::add);
      fs::remove(root_ / "dst");
    }
  }
}

class Command : public ox::testing::Scratch {
 protected:
  struct Result {
    int status;
    std::string out, err;
  };
  // Runs a command in process with "rateheal" put in front as the program name. Output and error
  // lines are gathered apart, each with its newline, and the pause does nothing.
  Result run_command(std::vector<std::string> args) {
    Result r{};
    Host host{at("bin/rateheal"), [&](const std::string& l) { r.err += l + "\n"; }, [](double) {}};
    args.insert(args.begin(), "rateheal");
    r.status = command(args, host, [&](const std::string& l) { r.out += l + "\n"; });
    return r;
  }
};

// A missing argument, also the value after "--bak", gives the index message. The misspelt "fixx"
// is not rejected as a verb: it is taken as a restore with "23.976" as the backup, hence "backup
// missing".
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

// The verb "anything" is deliberate: a word that is neither fix nor probe restores.
TEST_F(Command, RestorePutsTheBackupBackAndDeletesIt) {
  put("clip.mov", "damaged");
  fs::create_directory(at("_backup"));
  put("_backup/clip.mov", "original");
  Result r = run_command({"anything", at("clip.mov"), at("_backup/clip.mov")});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "{\"restored\": 1}\n");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(ox::read_file(at("clip.mov")), "original");
  EXPECT_FALSE(ox::exists(at("_backup/clip.mov")));
}

}  // namespace
}  // namespace rateheal
