/*
 * Deletes folder trees from the leaves up and tests whether one path lies under another.
 * remove_tree checks the root, then remove_contents empties each subfolder before removing it,
 * asking is_real_folder first so that a link is removed as an entry and not entered. lies_within
 * resolves both paths and compares them part by part.
 */
#include "common/folders.hpp"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

#include "common/files.hpp"

#ifdef _WIN32
#include <windows.h>
#endif

namespace fs = std::filesystem;

namespace ox {

namespace {

// A folder that is not a link. On Windows the library's symlink_status
// follows symbolic links and junctions, so the attributes are asked instead.
bool is_real_folder(const fs::path& p) {
#ifdef _WIN32
  DWORD attributes = GetFileAttributesW(p.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) &&
         !(attributes & FILE_ATTRIBUTE_REPARSE_POINT);
#else
  std::error_code ec;
  return fs::symlink_status(p, ec).type() == fs::file_type::directory;
#endif
}

bool same_name(const fs::path& a, const fs::path& b) {
#ifdef _WIN32
  return CompareStringOrdinal(a.c_str(), -1, b.c_str(), -1, TRUE) == CSTR_EQUAL;
#else
  return a == b;
#endif
}

void remove_contents(const fs::path& dir) {
  // The entries are gathered before any is deleted, because what a running directory_iterator
  // shows after a deletion is unspecified.
  std::vector<fs::path> children;
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) children.push_back(it->path());
  for (const fs::path& child : children) {
    if (is_real_folder(child)) remove_contents(child);
    std::error_code ignored;
    fs::remove(child, ignored);
  }
}

}  // namespace

void remove_tree(const std::string& path) {
  fs::path root;
  try {
    root = fs_path(path);
  } catch (const std::exception&) {
    return;  // a name the platform cannot form holds nothing to delete
  }
  if (!is_real_folder(root)) return;
  remove_contents(root);
  std::error_code ignored;
  fs::remove(root, ignored);
}

bool lies_within(const std::string& inner, const std::string& tree) {
  try {
    std::error_code ec;
    fs::path in = fs::canonical(fs_path(inner), ec);
    if (ec) return false;
    fs::path top = fs::canonical(fs_path(tree), ec);
    if (ec) return false;
    // Whole path parts are compared, and tree must be used up. For tree "/a/b", both "/a/b" and
    // "/a/b/c" pass, while "/a/bc" stops at "bc" and "/a" ends too early.
    return std::mismatch(top.begin(), top.end(), in.begin(), in.end(), same_name).first == top.end();
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace ox
