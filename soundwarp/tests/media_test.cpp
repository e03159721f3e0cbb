/*
 * Tests the parts of decoding that need no ffmpeg run: the argument list, compared word for word,
 * and the row count with its errors.
 */
#include "soundwarp/media.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "common/error.hpp"

namespace soundwarp {
namespace {

TEST(Decode, Arguments) {
  EXPECT_EQ(decode_args("ff", "in.mkv", 1.23456, 2, 3, 1),
            (std::vector<std::string>{"ff", "-v", "error", "-ss", "1.2346", "-t", "0.7654", "-i",
                                      "in.mkv", "-map", "0:a:3", "-vn", "-ac", "1", "-ar", "48000",
                                      "-f", "f32le", "-"}));
  const auto args = decode_args("ff", "in.mkv", 12, 10, 0, 2);
  EXPECT_EQ(args[4], "12.0000");
  EXPECT_EQ(args[6], "-2.0000");  // the length is not tested
  EXPECT_EQ(args[13], "2");
}

TEST(Decode, WholeRows) {
  EXPECT_EQ(whole_rows(std::string(20, '\0'), 2), 2u);  // 5 floats: the last is dropped
  EXPECT_EQ(whole_rows("", 2), 0u);
  // EOFError stands for no throw at all, as whole_rows raises no error of that kind.
  auto kind_of = [](const std::string& raw, std::int64_t n) {
    try {
      whole_rows(raw, n);
    } catch (const ox::Error& e) {
      return e.kind();
    }
    return ox::ErrorKind::EOFError;
  };
  EXPECT_EQ(kind_of("abc", 1), ox::ErrorKind::ValueError);
  // Four bytes make one whole float, so the size check passes and the channel check is what
  // throws.
  EXPECT_EQ(kind_of("abcd", 0), ox::ErrorKind::ZeroDivisionError);
  EXPECT_EQ(kind_of("abcd", -2), ox::ErrorKind::ValueError);
}

}  // namespace
}  // namespace soundwarp
