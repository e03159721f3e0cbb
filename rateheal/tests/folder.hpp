/*
 * Gives a test its own folder under the system's temporary directory and small helpers to fill and
 * list it. The folder lives exactly as long as the Folder object, so paths built from it with "/"
 * are of no use afterwards.
 */
#pragma once
// A fresh folder for each test of the repair, removed afterwards.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/files.hpp"

namespace rateheal {

class Folder {
 public:
  Folder() {
    // Counts within the process, so two folders made in one test still differ, as in
    // "rateheal-Name-1" and "rateheal-Name-2".
    static int made = 0;
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    path_ = (std::filesystem::temp_directory_path() /
             ("rateheal-" + std::string(test ? test->name() : "test") + "-" + std::to_string(++made)))
                .string();
    // A run that was killed may have left a folder of the same name.
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~Folder() { std::filesystem::remove_all(path_); }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// The temporary stream is closed at the end of the statement, so the bytes can be read back as
// soon as this returns.
inline void write(const std::string& path, const std::string& data) { std::ofstream(path, std::ios::binary) << data; }

// The names in the folder, sorted.
inline std::vector<std::string> names(const Folder& dir) {
  std::vector<std::string> out;
  for (const auto& e : std::filesystem::directory_iterator(dir.path())) out.push_back(ox::utf8_path(e.path().filename()));
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace rateheal
