/*
 * Checks, decodes, quotes, splits and trims UTF-8 text by the rules of the host's strings.
 * decode_one is the single decoder: require_utf8 turns its failure into an exception, the lossy
 * decoders substitute the bad range, and str_repr escapes the bad byte. The trimming and line
 * functions instead match byte patterns and expect valid UTF-8. Functions that return views point
 * into the caller's text, which must outlive them.
 */
#include "common/pytext.hpp"

#include "common/error.hpp"

namespace ox {

namespace {

// Decodes one UTF-8 sequence at s[i]; returns its length, or 0 with the length
// of the bad range in `bad` and the host's reason.
std::size_t decode_one(std::string_view s, std::size_t i, char32_t& cp, std::size_t& bad,
                       const char*& reason) {
  auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  unsigned char c = b(i);
  if (c < 0x80) {
    cp = c;
    return 1;
  }
  std::size_t len;
  // The range allowed for the second byte. It is narrowed after E0 and F0 to refuse overlong
  // forms, after ED to refuse surrogates (U+D800 to U+DFFF), and after F4 to stop at U+10FFFF.
  unsigned char lo = 0x80, hi = 0xBF;
  if (c >= 0xC2 && c <= 0xDF) {
    len = 2;
  } else if (c >= 0xE0 && c <= 0xEF) {
    len = 3;
    if (c == 0xE0) lo = 0xA0;
    if (c == 0xED) hi = 0x9F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    len = 4;
    if (c == 0xF0) lo = 0x90;
    if (c == 0xF4) hi = 0x8F;
  } else {
    bad = 1;
    reason = "invalid start byte";
    return 0;
  }
  // Keeps the payload bits of the lead byte: mask 0x1F for two bytes, 0x0F for three, 0x07 for
  // four. E2 82 AC gives 0x2, then 0x82, then 0x20AC.
  cp = c & (0xFF >> (len + 1));
  for (std::size_t k = 1; k < len; ++k) {
    if (i + k >= s.size()) {
      bad = k;
      reason = "unexpected end of data";
      return 0;
    }
    unsigned char d = b(i + k);
    unsigned char l = k == 1 ? lo : 0x80, h = k == 1 ? hi : 0xBF;
    if (d < l || d > h) {
      // The offending byte is not part of the bad range, so a caller decodes it afresh: in E2 82
      // 41 the range is two bytes and the 41 survives as "A".
      bad = k;
      reason = "invalid continuation byte";
      return 0;
    }
    cp = (cp << 6) | (d & 0x3F);
  }
  return len;
}

bool is_space(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r') || (c >= 0x1c && c <= 0x1f); }

// Length of the white-space character at s[i], 0 when there is none.
std::size_t space_at(std::string_view s, std::size_t i) {
  if (is_space(static_cast<unsigned char>(s[i]))) return 1;
  std::string_view rest = s.substr(i);
  if (rest.starts_with("\xc2\x85") || rest.starts_with("\xc2\xa0")) return 2;
  if (rest.size() < 3) return 0;
  unsigned char a = static_cast<unsigned char>(rest[0]), b = static_cast<unsigned char>(rest[1]),
                d = static_cast<unsigned char>(rest[2]);
  // In valid text d is at least 0x80, so the E2 80 row covers U+2000 to U+200A, then U+2028,
  // U+2029 and U+202F.
  bool space = (a == 0xe1 && b == 0x9a && d == 0x80) ||  // U+1680
               (a == 0xe2 && b == 0x80 && (d <= 0x8a || d == 0xa8 || d == 0xa9 || d == 0xaf)) ||
               (a == 0xe2 && b == 0x81 && d == 0x9f) ||  // U+205F
               (a == 0xe3 && b == 0x80 && d == 0x80);    // U+3000
  return space ? 3 : 0;
}

// Length of the line break at s[i], 0 when there is none.
std::size_t break_at(std::string_view s, std::size_t i) {
  unsigned char c = static_cast<unsigned char>(s[i]);
  if (c == '\r') return i + 1 < s.size() && s[i + 1] == '\n' ? 2 : 1;
  // 0x1F is white space to is_space but does not break a line.
  if (c == '\n' || c == '\v' || c == '\f' || c == 0x1c || c == 0x1d || c == 0x1e) return 1;
  std::string_view rest = s.substr(i);
  if (rest.starts_with("\xc2\x85")) return 2;                                           // U+0085
  if (rest.starts_with("\xe2\x80\xa8") || rest.starts_with("\xe2\x80\xa9")) return 3;  // U+2028, U+2029
  return 0;
}

bool continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

}  // namespace

void require_utf8(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    if (static_cast<unsigned char>(s[i]) < 0x80) {  // the common case, skipped quickly
      ++i;
      continue;
    }
    char32_t cp;
    std::size_t bad = 0;
    const char* reason = nullptr;
    std::size_t n = decode_one(s, i, cp, bad, reason);
    // The error carries the text up to the end of the bad range, and i as the place where that
    // range starts.
    if (!n) throw Error::utf8_decode(std::string(s.substr(0, i + bad)), i, reason);
    i += n;
  }
}

namespace {

// Valid UTF-8 kept; each maximal bad subpart replaced by `with`.
std::string decode_lossy(std::string_view s, std::string_view with) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    char32_t cp;
    std::size_t bad = 0;
    const char* reason = nullptr;
    std::size_t n = decode_one(s, i, cp, bad, reason);
    out.append(n ? s.substr(i, n) : with);
    // bad is at least 1 whenever decode_one fails, so the loop always moves on.
    i += n ? n : bad;
  }
  return out;
}

}  // namespace

