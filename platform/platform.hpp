#pragma once
// The Windows services the modules call. On Windows they are the system's
// own (platform/win32); elsewhere stand-ins take their place
// (platform/standin).

namespace ox::platform {

// Whether the process runs with administrator rights (shell32's
// IsUserAnAdmin); elsewhere, whether the effective user is root. A failure to
// ask gives false.
bool is_admin();

}  // namespace ox::platform
