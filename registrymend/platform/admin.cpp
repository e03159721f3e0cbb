#include "registrymend/platform/admin.hpp"

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace registrymend::platform {

#ifdef _WIN32
bool is_admin() {
  // Looked up at run time, so a system without it is merely not an admin.
  HMODULE shell32 = LoadLibraryW(L"shell32.dll");
  if (!shell32) return false;
  using IsUserAnAdminFn = BOOL(WINAPI*)();
  auto fn = reinterpret_cast<IsUserAnAdminFn>(reinterpret_cast<void*>(GetProcAddress(shell32, "IsUserAnAdmin")));
  bool admin = fn && fn() != 0;
  FreeLibrary(shell32);
  return admin;
}
#else
bool is_admin() { return ::geteuid() == 0; }
#endif

}  // namespace registrymend::platform
