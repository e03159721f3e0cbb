#pragma once
// The sweep of earlier cleaned files.
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace denoise {

// Lower-cases a name or path as the host's str.lower() does.
using Lower = std::function<std::string(const std::string&)>;

// Deletes the given cleaned files that lie directly in `folder` and, when
// `keep` is given, every other cleaned file there whose name it does not
// list. Returns how many of them are gone; a locked file costs three tries
// 0.3 seconds apart and is not counted. Paths not named like cleaned files
// are never touched. Names and folders are compared in their `lower` forms.
std::size_t remove(const std::vector<std::string>& files, const std::string& folder,
                   const std::optional<std::vector<std::string>>& keep, const Lower& lower);

}  // namespace denoise
