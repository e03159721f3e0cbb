#pragma once
// The text patterns of project files as plain scans. A Pattern holds a small
// deterministic subset of the regular expressions the project format is
// described with: literal text, the runs \d+, -?\d+, [^"]+, [^<]+ and [^<]*,
// each run followed by a literal it cannot hold, and one captured group
// around a run. Such a pattern matches without backtracking, so a search
// costs one walk over the text. Positions are byte offsets into UTF-8 text.
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace remap {

inline constexpr std::size_t npos = std::string_view::npos;

struct Match {
  std::size_t start = 0;   // first byte of the match
  std::size_t end = 0;     // just after it
  std::string_view group;  // the captured run (empty when none is captured)
};

// A fixed text to look for, prepared once: in markup nearly every "<" or
// blank starts a false lead, which a plain find pays a comparison for.
class Needle {
 public:
  explicit Needle(std::string text);
  Needle(const Needle& other) : Needle(other.text_) {}
  Needle& operator=(const Needle&) = delete;
  // The first occurrence at or after `from`, npos when none.
  std::size_t find(std::string_view s, std::size_t from = 0) const;
  const std::string& text() const { return text_; }
  std::size_t size() const { return text_.size(); }

 private:
  std::string text_;
#ifndef __GLIBC__  // glibc's memmem needs no preparation
  std::boyer_moore_horspool_searcher<std::string::const_iterator> searcher_;
#endif
};

class Pattern {
 public:
  // Throws std::logic_error for text outside the subset.
  explicit Pattern(std::string_view regex);

  // The leftmost match starting at or after `from`.
  std::optional<Match> find(std::string_view s, std::size_t from = 0) const;
  // Every match, without overlaps, in document order.
  template <class Visit>
  void each(std::string_view s, Visit visit) const {
    for (auto m = find(s); m; m = find(s, m->end)) visit(*m);
  }

 private:
  enum class Kind { Literal, Digits, SignedDigits, NoQuote, NoAngle, NoAngleOrNone };
  struct Piece {
    Kind kind;
    std::string text;  // a Literal's text
    bool captured = false;
  };
  std::optional<Match> match_at(std::string_view s, std::size_t at) const;
  std::vector<Piece> pieces_;
  std::optional<Needle> head_;
};

// The first opening tag "<tag ObjectID="oid"" followed by a blank or ">",
// at or after `from`; npos when there is none.
std::size_t find_open_tag(std::string_view s, std::string_view tag, std::string_view oid, std::size_t from = 0);

// End of the element opened at `start`: just after the first "</tag>" at or
// after it; npos when there is none.
std::size_t element_end(std::string_view s, std::string_view tag, std::size_t start);

// \s and \w of the host's patterns on str, walked backwards from `pos`:
// the first byte of the run of white space (or word characters) ending there.
std::size_t space_run_start(std::string_view s, std::size_t pos);
std::size_t word_run_start(std::string_view s, std::size_t pos);

// The next occurrence of a fixed text at or after a position, for scans whose
// positions only grow: each search resumes where the last one stopped.
class NextFinder {
 public:
  NextFinder(std::string_view s, std::string needle) : s_(s), needle_(std::move(needle)) {}
  std::size_t at_or_after(std::size_t pos);
  std::size_t size() const { return needle_.size(); }

 private:
  std::string_view s_;
  Needle needle_;
  std::size_t found_ = 0;
  bool valid_ = false;
};

}  // namespace remap
