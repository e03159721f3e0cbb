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

// The copy over a backup: CopyFileW cannot overwrite a hidden or read-only
// file, so the old backup's attributes go first; the registry's are set last,
// as not every CopyFileW carries them over.
void copy_file_over(const std::string& from, const std::string& to, const Times& times) {
  constexpr DWORD kSettable = FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED |
                              FILE_ATTRIBUTE_OFFLINE | FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_SYSTEM |
                              FILE_ATTRIBUTE_TEMPORARY;
  const std::wstring source = ox::utf8_to_wide(from), target = ox::utf8_to_wide(to);
  DWORD attributes = GetFileAttributesW(source.c_str()) & kSettable;
  SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_NORMAL);
  if (!CopyFileW(source.c_str(), target.c_str(), FALSE)) throw last_error(to);
  set_file_times(to, times);
  if (!SetFileAttributesW(target.c_str(), attributes ? attributes : FILE_ATTRIBUTE_NORMAL)) throw last_error(to);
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

// Whether two path components name the same entry: Windows compares names
// without regard to letter case.
bool same_name(const fs::path& a, const fs::path& b) {
#ifdef _WIN32
  return CompareStringOrdinal(a.c_str(), -1, b.c_str(), -1, TRUE) == CSTR_EQUAL;
#else
  return a == b;
#endif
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
#ifdef _WIN32
  // Not fs::copy_file: without inode numbers it takes any two files on
  // Windows for one and refuses to overwrite the backup.
  copy_file_over(from, to, times);
#else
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
#endif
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
    return std::mismatch(top.begin(), top.end(), in.begin(), in.end(), same_name).first == top.end();
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace registrymend
