/*
 * Checks that list_names returns files and folders alike as bare names, and reports a missing
 * folder as the OSError its callers catch.
 */
#include "registrymend/fileops.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "common/error.hpp"
#include "common/tests/support.hpp"

namespace fs = std::filesystem;

namespace {

using Folder = ox::testing::Scratch;

TEST_F(Folder, ListingAMissingFolderIsAnOSError) {
  fs::create_directories(root_ / "d" / "a");
  put("d/b", "");
  std::vector<std::string> names = registrymend::list_names(at("d"));
  // Sorted first, so the test depends on no listing order.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(ox::testing::error_of([&] { registrymend::list_names(at("missing")); }).kind(), ox::ErrorKind::OSError);
}

}  // namespace
