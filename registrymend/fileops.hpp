#pragma once
// The file-system steps of a registry repair, with the host's OSError on
// failure.
#include <string>
#include <string_view>
#include <vector>

namespace registrymend {

// The names in folder `dir` (files and folders alike) in the order the file
// system gives them.
std::vector<std::string> list_names(const std::string& dir);

// Copies `from` over `to`: content, permission bits and attributes, and the
// access and modification times. A read-only `to` of the current user is
// replaced too.
void copy_with_times(const std::string& from, const std::string& to);

// Deletes the folder at `path` with everything in it as far as it can,
// ignoring every error. A plain file or a link at `path` is left alone, and
// links inside the tree are removed, never followed.
void remove_tree_quietly(const std::string& path);

// Whether the existing `inner` is the folder `tree` or lies inside it, links
// resolved; false when either cannot be resolved.
bool lies_within(const std::string& inner, const std::string& tree);

}  // namespace registrymend
