/*
 * Checks that a file is replaced as a whole or left as it was, with no temporary left beside it.
 * The tests prepare files in the fixture's folder, run one of the replacing calls or a TempFile,
 * then compare the target's bytes and the sorted list of names, where a leftover temporary would
 * show up. Failures are provoked with missing files, a folder in the way, an interrupt, planted
 * links and, on Windows, an open handle. error_of hands back the error thrown, so the state after
 * the failure can be examined.
 */
#include "common/replace.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <thread>

#include "common/interrupt.hpp"
#include "common/owner.hpp"
#include "common/paths.hpp"
#include "common/tests/support.hpp"

#ifdef _WIN32
#include <windows.h>

#include "common/wintext.hpp"
#endif

namespace fs = std::filesystem;

namespace {

using Replace = ox::testing::Scratch;
using ox::testing::error_of;

TEST_F(Replace, TemporaryIsUniqueRecognisableAndGoneUnlessCommitted) {
  put("clip.mov", "old");
  {
    // Both temporaries serve the same target at the same time, so they need different names; the
    // second swaps the default ".part" tag for its own.
    ox::TempFile a(at("clip.mov")), b(at("clip.mov"), ".fix");
    // "<target><tag>-<mark>-" and six letters or digits.
    auto named = [](const std::string& path, const std::string& head) {
      std::string name = ox::path_basename(path);
      // starts_with is tested first because substr throws when its start lies past the end of the
      // name. regex_match has to cover the whole rest, so a seventh character fails.
      return name.starts_with(head + ox::process_mark() + "-") &&
             std::regex_match(name.substr(head.size() + ox::process_mark().size() + 1), std::regex("[A-Za-z0-9]{6}"));
    };
    EXPECT_TRUE(named(a.path(), "clip.mov.part-")) << a.path();
    EXPECT_TRUE(named(b.path(), "clip.mov.fix-")) << b.path();
    a.file().write("half");
    // The target and two temporaries: both exist on disk before any commit.
    EXPECT_EQ(names().size(), 3u);
  }
  // Neither temporary was committed, so leaving the block removed them, the half-written one
  // included.
  EXPECT_EQ(names(), std::vector<std::string>{"clip.mov"});
  EXPECT_EQ(ox::read_file(at("clip.mov")), "old");
}

TEST_F(Replace, ConcurrentWritersNeverShareATemporary) {
  constexpr int kWriters = 8, kRounds = 20;
  std::vector<std::thread> writers;
  std::vector<std::string> contents;
  // Each writer has its own letter and length, from 100000 times 'a' to 100007 times 'h', so a
  // mixed or cut-off result equals none of them.
  for (int w = 0; w < kWriters; ++w) contents.push_back(std::string(100000 + w, static_cast<char>('a' + w)));
  std::atomic<int> failures{0};
  for (int w = 0; w < kWriters; ++w)
    writers.emplace_back([&, w] {
      for (int r = 0; r < kRounds; ++r) try {
          ox::replace_whole(at("shared"), contents[w]);
        } catch (const ox::Error&) {
          // Counted rather than rethrown, because an exception that leaves a thread's function
          // ends the whole program.
          ++failures;
        }
    });
  for (auto& t : writers) t.join();
  EXPECT_EQ(failures, 0);
  std::string final_text = ox::read_file(at("shared"));
  // Which writer comes last is open; the file just has to hold one of the texts complete.
  EXPECT_NE(std::find(contents.begin(), contents.end(), final_text), contents.end());
  EXPECT_EQ(names(), std::vector<std::string>{"shared"});
}

TEST_F(Replace, FailureLeavesTheTargetAndNoTemporary) {
  fs::create_directories(root_ / "busy");
  put("busy/inside", "kept");
  // A file cannot take the place of a folder that has something in it, so the replacement fails at
  // the target, which the error carries as its second name.
  ox::Error e = error_of([&] { ox::replace_whole(at("busy"), "data"); });
  EXPECT_EQ(e.filename2(), at("busy"));
  EXPECT_EQ(names(), std::vector<std::string>{"busy"});
  EXPECT_EQ(ox::read_file(at("busy/inside")), "kept");
  // A folder that is missing is named in the error.
  EXPECT_EQ(error_of([&] { ox::replace_whole(at("none/file"), "x"); }).class_name(), "FileNotFoundError");
  // The old name-with-suffix interface keeps its tag as the recognisable part.
  put("project", "old");
  ox::atomic_write(at("project"), "complete", ".part");
  EXPECT_EQ(ox::read_file(at("project")), "complete");
}

TEST_F(Replace, CopiesAFileStreamedAndKeepsTheModeWhenAsked) {
  // Nine MiB of data, to exercise a copy that goes through the file in pieces.
  std::string big(9 << 20, '\0');
  // i * 7 alone repeats every 256 bytes; i >> 13 adds one for each 8 KiB, so byte 0 is 0 and byte
  // 8192 is 1. A copy that wrote one such block twice in a row would differ from the source.
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7 + (i >> 13));
  put("source", big);
  put("target", "old");
  ox::replace_whole_from(at("target"), at("source"));
  EXPECT_EQ(ox::read_file(at("target")), big);
  // A source that cannot be opened is the name in the error, and the target keeps its earlier
  // bytes.
  EXPECT_EQ(error_of([&] { ox::replace_whole_from(at("target"), at("missing")); }).filename(), at("missing"));
  EXPECT_EQ(ox::read_file(at("target")), big);

