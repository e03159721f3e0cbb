#include "common/files.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>

#ifdef _WIN32
#include <io.h>
#include <windows.h>

#include "common/wintext.hpp"
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace ox {

namespace {

std::FILE* open_file(const std::string& path, const char* mode) {
#ifdef _WIN32
  return _wfopen(utf8_to_wide(path).c_str(), utf8_to_wide(mode).c_str());
#else
  return std::fopen(path.c_str(), mode);
#endif
}

bool is_directory(const std::string& path) {
  std::error_code ec;
  return std::filesystem::is_directory(fs_path(path), ec);
}

}  // namespace

std::filesystem::path fs_path(std::string_view utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

Error os_error(const std::error_code& ec, const std::string& path) {
  return Error::os(ec.value(), ec.message(), path);
}

std::string read_file(const std::string& path) {
  std::FILE* f = open_file(path, "rb");
  if (!f) throw Error::os(errno, path);
  if (is_directory(path)) {
    std::fclose(f);
    throw Error::os(EISDIR, path);
  }
  std::string data;
  char buf[1 << 16];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) data.append(buf, n);
  int failed = std::ferror(f);
  int err = errno;
  std::fclose(f);
  if (failed) throw Error::os(err ? err : EIO, path);
  return data;
}

#ifdef _WIN32
namespace {

Error last_error(const std::string& path) { return Error::os(errno_of_win32(GetLastError()), path); }

}  // namespace

void write_synced(const std::string& path, std::string_view data) {
  HANDLE h = CreateFileW(utf8_to_wide(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                         CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) throw last_error(path);
  while (!data.empty()) {
    DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(data.size(), 1u << 30));
    DWORD written = 0;
    if (!WriteFile(h, data.data(), chunk, &written, nullptr)) {
      Error e = last_error(path);
      CloseHandle(h);
      throw e;
    }
    data.remove_prefix(written);
  }
  if (!FlushFileBuffers(h)) {
    Error e = last_error(path);
    CloseHandle(h);
    throw e;
  }
  if (!CloseHandle(h)) throw last_error(path);
}

void replace_file(const std::string& from, const std::string& to) {
  if (!MoveFileExW(utf8_to_wide(from).c_str(), utf8_to_wide(to).c_str(),
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    throw last_error(to);
}
#else
void write_synced(const std::string& path, std::string_view data) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) throw Error::os(errno, path);
  auto fail = [&](int err) {
    ::close(fd);
    throw Error::os(err, path);
  };
  while (!data.empty()) {
    ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) fail(errno);
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  if (::fsync(fd) != 0) fail(errno);
  if (::close(fd) != 0) throw Error::os(errno, path);
}

void replace_file(const std::string& from, const std::string& to) {
  if (::rename(from.c_str(), to.c_str()) != 0) throw Error::os(errno, to);
}
#endif

void atomic_write(const std::string& path, std::string_view data, std::string_view tmp_suffix) {
  std::string tmp = path + std::string(tmp_suffix);
  try {
    write_synced(tmp, data);
    replace_file(tmp, path);
  } catch (...) {
    // Only a file: a folder that happens to carry the temporary's name stays.
    std::error_code ignored;
    if (std::filesystem::is_regular_file(std::filesystem::symlink_status(fs_path(tmp), ignored)))
      std::filesystem::remove(fs_path(tmp), ignored);
    throw;
  }
}

}  // namespace ox
