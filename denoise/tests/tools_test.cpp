/*
 * Checks the strength scale, the limiter text and the search order for the outside programs, with
 * two scratch folders in the roles of HERE and ROOT.
 */
#include "denoise/tools.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "common/paths.hpp"
#include "denoise/tests/scratch.hpp"

namespace {

TEST(AttenDb, MapsTheStrengthScale) {
  struct Case {
    double strength, db;
  } cases[] = {{-10, 0.0}, {0, 0.0},     {0.13, 0.0},  {0.14, 0.1},  {1, 0.4},     {25, 9.0},   {50, 18.0},
               {70, 25.2}, {99, 35.6},   {99.8, 35.9}, {99.89, 36.0}, {99.9, 100.0}, {100, 100.0}, {150, 100.0}};
  // 0.14 gives 36 * 0.0014 = 0.0504, rounded to 0.1; 99.89 still rounds to 36.0, while 99.9
  // reaches the 0.999 step and jumps to 100.
  for (const Case& c : cases) EXPECT_EQ(denoise::atten_db(c.strength), c.db) << c.strength;
}

TEST(Limit, CeilingSitsMarginBelowPeak) {
  EXPECT_EQ(denoise::limit_stage(), "alimiter=limit=0.58884:attack=5:release=60:level=0");
}

// Makes the folders above the file too, as the scratch folders start out empty.
void touch(const std::filesystem::path& p) {
  std::filesystem::create_directories(p.parent_path());
  std::ofstream(p).put('x');
}

TEST(Lookup, PrefersTheModuleFolderThenTheProductFolder) {
  denoise::testing::ScratchFolder here, root;
  denoise::Places places{here.path(), root.path()};
  EXPECT_FALSE(denoise::deep_filter(places));
  EXPECT_EQ(denoise::ffmpeg(places), "ffmpeg");

  // The less preferred place is filled first; the lookup must then switch to the module folder
  // once a file appears there.
  touch(std::filesystem::path(root.path()) / "bin" / "deep-filter.exe");
  EXPECT_EQ(denoise::deep_filter(places), ox::path_join(root.path(), "bin", "deep-filter.exe"));
  touch(std::filesystem::path(here.path()) / "deep-filter.exe");
  EXPECT_EQ(denoise::deep_filter(places), ox::path_join(here.path(), "deep-filter.exe"));

  touch(std::filesystem::path(root.path()) / "ffmpeg" / "ffmpeg.exe");
  std::string ff = denoise::ffmpeg(places);
  EXPECT_EQ(ff, ox::path_join(root.path(), "ffmpeg", "ffmpeg.exe"));
  EXPECT_EQ(denoise::ffprobe_beside(ff), ox::path_join(root.path(), "ffmpeg", "ffprobe.exe"));
  EXPECT_EQ(denoise::ffprobe_beside("ffmpeg"), ox::program_name("ffprobe"));
}

}  // namespace