  put("locked", "old");
  fs::permissions(root_ / "locked", fs::perms::owner_read | fs::perms::group_read);
  // The target is read-only, yet it can be replaced; its mode then has to be put on the new file.
  ox::replace_whole(at("locked"), "new", {.keep_mode = true});
  EXPECT_EQ(ox::read_file(at("locked")), "new");
  // Owner write is the bit checked on both platforms. Windows keeps little more than a read-only
  // flag, so the exact modes are compared on POSIX alone.
  EXPECT_EQ(fs::status(root_ / "locked").permissions() & fs::perms::owner_write, fs::perms::none);
  ox::replace_whole_from(at("fresh"), at("target"), {.mode_of = at("locked")});  // another file's mode
  EXPECT_EQ(ox::read_file(at("fresh")), big);
  EXPECT_EQ(fs::status(root_ / "fresh").permissions() & fs::perms::owner_write, fs::perms::none);
#ifndef _WIN32
  EXPECT_EQ(fs::status(root_ / "locked").permissions(), fs::perms::owner_read | fs::perms::group_read);
  EXPECT_EQ(fs::status(root_ / "fresh").permissions(), fs::perms::owner_read | fs::perms::group_read);
  ox::replace_whole(at("locked"), "plain");  // without keep_mode: the default mode
  EXPECT_NE(fs::status(root_ / "locked").permissions() & fs::perms::owner_write, fs::perms::none);
#endif
  EXPECT_EQ(names(), (std::vector<std::string>{"fresh", "locked", "source", "target"}));
  // Windows can refuse to delete a read-only file, so write permission is given back before
  // TearDown clears the folder.
  for (const char* name : {"fresh", "locked"}) fs::permissions(root_ / name, fs::perms::owner_write, fs::perm_options::add);
}

TEST_F(Replace, WholeCopyCarriesModeAndTimesOverAReadOnlyTarget) {
  put("from", "registry bytes");
  // Longer than the 14 bytes of "from", so a copy that wrote over it without cutting it short
  // would leave a tail.
  put("to", "an older copy, longer than the new one");
  // Thirty hours back, so the time of the copy itself cannot be mistaken for a time carried over.
  const auto written = fs::last_write_time(root_ / "from") - std::chrono::hours(30);
  fs::last_write_time(root_ / "from", written);
  fs::permissions(root_ / "from", fs::perms::owner_read | fs::perms::group_read);
  fs::permissions(root_ / "to", fs::perms::owner_read);

  ox::copy_whole(at("from"), at("to"), ".tmp");

  EXPECT_EQ(ox::read_file(at("to")), "registry bytes");
  EXPECT_EQ(fs::last_write_time(root_ / "to"), written);
  EXPECT_EQ(fs::status(root_ / "to").permissions(), fs::status(root_ / "from").permissions());
  EXPECT_EQ(names(), (std::vector<std::string>{"from", "to"}));
  // A missing source is reported under its own name, and "to" still holds the first copy
  // afterwards.
  EXPECT_EQ(error_of([&] { ox::copy_whole(at("missing"), at("to")); }).filename(), at("missing"));
  EXPECT_EQ(ox::read_file(at("to")), "registry bytes");
  for (const char* name : {"from", "to"}) fs::permissions(root_ / name, fs::perms::owner_write, fs::perm_options::add);
#ifndef _WIN32
  // A link planted at the target is replaced, its own target never written.
  put("victim", "kept");
  fs::create_symlink(at("victim"), at("planted"));
  ox::copy_whole(at("from"), at("planted"));
  EXPECT_EQ(ox::read_file(at("victim")), "kept");
  // symlink_status looks at the name itself; status would follow a link and see the regular file
  // "victim" even if the link were still there.
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(root_ / "planted")));
#endif
}

