#pragma once
// Finding ffmpeg and ffprobe.
#include <string>
#include <string_view>

namespace rateheal {

// How to start `name` ("ffmpeg" or "ffprobe"): base/ffmpeg/name.exe, then
// base/ffmpeg/bin/name.exe, where base is two folders above `module_file`;
// else the full path found on the search path; else `name` itself.
std::string tool(std::string_view name, const std::string& module_file);

}  // namespace rateheal
