/*
 * Makes two temporary folders with the same prefix and checks that they differ, lie directly in
 * the temporary folder and can be removed again.
 */
#include "common/tempdir.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "common/files.hpp"
#include "common/folders.hpp"
#include "common/paths.hpp"

namespace fs = std::filesystem;

namespace {

TEST(TempFolder, IsNewAndPrivate) {
  std::string a = ox::make_temp_folder("ox-tempdir-"), b = ox::make_temp_folder("ox-tempdir-");
  EXPECT_NE(a, b);
  EXPECT_EQ(ox::path_dirname(a), ox::temp_folder());
  EXPECT_TRUE(ox::path_basename(a).starts_with("ox-tempdir-"));
  EXPECT_TRUE(fs::is_directory(ox::fs_path(a)));
#ifndef _WIN32
  // Rights for the owner and nobody else, compared exactly so that a group or other bit fails the
  // test.
  EXPECT_EQ(fs::status(a).permissions(), fs::perms::owner_all);
#endif
  ox::remove_tree(a);
  ox::remove_tree(b);
  EXPECT_FALSE(ox::exists(a));
}

}  // namespace
