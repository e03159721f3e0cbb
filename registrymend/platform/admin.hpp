#pragma once
// The administrator test of the platform layer.

namespace registrymend::platform {

// Whether the process runs with administrator rights: shell32's
// IsUserAnAdmin on Windows (false when it cannot be called), an effective
// user id of 0 elsewhere.
bool is_admin();

}  // namespace registrymend::platform
