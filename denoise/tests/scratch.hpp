#pragma once
// A private folder for a test, removed after it.
#include <string>

#include "common/folders.hpp"
#include "common/tempdir.hpp"

namespace denoise::testing {

struct ScratchFolder {
  ScratchFolder() : path_(ox::make_temp_folder("denoise_test_")) {}
  ~ScratchFolder() { ox::remove_tree(path_); }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace denoise::testing
