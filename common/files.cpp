/*
 * Carries out file operations through the system's own calls and turns their failures into an
 * Error with an errno. The Windows and POSIX halves define the same functions, so callers see one
 * interface. InputFile owns its handle: the constructor checks what it opened before anything is
 * read, read() and read_all() move on from the current position, and the destructor closes it.
 * write_synced sends its data through write_all and flushes it before closing.
 */
#include "common/files.hpp"

#include <algorithm>
#include <cerrno>
#include <filesystem>

#include "common/paths.hpp"

#ifdef _WIN32
#include <direct.h>
#include <sys/stat.h>
#include <windows.h>

#include "common/wintext.hpp"
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace ox {

namespace {

// refuse_special_file recognises this error by comparing the message with this constant, so both
// constructors must throw exactly this text.
constexpr const char* kNotRegular = "Not a regular file";

bool is_directory(const std::string& path) {
  std::error_code ec;
  return std::filesystem::is_directory(fs_path(path), ec);
}

}  // namespace

std::filesystem::path fs_path(std::string_view utf8) {
  // The char8_t string marks the bytes as UTF-8; a plain char string would be read in the native
  // narrow encoding, which on Windows is usually a code page.
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string utf8_path(const std::filesystem::path& p) {
  std::u8string s = p.u8string();
  return std::string(s.begin(), s.end());
}

Error os_error(const std::error_code& ec, const std::string& path) {
  return Error::os(ec.value(), ec.message(), path);
}

bool exists(const std::string& p) {
  // A C string ends at the first NUL, so a system call would test "a\0b" as "a".
  if (p.find('\0') != std::string::npos) return false;
  std::error_code ec;
  return std::filesystem::exists(fs_path(p), ec);
}

void makedirs(const std::string& p, bool exist_ok) {
  std::string head = path_dirname(p), tail = path_basename(p);
  // A trailing separator leaves an empty tail. The second split makes head the parent folder
  // rather than p itself.
  if (tail.empty()) {
    tail = path_basename(head);
    head = path_dirname(head);
  }
  if (!head.empty() && !tail.empty() && !exists(head)) {
    try {
      makedirs(head, exist_ok);
    } catch (const Error& e) {
      if (e.err_no() != EEXIST) throw;  // another run made it meanwhile
    }
    // For "a/." the folder exists as soon as "a" has been made, and a mkdir of "." would only
    // fail.
    if (tail == ".") return;
  }
#ifdef _WIN32
  int rc = _wmkdir(utf8_to_wide(p).c_str());
#else
  int rc = ::mkdir(p.c_str(), 0777);
#endif
  if (rc != 0) {
    // Saved at once, because is_directory makes system calls of its own that may change errno.
    int err = errno;
    // The folder itself is looked for rather than EEXIST, since the system may report another
    // errno for a folder that exists. A plain file at p throws even with exist_ok.
    if (!exist_ok || !is_directory(p)) throw Error::os(err, p);
  }
}

InputFile::~InputFile() {
#ifdef _WIN32
  CloseHandle(handle_);
#else
  ::close(fd_);
#endif
}

std::string InputFile::read_all() {
  std::string data;
  char buf[1 << 16];
  while (std::size_t n = read(buf, sizeof buf)) data.append(buf, n);
  return data;
}

std::string read_file(const std::string& path) { return InputFile(path).read_all(); }

void refuse_special_file(const std::string& path) {
  try {
    InputFile probe(path);
  } catch (const Error& e) {
    // Other failures (no such file, no access) are the reader's to report.
    if (e.err_no() == EISDIR || e.message() == kNotRegular) throw;
  }
}

#ifdef _WIN32
InputFile::InputFile(const std::string& path) : path_(path) {
  std::wstring wide = utf8_to_wide(path);
  DWORD attributes = GetFileAttributesW(wide.c_str());
  // CreateFileW opened this way refuses a folder with an access error, so folders are told apart
  // beforehand to report EISDIR.
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
    throw Error::os(EISDIR, path);
  handle_ = CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle_ == INVALID_HANDLE_VALUE) throw last_error(path);
  if (GetFileType(handle_) != FILE_TYPE_DISK) {
    // A destructor does not run for an object whose constructor throws, so the handle has to be
    // closed here.
    CloseHandle(handle_);
    throw Error::os(EINVAL, kNotRegular, path);
  }
}

std::size_t InputFile::read(char* buf, std::size_t n) {
  DWORD got = 0;
  // The count is a DWORD, so one call asks for at most 1 GiB. A larger request comes back short,
  // and the caller reads again.
  if (!ReadFile(handle_, buf, static_cast<DWORD>(std::min<std::size_t>(n, 1u << 30)), &got, nullptr))
    throw last_error(path_);
  return got;
}

void write_all(NativeFile file, std::string_view data, const std::string& path) {
  while (!data.empty()) {
    DWORD written = 0;
    if (!WriteFile(file, data.data(), static_cast<DWORD>(std::min<std::size_t>(data.size(), 1u << 30)), &written,
                   nullptr))
      throw last_error(path);
    data.remove_prefix(written);
  }
}

void write_synced(const std::string& path, std::string_view data) {
  // FILE_SHARE_WRITE is left out, so nobody else can open the file for writing while this handle
  // is open.
  HANDLE h = CreateFileW(utf8_to_wide(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                         CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) throw last_error(path);
  try {
    write_all(h, data, path);
    if (!FlushFileBuffers(h)) throw last_error(path);
  } catch (...) {
    CloseHandle(h);
    throw;
  }
  if (!CloseHandle(h)) throw last_error(path);
}

std::int64_t file_size(const std::string& p) {
  struct _stat64 st;
  if (_wstat64(utf8_to_wide(p).c_str(), &st) != 0) throw Error::os(errno, p);
  return static_cast<std::int64_t>(st.st_size);
}

void remove_file(const std::string& p) {
  if (!DeleteFileW(utf8_to_wide(p).c_str())) throw last_error(p);
}

void replace_file(const std::string& from, const std::string& to) {
  // Without MOVEFILE_COPY_ALLOWED a move to another volume fails instead of becoming a copy and a
  // delete, which would not be one step.
  if (!MoveFileExW(utf8_to_wide(from).c_str(), utf8_to_wide(to).c_str(), MOVEFILE_REPLACE_EXISTING))
    throw Error::os_pair(errno_of_win32(GetLastError()), from, to);
}
#else
InputFile::InputFile(const std::string& path) : path_(path) {
  // Non-blocking, so that opening a FIFO without a writer does not wait.
  fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd_ < 0) throw Error::os(errno, path);
  struct stat st;
  // The open descriptor is examined, not the path, so the file checked is the file read even if
  // the path changes meanwhile.
  int err = ::fstat(fd_, &st) != 0 ? errno : S_ISDIR(st.st_mode) ? EISDIR : S_ISREG(st.st_mode) ? 0 : EINVAL;
  // O_NONBLOCK served only the open. It alone is cleared, and the other status flags are written
  // back as they were.
  if (!err && ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) & ~O_NONBLOCK) != 0) err = errno;
  if (err) {
    ::close(fd_);
    throw err == EINVAL ? Error::os(EINVAL, kNotRegular, path) : Error::os(err, path);
  }
}

