/*
 * Gives a test its own folder under the system's temporary directory, made in SetUp and cleared in
 * TearDown, with helpers that turn plain names into paths inside it.
 */
#pragma once
// A fresh folder for each test, removed after it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "common/files.hpp"

namespace ox::testing {

class Scratch : public ::testing::Test {
 protected:
  void SetUp() override {
    // The name is "ox-<suite>-<test>" with no random part, so a run that broke off may have left
    // the same folder behind; it is emptied first.
    root_ = std::filesystem::temp_directory_path() /
            ("ox-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->test_suite_name()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_);
  }
  void TearDown() override {
    std::error_code ignored;
    // A test may have taken rights from the folder, which would stop its removal. The error_code
    // forms do not throw, so cleanup raises nothing of its own.
    std::filesystem::permissions(root_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                                 ignored);
    std::filesystem::remove_all(root_, ignored);
  }
  std::string at(const std::string& name) const { return utf8_path(root_ / fs_path(name)); }
  void put(const std::string& name, const std::string& text) const {
    // Binary mode keeps newlines as given on Windows; folders inside the name must exist already.
    std::ofstream(root_ / fs_path(name), std::ios::binary) << text;
  }
  // The names in the folder, sorted.
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(root_)) out.push_back(utf8_path(e.path().filename()));
    // Directory iteration has no fixed order, and tests compare against sorted lists.
    std::sort(out.begin(), out.end());
    return out;
  }
  std::filesystem::path root_;
};

}  // namespace ox::testing
