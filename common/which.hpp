#pragma once
// The host's search for a program along the search path.
#include <optional>
#include <string>
#include <string_view>

namespace ox {

// shutil.which(name): a name with a folder in it is taken as it stands;
// otherwise the first runnable file along PATH (the system's default path
// when PATH is unset), on Windows with PATHEXT's extensions and the current
// folder first.
std::optional<std::string> which(std::string_view name);

}  // namespace ox
