#include "denoise/workdir.hpp"

#include <cerrno>
#include <filesystem>
#include <random>

#include "common/error.hpp"
#include "common/files.hpp"
#include "common/paths.hpp"

#ifndef _WIN32
#include <stdlib.h>
#endif

namespace denoise {

namespace {

std::string temp_folder() {
  std::error_code ec;
  std::filesystem::path p = std::filesystem::temp_directory_path(ec);
  if (ec) throw ox::os_error(ec, "");
  std::u8string s = p.u8string();
  return std::string(s.begin(), s.end());
}

}  // namespace

#ifdef _WIN32
WorkFolder::WorkFolder(const std::string& prefix) {
  static constexpr char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789_";
  std::random_device seed;
  std::mt19937_64 random(seed());
  std::string base = temp_folder();
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = prefix;
    for (int i = 0; i < 8; ++i) name += letters[random() % (sizeof letters - 1)];
    std::string candidate = ox::path_join(base, name);
    std::error_code ec;
    if (std::filesystem::create_directory(ox::fs_path(candidate), ec)) {
      path_ = candidate;
      return;
    }
    if (ec) throw ox::os_error(ec, candidate);
  }
  throw ox::Error::os(EEXIST, base);
}
#else
WorkFolder::WorkFolder(const std::string& prefix) {
  std::string pattern = ox::path_join(temp_folder(), prefix + "XXXXXX");
  if (!::mkdtemp(pattern.data())) throw ox::Error::os(errno, pattern);
  path_ = pattern;
}
#endif

WorkFolder::~WorkFolder() { remove_tree(path_); }

void make_new_folder(const std::string& path) {
  std::error_code ec;
  if (std::filesystem::create_directory(ox::fs_path(path), ec)) return;
  throw ox::Error::os(ec ? ec.value() : EEXIST, path);
}

void remove_tree(const std::string& path) noexcept {
  std::error_code ec;
  std::filesystem::path root = ox::fs_path(path);
  // Removes what it can below a failed entry and carries on with the rest.
  if (std::filesystem::is_directory(std::filesystem::symlink_status(root, ec))) {
    std::filesystem::directory_iterator it(root, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
      std::u8string child = it->path().u8string();
      remove_tree(std::string(child.begin(), child.end()));
    }
  }
  std::filesystem::remove(root, ec);
}

}  // namespace denoise
