#include "common/files.hpp"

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

// Flushes the file's data to the disk.
bool sync_file(std::FILE* f) {
#ifdef _WIN32
  return FlushFileBuffers(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(f)))) != 0;
#else
  return fsync(fileno(f)) == 0;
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

void atomic_write(const std::string& path, std::string_view data, std::string_view tmp_suffix) {
  std::string tmp = path + std::string(tmp_suffix);
  std::FILE* f = open_file(tmp, "wb");
  if (!f) throw Error::os(errno, tmp);
  bool ok = std::fwrite(data.data(), 1, data.size(), f) == data.size();
  ok = ok && std::fflush(f) == 0 && sync_file(f);
  int err = errno;
  ok = std::fclose(f) == 0 && ok;
  std::error_code ec;
  if (ok) {
    std::filesystem::rename(fs_path(tmp), fs_path(path), ec);
    if (!ec) return;
  }
  std::error_code ignored;
  std::filesystem::remove(fs_path(tmp), ignored);
  if (ec) throw os_error(ec, path);
  throw Error::os(err ? err : EIO, tmp);
}

}  // namespace ox
