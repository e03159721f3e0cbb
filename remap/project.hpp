#pragma once
// Reading a saved project and finding, reading and rewriting its elements as
// text: no XML tree is built, and everything not edited passes through byte
// for byte. Positions are byte offsets into the UTF-8 project text.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "remap/number.hpp"

namespace remap {

// [start, end): from the "<" of an object's opening tag to just after the
// first closing tag of the same name.
struct Span {
  std::size_t start = 0;
  std::size_t end = 0;
  bool operator==(const Span&) const = default;
};

struct ItemSpan {
  std::string tag;
  Span span;
};

// Sequence ObjectUID -> track item ids of that sequence, in document order,
// duplicates included; sequences in order of first appearance.
using SequenceMap = std::vector<std::pair<std::string, std::vector<std::string>>>;

inline std::string_view text_of(std::string_view s, Span sp) { return s.substr(sp.start, sp.end - sp.start); }

// The largest project text read; a larger one is refused before it is held.
inline constexpr std::size_t kMaxProjectText = std::size_t{1} << 30;

// The decompressed bytes of a gzip file, at most kMaxProjectText of them.
std::string read_bytes(const std::string& path);
// The project text: the decompressed file, which must be UTF-8.
std::string read_text(const std::string& path);

// The element span of object `oid` named `tag`.
Span block(std::string_view s, std::string_view tag, std::string_view oid);
SequenceMap sequences(std::string_view s);
// The span of object `iid`, video then audio track items first.
ItemSpan item(std::string_view s, std::string_view iid);

// (Start, End) of a track item's text; Start is 0 when absent.
std::pair<std::int64_t, std::int64_t> start_end(std::string_view x);
// x with its Start element dropped and Start (when non-zero) and End written
// together in place of its End element.
std::string set_start_end(std::string_view x, const Number& st, const Number& en);

// The one video clip item whose Start and End equal start and end, among the
// items of sequence `seq` when that is non-empty; nullopt for none or several.
std::optional<std::string> find_item(std::string_view s, const Number& start, const Number& end,
                                     const std::optional<std::string>& seq);
// The same with the project's sequence map already at hand.
std::optional<std::string> find_item(std::string_view s, const Number& start, const Number& end,
                                     const std::optional<std::string>& seq, const SequenceMap& map);
// The span of the VideoClip that track item `iid` shows.
Span clip_of(std::string_view s, std::string_view iid);

// The AttributeError of a pattern that was required to match and did not.
[[noreturn]] void no_match();

}  // namespace remap
