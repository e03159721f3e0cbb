/*
 * Compares the path and environment helpers with tables of expected texts. The Windows and POSIX
 * forms of join and normpath are separate functions, so both tables run on each platform, while
 * abspath, dirname and basename are checked for the host alone.
 */
#include "common/paths.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "common/files.hpp"

namespace {

TEST(Environment, SetAndRemoved) {
  // Holds a two-byte UTF-8 character, so the value has to survive whatever encoding the platform's
  // environment uses.
  const std::string value = "x\xc3\xa9y";
  ox::env_set("OX_PATHS_TEST", &value);
  bool set = false;
  EXPECT_EQ(ox::env_get("OX_PATHS_TEST", &set), value);
  EXPECT_TRUE(set);
  ox::env_set("OX_PATHS_TEST", nullptr);
  // The flag is still true from the first read, so this also shows that env_get writes false into
  // it for a removed variable.
  EXPECT_EQ(ox::env_get("OX_PATHS_TEST", &set), "");
  EXPECT_FALSE(set);
}

// A rooted second part drops the first but keeps its drive: "C:\x" with "\y" gives "C:\y". "C:"
// with "y" gets no separator, because "C:y" is relative to the drive's current folder. Drives
// compare without case, and the second part's spelling wins: "c:\x" with "C:y" gives "C:\x\y".
TEST(Paths, JoinFollowsEachPlatform) {
  struct Case {
    const char *a, *b, *want;
  } windows[] = {
      {"C:\\x", "y", "C:\\x\\y"},       {"C:\\x\\", "y", "C:\\x\\y"},
      {"C:\\x", "D:\\y", "D:\\y"},      {"C:\\x", "\\y", "C:\\y"},
      {"C:", "y", "C:y"},               {"c:\\x", "C:y", "C:\\x\\y"},
      {"\\\\srv\\share", "y", "\\\\srv\\share\\y"}, {"a", "/b", "/b"},
      {"", "y", "y"},                   {"x/", "y", "x/y"},
  };
  for (const auto& c : windows) EXPECT_EQ(ox::path_join_windows(c.a, c.b), c.want) << c.a << " + " << c.b;
  Case posix[] = {{"/a", "b", "/a/b"}, {"/a/", "b", "/a/b"}, {"a", "/b", "/b"}, {"", "b", "b"}};
  for (const auto& c : posix) EXPECT_EQ(ox::path_join_posix(c.a, c.b), c.want) << c.a << " + " << c.b;
}

// A leading '-' would let a command line tool read a file name as an option, so "-h" becomes
// "./-h" on POSIX. Texts that start otherwise, the empty one included, pass unchanged.
TEST(Paths, MediaArgIsNeverAnOption) {
  const std::string here{'.', ox::kSep};
  struct Case {
    const char *path;
    std::string want;
  } cases[] = {{"-h", here + "-h"}, {"-report", here + "-report"}, {"-", here + "-"},
               {"clip.mov", "clip.mov"}, {"/m/-h", "/m/-h"}, {"C:\\m\\x.mp4", "C:\\m\\x.mp4"}, {"", ""}};
  for (const auto& c : cases) EXPECT_EQ(ox::media_arg(c.path), c.want) << c.path;
}

TEST(Paths, NormpathFollowsEachPlatform) {
  // Expected texts from the host's posixpath.normpath and ntpath.normpath.
  struct Case {
    // Two leading slashes are kept while three collapse to one. In "a/../.." the first ".."
    // cancels "a" and the second has nothing left to cancel, so ".." remains; at the root it is
    // dropped instead.
    const char *p, *want;
  } posix[] = {{"", "."},          {".", "."},         {"a/", "a"},         {"a/./b/../c", "a/c"},
               {"../a/..", ".."},  {"/../a", "/a"},    {"//a//b/", "//a/b"}, {"///a", "/a"},
               {"a/../..", ".."}};
  for (const auto& c : posix) EXPECT_EQ(ox::path_normpath_posix(c.p), c.want) << c.p;
  // A ".." cannot climb above a share, whose root keeps its closing backslash; "C:a\.." falls back
  // to the bare drive "C:".
  Case windows[] = {{"", "."},           {"a/", "a"},           {"C:/x/../y/", "C:\\y"}, {"C:a\\..", "C:"},
                    {"\\..\\a", "\\a"},  {"..\\a\\..", ".."},     {"\\\\srv\\share\\x\\..", "\\\\srv\\share\\"}};
  for (const auto& c : windows) EXPECT_EQ(ox::path_normpath_windows(c.p), c.want) << c.p;
}

TEST(Paths, AbspathIsTheCurrentFolderJoinedAndNormalised) {
  std::string cwd = ox::utf8_path(std::filesystem::current_path());
  EXPECT_EQ(ox::abspath("."), cwd);
  EXPECT_EQ(ox::abspath(""), cwd);
  EXPECT_EQ(ox::abspath("a/"), ox::path_join(cwd, "a"));
  EXPECT_EQ(ox::abspath("a/./b/../c"), ox::path_join(cwd, "a", "c"));
#ifdef _WIN32
  EXPECT_EQ(ox::abspath("C:/x/../y/"), "C:\\y");
#else
  EXPECT_EQ(ox::abspath("/x/../y/"), "/y");
#endif
}

#ifndef _WIN32
TEST(Paths, DirnameAndBasename) {
  struct Case {
    // The folder part loses its trailing slashes ("a//b" gives "a") unless it is made of slashes
    // alone, as in "//x". A path that ends in a slash has an empty base name.
    const char *p, *dir, *base;
  } cases[] = {{"/a/b/c", "/a/b", "c"}, {"/a/b/", "/a/b", ""}, {"a", "", "a"},
               {"/", "/", ""},          {"//x", "//", "x"},    {"a//b", "a", "b"}};
  for (const auto& c : cases) {
    EXPECT_EQ(ox::path_dirname(c.p), c.dir) << c.p;
    EXPECT_EQ(ox::path_basename(c.p), c.base) << c.p;
  }
  EXPECT_EQ(ox::program_name("ffprobe"), "ffprobe");
}
#endif

}  // namespace
