#include "common/files.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

class Folder : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() /
            ("ox-files-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(root_);
    fs::create_directories(root_ / "busy");
    std::ofstream(root_ / "busy" / "inside") << "kept";
    std::ofstream(root_ / "target") << "old";
  }
  void TearDown() override { fs::remove_all(root_); }
  std::string at(const std::string& name) const { return (root_ / name).string(); }
  fs::path root_;
};

TEST_F(Folder, ReplaceMovesTheNewContentOverTheTarget) {
  ox::write_synced(at("target.tmp"), "new");
  ox::replace_file(at("target.tmp"), at("target"));
  EXPECT_EQ(ox::read_file(at("target")), "new");
  EXPECT_FALSE(fs::exists(at("target.tmp")));
  // A folder with content cannot be replaced by a file: both stay.
  ox::write_synced(at("busy.tmp"), "data");
  EXPECT_THROW(ox::replace_file(at("busy.tmp"), at("busy")), ox::Error);
  EXPECT_EQ(ox::read_file(at("busy.tmp")), "data");
  EXPECT_EQ(ox::read_file(at("busy/inside")), "kept");
}

TEST_F(Folder, AtomicWriteIsAllOrNothing) {
  ox::atomic_write(at("target"), "complete", ".part");
  EXPECT_EQ(ox::read_file(at("target")), "complete");
  EXPECT_THROW(ox::atomic_write(at("busy"), "data", ".part"), ox::Error);
  EXPECT_FALSE(fs::exists(at("busy.part")));
  EXPECT_EQ(ox::read_file(at("busy/inside")), "kept");
  // A folder in the temporary's place is not the writer's to remove.
  fs::create_directory(at("target.part"));
  EXPECT_THROW(ox::atomic_write(at("target"), "other", ".part"), ox::Error);
  EXPECT_TRUE(fs::is_directory(at("target.part")));
  EXPECT_EQ(ox::read_file(at("target")), "complete");
  try {
    ox::read_file(at("missing"));
    FAIL();
  } catch (const ox::Error& e) {
    EXPECT_EQ(e.class_name(), "FileNotFoundError");
  }
}

}  // namespace
