/*
 * Converts text between UTF-8 and UTF-16 and maps Win32 error codes to errno values, from which
 * last_error builds an Error for the calling thread's latest failure.
 */
#ifdef _WIN32
#include "common/wintext.hpp"

#include <windows.h>

#include <cerrno>
#include <utility>

namespace ox {

std::wstring utf8_to_wide(std::string_view s) {
  // The conversion call rejects a zero length, so empty text never reaches it.
  if (s.empty()) return {};
  // With no output buffer, this call only reports how many units are needed. The explicit length
  // means no terminator is counted, and a NUL inside the text is kept.
  int n = MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
  std::wstring out(n, L'\0');
  MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), out.data(), n);
  return out;
}

std::string wide_to_utf8(std::wstring_view s) {
  if (s.empty()) return {};
  int n = WideCharToMultiByte(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0, nullptr, nullptr);
  std::string out(n, '\0');
  WideCharToMultiByte(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), out.data(), n, nullptr, nullptr);
  return out;
}

int errno_of_win32(unsigned long code) {
  switch (code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_BAD_PATHNAME:
    case ERROR_INVALID_NAME:
    case ERROR_INVALID_DRIVE: return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_WRITE_PROTECT: return EACCES;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS: return EEXIST;
    case ERROR_DIR_NOT_EMPTY: return ENOTEMPTY;
    case ERROR_DIRECTORY: return ENOTDIR;
    case ERROR_BAD_EXE_FORMAT: return ENOEXEC;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY: return ENOMEM;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return ENOSPC;
    case ERROR_BROKEN_PIPE: return EPIPE;
    // A code without a case of its own becomes EINVAL.
    default: return EINVAL;
  }
}

Error last_error(std::optional<std::string> filename) {
  // Call this straight after the failing call, since a later Win32 call can replace the stored
  // code.
  return Error::os(errno_of_win32(GetLastError()), std::move(filename));
}

}  // namespace ox
#endif
