/*
 * Checks process_gone against marks built from real and made-up pids, and split_marked against a
 * table of file names. A mark reads "<pid>@<host>"; the first test takes the running process's own
 * mark and swaps in other pids or hosts.
 */
#include "common/owner.hpp"

#include <gtest/gtest.h>

#include "common/process.hpp"

namespace ox {
namespace {

// Without an '@', find gives npos and npos + 1 wraps to 0, so the whole mark would come back; the
// test asserts the '@' before relying on this.
std::string host_of(const std::string& mark) { return mark.substr(mark.find('@') + 1); }

TEST(ProcessGone, OnlyForAnEndedProcessOfThisMachine) {
  std::string own = process_mark();
  ASSERT_NE(own.find('@'), std::string::npos);
  EXPECT_FALSE(process_gone(own));
  for (const char* mark : {"", "@", "12x@h", "-5@h", "0@h", "12"}) EXPECT_FALSE(process_gone(mark)) << mark;
#ifndef _WIN32
  Child child({"true"}, Output::Discard, Output::Discard);
  std::string ended = std::to_string(child.pid()) + "@" + host_of(own);
  // Has to come before the checks: until it is waited for, an ended child keeps its pid as a
  // zombie.
  ASSERT_EQ(child.wait(), 0);
  EXPECT_TRUE(process_gone(ended));
  // The same dead pid under another host stays false, since a pid tells nothing about another
  // machine.
  EXPECT_FALSE(process_gone(std::to_string(child.pid()) + "@another-" + host_of(own)));
  EXPECT_FALSE(process_gone("1@" + host_of(own)));  // alive, whoever it is
#endif
}

// The mark may hold the separator itself: "12@my-pc-a1B2c3" splits at its last '-' into "12@my-pc"
// and "a1B2c3".
TEST(SplitMarked, FindsHeadMarkAndUniquePart) {
  struct Case {
    const char* name;
    char separator;
    const char* head = nullptr;  // none: no mark
    const char* mark = nullptr;
    const char* unique = nullptr;
  };
  for (const Case& c : std::initializer_list<Case>{
           {"clip.mov.part-12@my-pc-a1B2c3", '-', "clip.mov.part-", "12@my-pc", "a1B2c3"},
           {"reg.json.oxtavel-tmp-7@h-Zz09az", '-', "reg.json.oxtavel-tmp-", "7@h", "Zz09az"},
           {"oxdn_12@my_host_a1B2c3", '_', "oxdn_", "12@my_host", "a1B2c3"},
           {"a@b.part-3@h-abcdef", '-', "a@b.part-", "3@h", "abcdef"},
           {"clip.mov.part-12@h-", '-', nullptr},
           {"clip.mov.part-12@h-ab.c", '-', nullptr},
           {"clip.mov.part-x@h-abcdef", '-', nullptr},
           {"clip.mov.part-12@-abcdef", '-', nullptr},
           {"clip.mov.part-abcdef", '-', nullptr},
           {"oxdn_", '_', nullptr},
       }) {
    std::optional<MarkedName> parts = split_marked(c.name, c.separator);
    ASSERT_EQ(parts.has_value(), c.head != nullptr) << c.name;
    // Rows without a mark hold null pointers, which the comparisons below must not reach.
    if (!parts) continue;
    EXPECT_EQ(parts->head, c.head) << c.name;
    EXPECT_EQ(parts->mark, c.mark) << c.name;
    EXPECT_EQ(parts->unique, c.unique) << c.name;
  }
}

}  // namespace
}  // namespace ox