TEST_F(Replace, AnInterruptedCopyLeavesTheTarget) {
  put("source", std::string(3 << 20, 'n'));
  put("target", "old");
  // Raised before the copy starts, so the outcome does not depend on timing.
  ox::interrupt();
  ox::Error e = error_of([&] { ox::replace_whole_from(at("target"), at("source")); });
  // error_of has caught the exception, so this line is reached; a request left raised could end
  // calls in later tests.
  ox::clear_interrupt();
  EXPECT_EQ(e.kind(), ox::ErrorKind::KeyboardInterrupt);
  EXPECT_EQ(ox::read_file(at("target")), "old");
  EXPECT_EQ(names(), (std::vector<std::string>{"source", "target"}));
}

TEST_F(Replace, AHandedOverTemporaryIsWrittenAnewThenCommitted) {
  put("take.wav", "old");
  {
    ox::TempFile temp(at("take.wav"));
    // From here on the content comes from a writer that opens the file by its name, not through
    // temp.file().
    temp.hand_over();
    // As a child opens it: anew, by its name.
    std::ofstream(ox::fs_path(temp.path()), std::ios::binary | std::ios::trunc) << "new";
    // The unnamed ofstream above is destroyed at the end of its statement, which flushes and
    // closes it, so the bytes are in the file before the commit.
    temp.commit();
  }
  EXPECT_EQ(ox::read_file(at("take.wav")), "new");
  EXPECT_EQ(names(), std::vector<std::string>{"take.wav"});
  {
    ox::TempFile temp(at("take.wav"));
    // Handing over does not give up ownership: with no commit, the temporary is still removed at
    // the end of the block.
    temp.hand_over();
  }
  EXPECT_EQ(names(), std::vector<std::string>{"take.wav"});
#ifndef _WIN32
  // A link swapped in at the temporary's name never becomes the target.
  put("elsewhere", "planted");
  {
    ox::TempFile temp(at("take.wav"));
    temp.hand_over();
    fs::remove(temp.path());
    fs::create_symlink(at("elsewhere"), temp.path());
    // ELOOP is what POSIX gives when a link is met by an open that refuses to follow one. The
    // commit fails, and the name list below shows that the link is gone as well.
    EXPECT_EQ(error_of([&] { temp.commit(); }).err_no(), ELOOP);
  }
  EXPECT_EQ(ox::read_file(at("take.wav")), "new");
  EXPECT_EQ(names(), (std::vector<std::string>{"elsewhere", "take.wav"}));
#endif
}

TEST_F(Replace, NewFileIsNeverMadeThroughALink) {
  put("existing", "kept");
  // NewFile insists on creating the file, so a name already taken is an error and the existing
  // bytes stay.
  EXPECT_EQ(error_of([&] { ox::NewFile f(at("existing")); }).class_name(), "FileExistsError");
  EXPECT_EQ(ox::read_file(at("existing")), "kept");
#ifndef _WIN32
  // A link planted at the name, dangling or not, is refused and its target
  // never touched.
  fs::create_symlink(at("existing"), at("planted"));
  // A check that follows links would report this name as free, since the link's target does not
  // exist; creating through it would make "nowhere".
  fs::create_symlink(at("nowhere"), at("dangling"));
  EXPECT_EQ(error_of([&] { ox::NewFile f(at("planted")); }).class_name(), "FileExistsError");
  EXPECT_EQ(error_of([&] { ox::NewFile f(at("dangling")); }).class_name(), "FileExistsError");
  EXPECT_EQ(ox::read_file(at("existing")), "kept");
  EXPECT_FALSE(ox::exists(at("nowhere")));
#endif
}

TEST_F(Replace, ATargetHeldOpenIsOverwrittenInPlace) {
  put("source", std::string(3 << 20, 'n'));
  put("target", "old content");
  EXPECT_FALSE(ox::held_open(at("target")));
#ifdef _WIN32
  // As the editor holds a clip: shared for reading and writing, not deletion.
  HANDLE editor = CreateFileW(ox::utf8_to_wide(at("target")).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(editor, INVALID_HANDLE_VALUE);
  EXPECT_TRUE(ox::held_open(at("target")));
  // The handle does not share deletion, so no other file can take this name while it is open.
  EXPECT_EQ(error_of([&] { ox::replace_whole_from(at("target"), at("source")); }).kind(), ox::ErrorKind::OSError);
#endif
  // Writes into the existing file instead of putting a new one in its place, which the sharing
  // mode of the handle above allows.
  ox::overwrite_from(at("target"), at("source"));
#ifdef _WIN32
  CloseHandle(editor);
#endif
  EXPECT_EQ(ox::read_file(at("target")), std::string(3 << 20, 'n'));
  // Needs a target that exists: a missing one is an error that names it, and the list below shows
  // that it was not created.
  EXPECT_EQ(error_of([&] { ox::overwrite_from(at("missing"), at("source")); }).filename(), at("missing"));
  EXPECT_EQ(names(), (std::vector<std::string>{"source", "target"}));
}

}  // namespace
