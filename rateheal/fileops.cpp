/*
 * Carries out file operations on UTF-8 paths for Windows and POSIX and reports failures as
 * ox::Error with an errno. On Windows, paths are widened for the system, and failures of the Win32
 * calls are translated by errno_of, so that callers handle one kind of error on both platforms.
 */
#include "rateheal/fileops.hpp"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

#include "common/error.hpp"
#include "common/files.hpp"
#include "common/pytext.hpp"

#ifdef _WIN32
#include <windows.h>

#include "common/wintext.hpp"
#else
#include <unistd.h>
#endif

namespace rateheal {

namespace fs = std::filesystem;

namespace {

std::string utf8_of(const fs::path& p) {
  std::u8string u = p.u8string();
  return std::string(u.begin(), u.end());
}

// Null on failure with the reason in errno, which callers must read before another call changes
// it.
std::FILE* open_file(const std::string& path, const char* mode) {
#ifdef _WIN32
  return _wfopen(ox::utf8_to_wide(path).c_str(), ox::utf8_to_wide(mode).c_str());
#else
  return std::fopen(path.c_str(), mode);
#endif
}

struct FileCloser {
  // The result of fclose is dropped here, which is why copy_bytes closes its output itself.
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

#ifdef _WIN32
// A file in use by another program counts as a permission error, like a denied one; codes without
// a counterpart here become EINVAL.
int errno_of(DWORD code) {
  switch (code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND: return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION: return EACCES;
    case ERROR_ALREADY_EXISTS:
    case ERROR_FILE_EXISTS: return EEXIST;
    default: return EINVAL;
  }
}
#endif

// The host's error of a call on two paths: "[Errno 13] Permission denied: 'a' -> 'b'".
ox::Error two_path_error(int err_no, const std::string& a, const std::string& b) {
  return ox::Error::os(err_no, std::string(std::strerror(err_no)) + ": " + ox::str_repr(a) + " -> " + ox::str_repr(b),
                       std::nullopt);
}

}  // namespace

std::string absolute_path(const std::string& p) {
  std::error_code ec;
  fs::path abs = fs::absolute(ox::fs_path(p), ec);
  if (ec) throw ox::os_error(ec, p);
  // Dots are resolved in the text alone, without following links: "/a/b/../c" becomes "/a/c" even
  // if b is a link.
  return utf8_of(abs.lexically_normal());
}

bool exists(const std::string& p) {
  std::error_code ec;
  // With the error code given, a failed lookup counts as absent instead of throwing.
  return fs::exists(ox::fs_path(p), ec);
}

std::int64_t file_size(const std::string& p) {
#ifdef _WIN32
  struct _stat64 st;
  if (_wstat64(ox::utf8_to_wide(p).c_str(), &st) != 0) throw ox::Error::os(errno, p);
#else
  struct stat st;
  if (::stat(p.c_str(), &st) != 0) throw ox::Error::os(errno, p);
#endif
  return static_cast<std::int64_t>(st.st_size);
}

void make_dirs(const std::string& p) {
  std::error_code ec;
  fs::create_directories(ox::fs_path(p), ec);
  std::error_code ignored;
  // What stands there decides, not ec: a folder that existed before, or that another process made
  // meanwhile, is a success.
  if (fs::is_directory(ox::fs_path(p), ignored)) return;
  // Something that is no folder already stands there.
  if (!ec || fs::exists(fs::symlink_status(ox::fs_path(p), ignored))) throw ox::Error::os(EEXIST, p);
  throw ox::os_error(ec, p);
}

void copy_bytes(const std::string& src, const std::string& dst) {
  std::error_code ec;
  // A destination that does not exist yet makes this false, and the copy goes on.
  if (fs::equivalent(ox::fs_path(src), ox::fs_path(dst), ec))
    throw ox::Error::os(0, ox::str_repr(src) + " and " + ox::str_repr(dst) + " are the same file", std::nullopt);
  File in(open_file(src, "rb"));
  if (!in) throw ox::Error::os(errno, src);
  // On POSIX a folder can be opened for reading, so it is refused here, before opening the output
  // would truncate dst.
  if (fs::is_directory(ox::fs_path(src), ec)) throw ox::Error::os(EISDIR, src);
  File out(open_file(dst, "wb"));
  if (!out) throw ox::Error::os(errno, dst);
  char buf[1 << 16];
  for (;;) {
    std::size_t n = std::fread(buf, 1, sizeof buf, in.get());
    // Zero bytes mean the end or an error, and only ferror tells them apart. EIO stands in when
    // errno was not set.
    if (n == 0) {
      if (std::ferror(in.get())) throw ox::Error::os(errno ? errno : EIO, src);
      break;
    }
    if (std::fwrite(buf, 1, n, out.get()) != n) throw ox::Error::os(errno ? errno : EIO, dst);
  }
  // Closing flushes the last buffered bytes, so a full disk may show only here. release() keeps
  // the deleter from closing the file a second time.
  if (std::fclose(out.release()) != 0) throw ox::Error::os(errno ? errno : EIO, dst);
}

void rename_replace(const std::string& from, const std::string& to) {
#ifdef _WIN32
  // Without the flag, Windows would refuse an existing target, which POSIX rename replaces.
  if (!MoveFileExW(ox::utf8_to_wide(from).c_str(), ox::utf8_to_wide(to).c_str(), MOVEFILE_REPLACE_EXISTING))
    throw two_path_error(errno_of(GetLastError()), from, to);
#else
  if (::rename(from.c_str(), to.c_str()) != 0) throw two_path_error(errno, from, to);
#endif
}

void remove_file(const std::string& p) {
#ifdef _WIN32
  if (!DeleteFileW(ox::utf8_to_wide(p).c_str())) throw ox::Error::os(errno_of(GetLastError()), p);
#else
  if (::unlink(p.c_str()) != 0) throw ox::Error::os(errno, p);
#endif
}

void try_remove_file(const std::string& p) {
  try {
    remove_file(p);
  } catch (const ox::Error&) {
  }
}

}  // namespace rateheal
