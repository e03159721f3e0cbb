#pragma once
// The listing of a folder, with the host's OSError on failure.
#include <string>
#include <vector>

namespace registrymend {

// The names in folder `dir` (files and folders alike) in the order the file
// system gives them.
std::vector<std::string> list_names(const std::string& dir);

}  // namespace registrymend
