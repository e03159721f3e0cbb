/*
 * Reduces a tool's output to one short line by stripping, splitting and cutting.
 */
#include "rateheal/text.hpp"

#include "common/pytext.hpp"

namespace rateheal {

std::optional<std::string> last_line(std::string_view s, std::size_t limit) {
  std::string_view t = ox::strip_ws(s);
  if (t.empty()) return std::nullopt;
  // The stripped text is not empty here, so the split has a last element for back() to return.
  return std::string(ox::first_chars(ox::split_lines(t).back(), limit));
}

}  // namespace rateheal
