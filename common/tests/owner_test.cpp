#include "common/owner.hpp"

#include <gtest/gtest.h>

#include "common/process.hpp"

namespace ox {
namespace {

std::string host_of(const std::string& mark) { return mark.substr(mark.find('@') + 1); }

TEST(ProcessGone, OnlyForAnEndedProcessOfThisMachine) {
  std::string own = process_mark();
  ASSERT_NE(own.find('@'), std::string::npos);
  EXPECT_FALSE(process_gone(own));
  for (const char* mark : {"", "@", "12x@h", "-5@h", "0@h", "12"}) EXPECT_FALSE(process_gone(mark)) << mark;
#ifndef _WIN32
  Child child({"true"}, Output::Discard, Output::Discard);
  std::string ended = std::to_string(child.pid()) + "@" + host_of(own);
  ASSERT_EQ(child.wait(), 0);
  EXPECT_TRUE(process_gone(ended));
  EXPECT_FALSE(process_gone(std::to_string(child.pid()) + "@another-" + host_of(own)));
  EXPECT_FALSE(process_gone("1@" + host_of(own)));  // alive, whoever it is
#endif
}

}  // namespace
}  // namespace ox
