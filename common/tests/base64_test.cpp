#include "common/base64.hpp"

#include <gtest/gtest.h>

#include "common/error.hpp"

namespace {

// Results of base64.b64decode on the host.
TEST(Base64, DecodesAsTheHostDoesWithoutValidation) {
  const std::pair<const char*, const char*> cases[] = {
      {"aGk=", "hi"},
      {"aGVsbG8h", "hello!"},
      {"", ""},
      {"a G\nk=", "hi"},           // characters outside the alphabet are skipped
      {"aG!k=", "hi"},
      {"aGk=x", "hi"},             // the padding that completes a group ends the data
      {"YQ==YQ==", "a"},
      {"aG==", "h"},
      {"aGk==", "hi"},
      {"aGVsbG8h=", "hello!"},     // padding after a whole group is skipped
      {"====", ""},
      {"aG=x=", "hl"},             // "=" that completes nothing is skipped
  };
  for (const auto& [text, bytes] : cases) EXPECT_EQ(ox::base64_decode(text), bytes) << text;
}

TEST(Base64, IncompleteGroupsFailWithTheHostsMessages) {
  const std::pair<const char*, const char*> cases[] = {
      {"aGk", "Incorrect padding"},
      {"a=Gk", "Incorrect padding"},
      {"=aGk", "Incorrect padding"},
      {"aG=", "Incorrect padding"},
      {"aGVsbG8hYQ", "Incorrect padding"},
      {"a", "Invalid base64-encoded string: number of data characters (1) cannot be 1 more than a multiple of 4"},
      {"a!", "Invalid base64-encoded string: number of data characters (1) cannot be 1 more than a multiple of 4"},
      {"aGVsbG8hY",
       "Invalid base64-encoded string: number of data characters (9) cannot be 1 more than a multiple of 4"},
      {"a\xc3\xa9", "string argument should contain only ASCII characters"},
  };
  for (const auto& [text, message] : cases) {
    try {
      ox::base64_decode(text);
      ADD_FAILURE() << text;
    } catch (const ox::Error& e) {
      EXPECT_EQ(e.kind(), ox::ErrorKind::ValueError) << text;
      EXPECT_EQ(e.message(), message) << text;
    }
  }
}

}  // namespace
