/*
 * Turns the raw bytes of a child's output into UTF-8 text. The bytes are decoded first, and line
 * ends are rewritten only in the resulting text.
 */
#include "common/childtext.hpp"

#include "common/error.hpp"
#include "common/pytext.hpp"

#ifdef _WIN32
#include <windows.h>

#include "common/wintext.hpp"
#endif

namespace ox {

namespace {

std::string universal_newlines(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '\r') {
      out += s[i];
      continue;
    }
    out += '\n';
    // A pair counts as one line end, so "a\r\nb\rc" gives "a\nb\nc"; the bound keeps a final "\r"
    // from looking past the end.
    if (i + 1 < s.size() && s[i + 1] == '\n') ++i;
  }
  return out;
}

#ifdef _WIN32
std::string system_to_utf8(std::string_view bytes) {
  // Empty input must return here: MultiByteToWideChar gives 0 for a length of zero, which below
  // would read as a decoding error.
  if (bytes.empty()) return {};
  int size = static_cast<int>(bytes.size());
  int n = MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, bytes.data(), size, nullptr, 0);
  if (n == 0)
    throw Error::value("'cp" + std::to_string(GetACP()) +
                       "' codec can't decode the output: no mapping for a byte in the code page");
  std::wstring wide(n, L'\0');
  MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, bytes.data(), size, wide.data(), n);
  return wide_to_utf8(wide);
}
#else
std::string system_to_utf8(std::string_view bytes) {
  require_utf8(bytes);
  return std::string(bytes);
}
#endif

}  // namespace

std::string child_text(std::string_view bytes) { return universal_newlines(system_to_utf8(bytes)); }

}  // namespace ox
