#pragma once
// Moving track items of a project text by a change of clip duration.
#include <string>
#include <string_view>
#include <vector>

#include "remap/number.hpp"

namespace remap {

// Moves track item oid of s in place: its End by d, and its Start by d too
// unless only_end.
void shift(std::string& s, std::string_view oid, const Number& d, bool only_end);

// s with every item of `ids`, taken in order (an id listed twice is looked at
// twice), except `skip`, whose Start is at or after `from`, moved by d. An id
// whose element cannot be found or has no End is passed over.
//
// Each item's span is found once and every shift is applied while the text is
// copied once, so the cost is linear in the text and the items; when the
// spans overlap, which only a malformed file does, the items are moved one by
// one instead.
std::string ripple(std::string_view s, const std::vector<std::string>& ids, std::string_view skip,
                   const Number& from, const Number& d);

// The same, one item at a time, each looked up anew in the text as it stands.
std::string ripple_one_by_one(std::string s, const std::vector<std::string>& ids, std::string_view skip,
                              const Number& from, const Number& d);

}  // namespace remap
