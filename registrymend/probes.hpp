#pragma once
// Probes the host may call on their own.
#include <string>

namespace registrymend {

// Whether the "External" folder of the system plug-in root (`system_root`,
// or its default when empty) holds an installed copy of the plug-in: a name
// beginning with the id and "_" whose folder holds "manifest.json".
bool system_copy_exists(const std::string& system_root = "");

// Whether tasklist lists an editor process. Any failure to run it, and a run
// that takes longer than 10 seconds, counts as not running.
bool premiere_running();

}  // namespace registrymend
