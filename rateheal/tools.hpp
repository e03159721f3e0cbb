#pragma once
// Finding ffmpeg and ffprobe.
#include <optional>
#include <string>
#include <string_view>

namespace rateheal {

// How to start `name` ("ffmpeg" or "ffprobe"): base/ffmpeg/name.exe, then
// base/ffmpeg/bin/name.exe, where base is two folders above `module_file`;
// else the full path found on the search path; else `name` itself.
std::string tool(std::string_view name, const std::string& module_file);

// shutil.which(name): the program found along PATH, with the platform's
// executable extensions on Windows.
std::optional<std::string> which(std::string_view name);

}  // namespace rateheal
