#include "registrymend/fileops.hpp"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <system_error>

#include "common/error.hpp"
#include "common/files.hpp"

#ifdef _WIN32
#include <windows.h>

#include "common/wintext.hpp"
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace registrymend {

namespace {

#ifdef _WIN32
ox::Error last_error(const std::string& path) {
  return ox::os_error(std::error_code(static_cast<int>(GetLastError()), std::system_category()), path);
}

class Handle {
 public:
  Handle(const std::string& path, DWORD access, DWORD disposition)
      : h_(CreateFileW(ox::utf8_to_wide(path).c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                       nullptr, disposition, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_BACKUP_SEMANTICS, nullptr)) {
    if (h_ == INVALID_HANDLE_VALUE) throw last_error(path);
  }
  ~Handle() { close(); }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  HANDLE get() const { return h_; }
  bool close() {
    if (h_ == INVALID_HANDLE_VALUE) return true;
    bool ok = CloseHandle(h_) != 0;
    h_ = INVALID_HANDLE_VALUE;
    return ok;
  }

 private:
  HANDLE h_;
};

struct Times {
  FILETIME access, write;
};

Times file_times(const std::string& path) {
  Handle h(path, FILE_READ_ATTRIBUTES, OPEN_EXISTING);
  Times t{};
  if (!GetFileTime(h.get(), nullptr, &t.access, &t.write)) throw last_error(path);
  return t;
}

void set_file_times(const std::string& path, const Times& t) {
  Handle h(path, FILE_WRITE_ATTRIBUTES, OPEN_EXISTING);
  if (!SetFileTime(h.get(), nullptr, &t.access, &t.write)) throw last_error(path);
}


#else
struct Times {
  timespec access, write;
};

Times file_times(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) throw ox::Error::os(errno, path);
  return {st.st_atim, st.st_mtim};
}

void set_file_times(const std::string& path, const Times& t) {
  const timespec times[2] = {t.access, t.write};
  if (::utimensat(AT_FDCWD, path.c_str(), times, 0) != 0) throw ox::Error::os(errno, path);
}


#endif

bool is_real_folder(const fs::path& p) {
  std::error_code ec;
  return fs::symlink_status(p, ec).type() == fs::file_type::directory;
}

void remove_contents(const fs::path& dir) {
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

std::vector<std::string> list_names(const std::string& dir) {
  std::error_code ec;
  fs::directory_iterator it(ox::fs_path(dir), ec);
  std::vector<std::string> names;
  for (fs::directory_iterator end; !ec && it != end; it.increment(ec)) {
    std::u8string name = it->path().filename().u8string();
    names.emplace_back(name.begin(), name.end());
  }
  if (ec) throw ox::os_error(ec, dir);
  return names;
}

void copy_with_times(const std::string& from, const std::string& to) {
  // Taken before the copy reads the file, which may move its access time.
  Times times = file_times(from);
  std::error_code ec;
  fs::perms mode = fs::status(ox::fs_path(from), ec).permissions();
  if (ec) throw ox::os_error(ec, from);
  // A backup of a read-only file is read-only as well, and would otherwise
  // block every later backup.
  std::error_code ignored;
  fs::permissions(ox::fs_path(to), fs::perms::owner_write, fs::perm_options::add | fs::perm_options::nofollow,
                  ignored);
  fs::copy_file(ox::fs_path(from), ox::fs_path(to), fs::copy_options::overwrite_existing, ec);
  if (ec) throw ox::os_error(ec, to);
  set_file_times(to, times);
  fs::permissions(ox::fs_path(to), mode, ec);
  if (ec) throw ox::os_error(ec, to);
}

void remove_tree_quietly(const std::string& path) {
  fs::path root;
  try {
    root = ox::fs_path(path);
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
    fs::path in = fs::canonical(ox::fs_path(inner), ec);
    if (ec) return false;
    fs::path top = fs::canonical(ox::fs_path(tree), ec);
    if (ec) return false;
    return std::mismatch(top.begin(), top.end(), in.begin(), in.end()).first == top.end();
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace registrymend
