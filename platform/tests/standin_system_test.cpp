// Code pages on the simulated desktop.
#include <gtest/gtest.h>

#include "platform/standin/desktop.hpp"
#include "platform/system.hpp"

namespace pf = ox::platform;

namespace {

TEST(System, CodePagesDecodeAsWindowsDoes) {
  pf::standin::load_desktop(R"({"oem_code_page": 850})");
  EXPECT_EQ(pf::GetOEMCP(), 850u);
  // Byte E1 is the sharp s in code page 850, which UTF-8 writes as C3 9F.
  EXPECT_EQ(pf::MultiByteToWideChar(850, "Gau\xe1scher"), "Gau\xc3\x9fscher");
  EXPECT_EQ(pf::MultiByteToWideChar(866, "\x90\xa0"), "\xd0\xa0\xd0\xb0");
  // FF never occurs in valid UTF-8, so it becomes U+FFFD. The literal is split because the b would
  // otherwise be read as part of the hex escape.
  EXPECT_EQ(pf::MultiByteToWideChar(pf::cp_utf8, "a\xff" "b"), "a\xef\xbf\xbd" "b");
  EXPECT_EQ(pf::MultiByteToWideChar(850, ""), "");
  // longer than the conversion's buffer
  std::string long_text(1000, '\xe1');
  std::string want;
  // Each input byte becomes two, 2000 in all.
  for (int i = 0; i < 1000; ++i) want += "\xc3\x9f";
  EXPECT_EQ(pf::MultiByteToWideChar(850, long_text), want);
}

}  // namespace
