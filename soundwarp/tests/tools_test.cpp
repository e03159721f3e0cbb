/*
 * Checks how the ffprobe path is derived from an ffmpeg path, with no program started.
 */
#include "soundwarp/tools.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace soundwarp {
namespace {

TEST(Tools, FfprobeBesideAFoundFfmpeg) {
  // The match is case-sensitive and must end the path; once it does, earlier matches in folder
  // names change too.
  const std::pair<std::string, std::string> cases[] = {
      {"ffmpeg", "ffprobe"},
      {"Oxtavel/ffmpeg/ffmpeg.exe", "Oxtavel/ffmpeg/ffprobe.exe"},
      {"C:\\Users\\a\\AppData\\Local\\Oxtavel\\ffmpeg\\ffmpeg.exe",
       "C:\\Users\\a\\AppData\\Local\\Oxtavel\\ffmpeg\\ffprobe.exe"},
      {"/x/ffmpeg.exe.d/ffmpeg.exe", "/x/ffprobe.exe.d/ffprobe.exe"},
      {"/x/FFMPEG.EXE", "ffprobe"},
      {"/x/ffmpeg.exe/", "ffprobe"},
  };
  for (const auto& [ffmpeg, probe] : cases) EXPECT_EQ(ffprobe_for(ffmpeg), probe) << ffmpeg;
}

}  // namespace
}  // namespace soundwarp
