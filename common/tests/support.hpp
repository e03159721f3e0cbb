#pragma once
// What the tests of files share: a fresh folder for each test, removed after
// it, and the error a call throws.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "common/error.hpp"
#include "common/files.hpp"

namespace ox::testing {

// The ox::Error that `f` throws; a test failure when it throws none.
inline Error error_of(const std::function<void()>& f) {
  try {
    f();
  } catch (const Error& e) {
    return e;
  }
  ADD_FAILURE() << "no error";
  return Error::runtime("");
}

class Scratch : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = std::filesystem::temp_directory_path() /
            ("ox-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->test_suite_name()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_);
  }
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::permissions(root_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(root_, ignored);
  }
  std::string at(const std::string& name) const { return utf8_path(root_ / fs_path(name)); }
  void put(const std::string& name, const std::string& text) const {
    std::ofstream(root_ / fs_path(name), std::ios::binary) << text;
  }
  // The names in the folder, sorted.
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(root_)) out.push_back(utf8_path(e.path().filename()));
    std::sort(out.begin(), out.end());
    return out;
  }
  std::filesystem::path root_;
};

}  // namespace ox::testing
