/*
 * Checks folder containment and recursive removal on real directories in a scratch folder. Each
 * test lays out a small tree, calls the ox function on paths from at(), and judges the answer or
 * what is left on disk. The removal test needs symbolic links, so it skips itself when link_folder
 * reports that the host will not make them.
 */
#include "common/folders.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "common/tests/support.hpp"

#ifdef _WIN32
#include <windows.h>
#endif

namespace fs = std::filesystem;

namespace {

using Folders = ox::testing::Scratch;

// A link at `link` to the folder `target`; false where links cannot be made
// (Windows without the right to, Wine).
bool link_folder(const fs::path& target, const fs::path& link) {
#ifdef _WIN32
  CreateSymbolicLinkW(link.c_str(), target.c_str(),
                      SYMBOLIC_LINK_FLAG_DIRECTORY | SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE);
  // The path is looked up after the call, so success means that a reparse point really exists
  // there; a plain folder would not count.
  DWORD attributes = GetFileAttributesW(link.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
#else
  std::error_code ec;
  fs::create_directory_symlink(target, link, ec);
  return !ec;
#endif
}

TEST_F(Folders, WithinIsByTheFileSystemsNames) {
  fs::create_directories(root_ / "tree" / "a");
  // treetop begins with the letters of tree but is its sibling, so a plain string prefix test
  // would wrongly accept it.
  fs::create_directories(root_ / "treetop");
  struct Case {
    const char *inner, *tree;
    bool want;
  } cases[] = {
      {"tree/a", "tree", true},
      {"tree", "tree", true},
      {"tree/a/../a", "tree", true},
      {"tree", "tree/a", false},
      {"treetop", "tree", false},
      {"missing", "tree", false},
#ifdef _WIN32
      {"TREE/A", "tree", true},  // names without regard to letter case
#endif
  };
  for (const auto& c : cases) EXPECT_EQ(ox::lies_within(at(c.inner), at(c.tree)), c.want) << c.inner;
}

TEST_F(Folders, TreeRemovalNeverFollowsLinks) {
  fs::create_directories(root_ / "outside");
  fs::create_directories(root_ / "tree" / "a" / "b");
  put("outside/precious", "x");
  put("tree/a/b/file", "x");
  put("tree/top", "x");
  put("plain", "x");
  // One link lies inside the tree and one is passed directly, because the recursion and the
  // starting path are separate cases.
  if (!link_folder(root_ / "outside", root_ / "tree" / "a" / "link") || !link_folder(root_ / "outside", root_ / "link"))
    GTEST_SKIP() << "no links here";

  ox::remove_tree(at("tree"));
  // A link, a plain file and a missing path are left alone without an error; the checks below find
  // the first two still in place.
  ox::remove_tree(at("link"));
  ox::remove_tree(at("plain"));
  ox::remove_tree(at("missing"));

  EXPECT_FALSE(fs::exists(root_ / "tree"));
  EXPECT_TRUE(fs::exists(root_ / "link" / "precious"));
  EXPECT_TRUE(fs::exists(root_ / "outside" / "precious"));
  EXPECT_TRUE(fs::exists(root_ / "plain"));
}

}  // namespace
