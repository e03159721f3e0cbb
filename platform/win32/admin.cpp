/*
 * Asks shell32, loaded just for the question, whether the user is an administrator; a missing
 * library or function counts as no.
 */
#include <windows.h>

#include "platform/platform.hpp"

namespace ox::platform {

bool is_admin() {
  HMODULE shell32 = LoadLibraryW(L"shell32.dll");
  if (!shell32) return false;
  using IsUserAnAdminFn = BOOL(WINAPI*)();
  auto ask = reinterpret_cast<IsUserAnAdminFn>(reinterpret_cast<void*>(GetProcAddress(shell32, "IsUserAnAdmin")));
  bool admin = ask && ask() != FALSE;
  FreeLibrary(shell32);
  return admin;
}

}  // namespace ox::platform