std::string utf8_ignore(std::string_view s) { return decode_lossy(s, ""); }

std::string utf8_replace(std::string_view s) { return decode_lossy(s, "\xef\xbf\xbd"); }

std::string str_repr(std::string_view s) {
  bool has_single = s.find('\'') != std::string_view::npos;
  bool has_double = s.find('"') != std::string_view::npos;
  // Double quotes are used only when the text has a single quote and no double one; with both
  // present, single quotes enclose it and those inside are escaped.
  char quote = has_single && !has_double ? '"' : '\'';
  const char* hex = "0123456789abcdef";
  std::string out(1, quote);
  for (std::size_t i = 0; i < s.size();) {
    char32_t cp;
    std::size_t bad = 0;
    const char* reason = nullptr;
    std::size_t n = decode_one(s, i, cp, bad, reason);
    if (!n) {  // not reached for host text; shown as the surrogate escape would be
      cp = 0xDC00 + static_cast<unsigned char>(s[i]);
      n = 1;
    }
    if (cp == static_cast<char32_t>(quote) || cp == '\\') {
      out += '\\';
      out += static_cast<char>(cp);
    } else if (cp == '\t') {
      out += "\\t";
    } else if (cp == '\n') {
      out += "\\n";
    } else if (cp == '\r') {
      out += "\\r";
    } else if (cp < 0x20 || cp == 0x7F || (cp >= 0x80 && cp <= 0xA0) || cp == 0xAD) {
      out += "\\x";
      out += hex[cp >> 4];
      out += hex[cp & 15];
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      out += "\\u";
      for (int sh = 12; sh >= 0; sh -= 4) out += hex[(cp >> sh) & 15];
    } else {
      out.append(s.substr(i, n));
    }
    i += n;
  }
  out += quote;
  return out;
}

// The end of the text closes a piece just as a separator does, so n separators give n + 1 pieces:
// "a,,b" gives "a", "" and "b", and empty text gives one empty piece.
std::vector<std::string> split_on(std::string_view s, char sep) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= s.size(); ++i) {
    if (i == s.size() || s[i] == sep) {
      parts.emplace_back(s.substr(start, i - start));
      start = i + 1;
    }
  }
  return parts;
}

std::vector<std::string> split_ws(std::string_view s) {
  std::vector<std::string> parts;
  std::size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && is_space(s[i])) ++i;
    std::size_t j = i;
    while (j < s.size() && !is_space(s[j])) ++j;
    // False only after trailing white space, or when the text is nothing else, so no empty piece
    // is added.
    if (j > i) parts.emplace_back(s.substr(i, j - i));
    i = j;
  }
  return parts;
}

// Trims the front by whole characters, then the back. Text of white space alone is used up by the
// first loop and gives an empty view.
std::string_view strip_ws(std::string_view s) {
  std::size_t a = 0;
  while (a < s.size()) {
    std::size_t n = space_at(s, a);
    if (!n) break;
    a += n;
  }
  std::size_t b = s.size();
  while (b > a) {
    std::size_t start = b - 1;  // the last character starts at the last non-continuation byte
    while (start > a && continuation(s[start])) --start;
    // The white space must fill the bytes from start to b exactly; a shorter match would cut a
    // character apart.
    if (space_at(s, start) != b - start) break;
    b = start;
  }
  return s.substr(a, b - a);
}

// Breaks are left out of the lines. "a\n\nb" gives "a", "" and "b", while a break at the very end
// adds no empty line, so "a\n" gives only "a".
std::vector<std::string_view> split_lines(std::string_view s) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i < s.size();) {
    std::size_t n = break_at(s, i);
    if (!n) {
      // Stepping by bytes is enough: in valid UTF-8 no break pattern can match from the middle of
      // a character.
      ++i;
      continue;
    }
    lines.push_back(s.substr(start, i - start));
    i += n;
    start = i;
  }
  if (start < s.size()) lines.push_back(s.substr(start));
  return lines;
}

// Cuts at the lead byte of character number count, so a character is never split: for "héllo" and
// 2 the result is the three bytes of "hé". Text with no more than count characters comes back
// whole.
std::string_view first_chars(std::string_view utf8, std::size_t count) {
  std::size_t chars = 0;
  for (std::size_t i = 0; i < utf8.size(); ++i)
    if (!continuation(utf8[i]) && chars++ == count) return utf8.substr(0, i);
  return utf8;
}

// Walks back and counts lead bytes, so it stops at the start of a character; a count of 0 gives an
// empty view.
std::string_view last_chars(std::string_view utf8, std::size_t count) {
  std::size_t start = utf8.size(), seen = 0;
  while (start > 0 && seen < count)
    if (!continuation(utf8[--start])) ++seen;
  return utf8.substr(start);
}

std::string ascii_lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

}  // namespace ox