std::size_t InputFile::read(char* buf, std::size_t n) {
  for (;;) {
    ssize_t got = ::read(fd_, buf, n);
    if (got >= 0) return static_cast<std::size_t>(got);
    // EINTR means a signal came before any byte was read, so nothing is lost by trying again.
    if (errno != EINTR) throw Error::os(errno, path_);
  }
}

void write_all(NativeFile file, std::string_view data, const std::string& path) {
  while (!data.empty()) {
    ssize_t n = ::write(file, data.data(), data.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw Error::os(errno, path);
    // A write may take only part of the data: if 4 of 10 bytes went out, the next turn sends the
    // other 6.
    data.remove_prefix(static_cast<std::size_t>(n));
  }
}

void write_synced(const std::string& path, std::string_view data) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) throw Error::os(errno, path);
  try {
    write_all(fd, data, path);
    if (::fsync(fd) != 0) throw Error::os(errno, path);
  } catch (...) {
    ::close(fd);
    throw;
  }
  // Some file systems report a write error only at close, so the result counts. It stands outside
  // the try block, or a failure would close the descriptor twice.
  if (::close(fd) != 0) throw Error::os(errno, path);
}

std::int64_t file_size(const std::string& p) {
  struct stat st;
  if (::stat(p.c_str(), &st) != 0) throw Error::os(errno, p);
  return static_cast<std::int64_t>(st.st_size);
}

void remove_file(const std::string& p) {
  if (::unlink(p.c_str()) != 0) throw Error::os(errno, p);
}

void replace_file(const std::string& from, const std::string& to) {
  if (::rename(from.c_str(), to.c_str()) != 0) throw Error::os_pair(errno, from, to);
}
#endif

}  // namespace ox
