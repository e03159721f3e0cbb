// The system folder and code pages as the system provides them.
#include <windows.h>

#include <vector>

#include "common/wintext.hpp"
#include "platform/system.hpp"

namespace ox::platform {

std::string GetSystemDirectoryW() {
  std::vector<wchar_t> buffer(MAX_PATH);
  for (;;) {
    // On success the count leaves out the terminator and is below the buffer size; when the buffer
    // is too small, it is the size needed, terminator included. A path of 300 characters returns
    // 301 for the first 260, then 300 once the buffer holds 301.
    UINT n = ::GetSystemDirectoryW(buffer.data(), static_cast<UINT>(buffer.size()));
    if (n == 0) return {};
    if (n < buffer.size()) return wide_to_utf8(std::wstring_view(buffer.data(), n));
    buffer.resize(n);
  }
}

std::uint32_t GetOEMCP() { return ::GetOEMCP(); }

std::string MultiByteToWideChar(std::uint32_t code_page, std::string_view bytes) {
  if (bytes.empty()) return {};
  int size = static_cast<int>(bytes.size());
  // Measured first, then converted: with an explicit length no terminator is counted, so the
  // string has exactly n characters.
  int n = ::MultiByteToWideChar(code_page, 0, bytes.data(), size, nullptr, 0);
  if (n <= 0) return {};
  std::wstring wide(static_cast<std::size_t>(n), L'\0');
  ::MultiByteToWideChar(code_page, 0, bytes.data(), size, wide.data(), n);
  return wide_to_utf8(wide);
}

}  // namespace ox::platform
