/*
 * Finds literals, simple patterns and element bounds in project text by scanning bytes, without a
 * regex engine. Needle searches for fixed text, and Pattern builds on it by jumping to occurrences
 * of its leading literal and testing the remaining pieces there. The tag helpers use a Needle in
 * the same way, while the run helpers step backwards from a position. Positions are byte offsets
 * into the whole view, even when a search starts later, and npos means not found.
 */
#include "remap/scan.hpp"

#include <cstring>
#include <stdexcept>

namespace remap {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Length of the multi-byte white space character (U+0085, U+00A0, U+1680,
// U+2000..U+200A, U+2028, U+2029, U+202F, U+205F, U+3000) ending at pos, or 0.
std::size_t wide_space_before(std::string_view s, std::size_t pos) {
  auto byte = [&](std::size_t back) { return static_cast<unsigned char>(s[pos - back]); };
  if (pos >= 2 && byte(2) == 0xC2 && (byte(1) == 0x85 || byte(1) == 0xA0)) return 2;
  if (pos < 3) return 0;
  unsigned a = byte(3), b = byte(2), c = byte(1);
  if (a == 0xE1 && b == 0x9A && c == 0x80) return 3;
  // c needs no lower bound: in valid UTF-8 it is a continuation byte, so 0x80 to 0x8A give U+2000
  // to U+200A.
  if (a == 0xE2 && b == 0x80 && (c <= 0x8A || c == 0xA8 || c == 0xA9 || c == 0xAF)) return 3;
  if (a == 0xE2 && b == 0x81 && c == 0x9F) return 3;
  if (a == 0xE3 && b == 0x80 && c == 0x80) return 3;
  return 0;
}

}  // namespace

#ifdef __GLIBC__
Needle::Needle(std::string text) : text_(std::move(text)) {}
#else
// The searcher keeps iterators into text_, so text_ must be initialised first and must not change
// or move while the searcher is in use.
Needle::Needle(std::string text) : text_(std::move(text)), searcher_(text_.cbegin(), text_.cend()) {}
#endif

std::size_t Needle::find(std::string_view s, std::size_t from) const {
  if (from > s.size()) return npos;
#ifdef __GLIBC__
  // glibc's memmem is about twice as fast as the searcher on markup.
  const void* at = memmem(s.data() + from, s.size() - from, text_.data(), text_.size());
  return at ? static_cast<std::size_t>(static_cast<const char*>(at) - s.data()) : npos;
#else
  if (text_.size() < 4) return s.find(text_, from);
  auto [at, end] = searcher_(s.begin() + static_cast<std::ptrdiff_t>(from), s.end());
  return at == s.end() ? npos : static_cast<std::size_t>(at - s.begin());
#endif
}

// Splits the regex into literals and runs: id="(\d+)" becomes a literal, a captured run and a
// literal. Apart from the runs listed here and a group around one, characters stand for
// themselves, even a dot.
Pattern::Pattern(std::string_view regex) {
  static constexpr struct {
    std::string_view text;
    Kind kind;
  } runs[] = {{"-?\\d+", Kind::SignedDigits}, {"\\d+", Kind::Digits}, {"[^\"]+", Kind::NoQuote},
              {"[^<]+", Kind::NoAngle},       {"[^<]*", Kind::NoAngleOrNone}};
  std::size_t i = 0;
  while (i < regex.size()) {
    bool group = regex[i] == '(';
    std::size_t at = i + (group ? 1 : 0);
    bool found = false;
    for (const auto& run : runs) {
      if (regex.substr(at, run.text.size()) != run.text) continue;
      at += run.text.size();
      if (group && (at >= regex.size() || regex[at++] != ')')) throw std::logic_error("unclosed group");
      pieces_.push_back({run.kind, {}, group});
      i = at;
      found = true;
      break;
    }
    if (found) continue;
    if (group) throw std::logic_error("a group must hold a run");
    if (pieces_.empty() || pieces_.back().kind != Kind::Literal) pieces_.push_back({Kind::Literal, {}, false});
    pieces_.back().text += regex[i++];
  }
  if (pieces_.empty() || pieces_.front().kind != Kind::Literal) throw std::logic_error("a pattern starts with text");
  head_.emplace(pieces_.front().text);
  for (std::size_t k = 1; k < pieces_.size(); ++k) {
    if (pieces_[k].kind == Kind::Literal) continue;
    // A run must end where the next literal begins, so that no backtracking is needed.
    if (k + 1 < pieces_.size()) {
      // For example \d+5 is refused, because the run would swallow the 5 and leave nothing for the
      // literal, while \d+ before a quote passes.
      char next = pieces_[k + 1].text[0];
      bool stops = pieces_[k].kind == Kind::NoQuote ? next == '"'
                   : pieces_[k].kind == Kind::Digits || pieces_[k].kind == Kind::SignedDigits ? !is_digit(next)
                                                                                              : next == '<';
      if (!stops) throw std::logic_error("a run must be followed by a literal it cannot hold");
    }
  }
}

// Takes the pieces once, left to right, with a run going as far as it can; with several groups the
// last one is kept.
std::optional<Match> Pattern::match_at(std::string_view s, std::size_t at) const {
  Match m{at, at, {}};
  std::size_t i = at;
  for (const Piece& p : pieces_) {
    std::size_t first = i;
    switch (p.kind) {
      case Kind::Literal:
        if (s.substr(i, p.text.size()) != p.text) return std::nullopt;
        i += p.text.size();
        continue;
      case Kind::SignedDigits:
        // first was set before the sign, so a captured run includes it; a sign without digits
        // fails below.
        if (i < s.size() && s[i] == '-') ++i;
        [[fallthrough]];
      case Kind::Digits: {
        std::size_t digits = i;
        while (i < s.size() && is_digit(s[i])) ++i;
        if (i == digits) return std::nullopt;
        break;
      }
      case Kind::NoQuote:
        while (i < s.size() && s[i] != '"') ++i;
        if (i == first) return std::nullopt;
        break;
      case Kind::NoAngle:
      case Kind::NoAngleOrNone:
        while (i < s.size() && s[i] != '<') ++i;
        if (i == first && p.kind == Kind::NoAngle) return std::nullopt;
        break;
    }
    if (p.captured) m.group = s.substr(first, i - first);
  }
  m.end = i;
  return m;
}

std::optional<Match> Pattern::find(std::string_view s, std::size_t from) const {
  for (std::size_t at = head_->find(s, from); at != npos; at = head_->find(s, at + 1))
    if (auto m = match_at(s, at)) return m;
  return std::nullopt;
}

// ObjectID must be the first attribute, one space after the name. The closing quote keeps id 12
// from matching 123, and a tag that ends in "/>" right after the id is passed over.
std::size_t find_open_tag(std::string_view s, std::string_view tag, std::string_view oid, std::size_t from) {
  std::string text;
  text.append("<").append(tag).append(" ObjectID=\"").append(oid).append("\"");
  const Needle head(std::move(text));
  for (std::size_t at = head.find(s, from); at != npos; at = head.find(s, at + 1)) {
    std::size_t next = at + head.size();
    if (next < s.size() && (s[next] == ' ' || s[next] == '>')) return at;
  }
  return npos;
}

// Takes the first closing tag from start on without counting nesting, so an inner element of the
// same name ends the span.
std::size_t element_end(std::string_view s, std::string_view tag, std::size_t start) {
  const Needle closing("</" + std::string(tag) + ">");
  std::size_t at = closing.find(s, start);
  return at == npos ? npos : at + closing.size();
}

std::size_t space_run_start(std::string_view s, std::size_t pos) {
  while (pos > 0) {
    unsigned char c = static_cast<unsigned char>(s[pos - 1]);
    if (c == ' ' || (c >= '\t' && c <= '\r') || (c >= 0x1C && c <= 0x1F)) {
      --pos;
    } else if (std::size_t n = c >= 0x80 ? wide_space_before(s, pos) : 0) {
      // Drops the whole character, so pos stays on a character boundary.
      pos -= n;
    } else {
      break;
    }
  }
  return pos;
}

// Returns pos itself when no word character precedes it. In "<Clip ObjectID", position 5 gives 1,
// just after the "<".
std::size_t word_run_start(std::string_view s, std::size_t pos) {
  // Letters beyond ASCII count as word characters; element names are ASCII.
  while (pos > 0) {
    unsigned char c = static_cast<unsigned char>(s[pos - 1]);
    bool word = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c >= 0x80;
    if (!word) break;
    --pos;
  }
  return pos;
}

// Reuses the last hit while it is at or after pos, and a miss for good. This needs positions that
// do not go back: after a hit at 50 asked from 40, asking from 10 returns 50 even if another lies
// at 20.
std::size_t NextFinder::at_or_after(std::size_t pos) {
  if (!valid_ || (found_ != npos && found_ < pos)) {
    found_ = needle_.find(s_, pos);
    valid_ = true;
  }
  return found_;
}

}  // namespace remap
