#pragma once
// Folders as trees: removing one without ever following a link, and telling
// whether a path lies inside one. Paths are UTF-8 text.
#include <string>

namespace ox {

// Deletes the folder at `path` with everything in it as far as it can,
// ignoring every error. A plain file or a link at `path` is left alone, and
// links inside the tree (junctions on Windows too) are removed, never
// followed.
void remove_tree(const std::string& path);

// Whether the existing `inner` is the folder `tree` or lies inside it, links
// resolved, names compared as the platform does (on Windows without regard to
// letter case); false when either cannot be resolved.
bool lies_within(const std::string& inner, const std::string& tree);

}  // namespace ox
