#pragma once
// Which ffmpeg and ffprobe to start.
#include <string>
#include <string_view>

namespace soundwarp {

// The private copy under LOCALAPPDATA\Oxtavel\ffmpeg, else "ffmpeg.exe" in
// `here` (the module's folder), else the bare name "ffmpeg" for the program
// search. Looked up afresh on every call.
std::string ffmpeg_program(std::string_view here);

// ffprobe beside a found ffmpeg.exe (every "ffmpeg.exe" in the path becomes
// "ffprobe.exe"), else the bare name "ffprobe". Its existence is not tested.
std::string ffprobe_for(const std::string& ffmpeg);

}  // namespace soundwarp
