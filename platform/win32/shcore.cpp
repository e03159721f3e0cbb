// shcore, loaded when first asked for (older systems lack it) and only from
// the system folder, never from the program's or the current folder.
#include <windows.h>

#include <stdexcept>

#include "platform/shcore.hpp"

namespace ox::platform {

std::int32_t SetProcessDpiAwareness(int value) {
  HMODULE shcore = ::LoadLibraryExW(L"shcore.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (!shcore) throw std::runtime_error("shcore cannot be loaded");
  using Function = HRESULT(WINAPI*)(int);
  auto f = reinterpret_cast<Function>(reinterpret_cast<void*>(::GetProcAddress(shcore, "SetProcessDpiAwareness")));
  if (!f) throw std::runtime_error("shcore has no SetProcessDpiAwareness");
  return f(value);
}

}  // namespace ox::platform
