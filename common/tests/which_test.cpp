/*
 * Runs which against a PATH of two scratch folders whose first one holds only things that must be
 * passed over, then restores the PATH it found.
 */
#include "common/which.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "common/tests/support.hpp"

namespace {

namespace fs = std::filesystem;
using Which = ox::testing::Scratch;

#ifndef _WIN32
TEST_F(Which, FindsWhatCanRunAlongThePathAndSkipsTheRest) {
  std::string saved = std::getenv("PATH") ? std::getenv("PATH") : "";
  fs::create_directories(root_ / "first");
  fs::create_directories(root_ / "second");
  put("first/tool", "#!/bin/sh\n");  // not executable
  // A folder usually has execute bits too, so permission alone must not make it a match.
  fs::create_directory(root_ / "first/folder");
  put("second/tool", "#!/bin/sh\n");
  fs::permissions(root_ / "second/tool", fs::perms::owner_all);
  setenv("PATH", (at("first") + ":" + at("second")).c_str(), 1);
  EXPECT_EQ(ox::which("tool"), at("second/tool"));
  EXPECT_EQ(ox::which("folder"), std::nullopt);
  EXPECT_EQ(ox::which(at("second/tool")), at("second/tool"));  // a name with a folder stands as it is
  EXPECT_EQ(ox::which(at("first/tool")), std::nullopt);
  // Set but empty means there is nowhere to look, so even sh is not found.
  setenv("PATH", "", 1);
  EXPECT_EQ(ox::which("sh"), std::nullopt);
  setenv("PATH", saved.c_str(), 1);
}
#endif

}  // namespace
