// kernel32 as the system provides it.
#include <windows.h>

#include <vector>

#include "common/wintext.hpp"
#include "platform/kernel32.hpp"

namespace ox::platform {

Handle OpenProcess(std::uint32_t access, bool inherit, std::uint32_t process_id) {
  // The result is 0 when the process cannot be opened; otherwise the caller must pass it to
  // CloseHandle.
  return reinterpret_cast<Handle>(::OpenProcess(access, inherit ? TRUE : FALSE, process_id));
}

bool QueryFullProcessImageNameW(Handle process, std::uint32_t flags, std::string* path, std::uint32_t capacity) {
  if (!capacity) return false;
  std::vector<wchar_t> buffer(capacity);
  // Goes in as the room including the null and comes back as the length without it: a 10-character
  // path needs 11 and returns 10. On failure *path is left untouched.
  DWORD size = capacity;
  if (!::QueryFullProcessImageNameW(reinterpret_cast<HANDLE>(process), flags, buffer.data(), &size)) return false;
  *path = wide_to_utf8(std::wstring_view(buffer.data(), size));
  return true;
}

bool CloseHandle(Handle object) { return ::CloseHandle(reinterpret_cast<HANDLE>(object)) != FALSE; }

std::uint32_t GetCurrentThreadId() { return ::GetCurrentThreadId(); }

void Sleep(std::uint32_t milliseconds) { ::Sleep(milliseconds); }

}  // namespace ox::platform
