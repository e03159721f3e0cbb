/*
 * Sends text through gzip_compress and gzip_decompress and checks joined members, the output limit
 * and damaged input. Failures are compared by kind or by full report, in the wording of Python's
 * gzip module.
 */
#include "common/gzip.hpp"

#include <gtest/gtest.h>

#include "common/error.hpp"

namespace {

// RuntimeError is the answer when nothing was thrown, so a test can only use this to expect some
// other kind.
ox::ErrorKind kind_of(std::string_view data) {
  try {
    ox::gzip_decompress(data);
  } catch (const ox::Error& e) {
    return e.kind();
  }
  return ox::ErrorKind::RuntimeError;
}

TEST(Gzip, RoundTripsAndJoinsMembers) {
  std::string text(100000, 'x');
  text += "\xc3\xa9 end";
  std::string z = ox::gzip_compress(text, 9);
  EXPECT_EQ(ox::gzip_decompress(z), text);
  EXPECT_EQ(ox::gzip_decompress(ox::gzip_compress("ab") + ox::gzip_compress("cd")), "abcd");
  EXPECT_EQ(ox::gzip_decompress(ox::gzip_compress("")), "");
}

TEST(Gzip, OutputPastTheLimitIsRefused) {
  std::string member = ox::gzip_compress(std::string(100000, 'x'));
  struct Case {
    std::string data;
    std::size_t limit;
    bool refused;
  } cases[] = {{member, 100000, false}, {member, 99999, true}, {member, 0, true},
               {member + member, 200000, false}, {member + member, 150000, true}};
  // The limit is inclusive, as 100000 passes and 99999 does not, and it covers all members
  // together: two of 100000 bytes exceed 150000 although each alone would fit.
  for (const auto& c : cases) {
    try {
      // Dividing the sizes counts the members, so the doubled data expects 2 * 100000 = 200000
      // bytes.
      EXPECT_EQ(ox::gzip_decompress(c.data, c.limit).size(), c.data.size() / member.size() * 100000);
      EXPECT_FALSE(c.refused) << c.limit;
    } catch (const ox::Error& e) {
      EXPECT_TRUE(c.refused) << c.limit;
      EXPECT_EQ(e.report(), "ValueError: gzip data decompresses to more than " + std::to_string(c.limit) + " bytes");
    }
  }
}

TEST(Gzip, BadDataGivesHostErrors) {
  std::string z = ox::gzip_compress("some project text");
  // A gzip trailer is 8 bytes, so cutting 6 leaves the compressed data whole and ends inside the
  // trailer.
  EXPECT_EQ(kind_of(z.substr(0, z.size() - 6)), ox::ErrorKind::EOFError);
  try {
    ox::gzip_decompress("<?xml");
    ADD_FAILURE();
  } catch (const ox::Error& e) {
    EXPECT_EQ(e.report(), "gzip.BadGzipFile: Not a gzipped file (b'<?')");
  }
}

}  // namespace
