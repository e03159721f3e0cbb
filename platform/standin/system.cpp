// The system folder and code pages on the simulated desktop.
#include "platform/system.hpp"

#include <iconv.h>

#include <cerrno>

#include <memory>

#include "common/paths.hpp"
#include "platform/standin/model.hpp"

namespace ox::platform {

// Reads only the environment: it takes no lock and leaves no journal entry.
std::string GetSystemDirectoryW() {
  std::string root = env_get("SystemRoot");
  return root.empty() ? std::string() : path_join(root, "System32");
}

std::uint32_t GetOEMCP() {
  standin::Locked d;
  d->note("GetOEMCP", {}, standin::num(d->oem_code_page));
  return d->oem_code_page;
}

std::string MultiByteToWideChar(std::uint32_t code_page, std::string_view bytes) {
  std::string from = code_page == cp_utf8 ? "UTF-8" : "CP" + std::to_string(code_page);
  iconv_t cd = ::iconv_open("UTF-8", from.c_str());
  // A code page iconv does not know gives an empty text instead of an error.
  if (cd == reinterpret_cast<iconv_t>(-1)) return {};
  std::unique_ptr<void, int (*)(iconv_t)> close(cd, &::iconv_close);
  std::string out;
  char* in = const_cast<char*>(bytes.data());
  std::size_t left = bytes.size();
  char buffer[256];
  // A full buffer (E2BIG) is no failure: its bytes are appended and the next round goes on from
  // where iconv stopped.
  while (left) {
    char* to = buffer;
    std::size_t room = sizeof buffer;
    std::size_t done = ::iconv(cd, &in, &left, &to, &room);
    out.append(buffer, static_cast<std::size_t>(to - buffer));
    if (done == static_cast<std::size_t>(-1) && errno != E2BIG) {
      out += "\xEF\xBF\xBD";  // U+FFFD for the byte that does not decode
      // iconv stays at the byte it cannot decode, so stepping over it keeps the loop moving. A
      // character cut off at the end is replaced in the same way.
      ++in;
      --left;
    }
  }
  return out;
}

}  // namespace ox::platform
