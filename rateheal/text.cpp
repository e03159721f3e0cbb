#include "rateheal/text.hpp"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "common/error.hpp"
#include "common/pytext.hpp"

#ifdef _WIN32
#include <windows.h>

#include "common/wintext.hpp"
#endif

namespace rateheal {

namespace {

// Length of the line break at s[i], 0 when there is none.
std::size_t break_at(std::string_view s, std::size_t i) {
  unsigned char c = static_cast<unsigned char>(s[i]);
  if (c == '\r') return i + 1 < s.size() && s[i + 1] == '\n' ? 2 : 1;
  if (c == '\n' || c == '\v' || c == '\f' || c == 0x1c || c == 0x1d || c == 0x1e) return 1;
  std::string_view rest = s.substr(i);
  if (rest.starts_with("\xc2\x85")) return 2;                                   // U+0085
  if (rest.starts_with("\xe2\x80\xa8") || rest.starts_with("\xe2\x80\xa9")) return 3;  // U+2028, U+2029
  return 0;
}

// Length of the white-space character at s[i], 0 when there is none.
std::size_t space_at(std::string_view s, std::size_t i) {
  unsigned char c = static_cast<unsigned char>(s[i]);
  if (c == ' ' || (c >= '\t' && c <= '\r') || (c >= 0x1c && c <= 0x1f)) return 1;
  std::string_view rest = s.substr(i);
  if (rest.starts_with("\xc2\x85") || rest.starts_with("\xc2\xa0")) return 2;
  if (rest.size() < 3) return 0;
  unsigned char a = static_cast<unsigned char>(rest[0]), b = static_cast<unsigned char>(rest[1]),
                d = static_cast<unsigned char>(rest[2]);
  bool space = (a == 0xe1 && b == 0x9a && d == 0x80) ||                  // U+1680
               (a == 0xe2 && b == 0x80 && (d <= 0x8a || d == 0xa8 || d == 0xa9 || d == 0xaf)) ||
               (a == 0xe2 && b == 0x81 && d == 0x9f) ||                  // U+205F
               (a == 0xe3 && b == 0x80 && d == 0x80);                    // U+3000
  return space ? 3 : 0;
}

// Bytes of the first `limit` characters of UTF-8 text.
std::size_t prefix_bytes(std::string_view s, std::size_t limit) {
  std::size_t chars = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80 && chars++ == limit) return i;
  }
  return s.size();
}

// Length of the valid UTF-8 sequence at s[i], or 0 with the length of the
// maximal bad subpart in `bad`.
std::size_t utf8_sequence(std::string_view s, std::size_t i, std::size_t& bad) {
  unsigned char c = static_cast<unsigned char>(s[i]);
  if (c < 0x80) return 1;
  std::size_t len;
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
    return 0;
  }
  for (std::size_t k = 1; k < len; ++k) {
    unsigned char d = i + k < s.size() ? static_cast<unsigned char>(s[i + k]) : 0;
    if (i + k >= s.size() || d < (k == 1 ? lo : 0x80) || d > (k == 1 ? hi : 0xBF)) {
      bad = k;
      return 0;
    }
  }
  return len;
}

std::string universal_newlines(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '\r') {
      out += s[i];
      continue;
    }
    out += '\n';
    if (i + 1 < s.size() && s[i + 1] == '\n') ++i;
  }
  return out;
}

#ifdef _WIN32
std::string ansi_to_utf8(std::string_view bytes) {
  if (bytes.empty()) return {};
  int size = static_cast<int>(bytes.size());
  int n = MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, bytes.data(), size, nullptr, 0);
  if (n == 0)
    throw ox::Error::value("'cp" + std::to_string(GetACP()) +
                           "' codec can't decode the output: no mapping for a byte in the code page");
  std::wstring wide(n, L'\0');
  MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, bytes.data(), size, wide.data(), n);
  return ox::wide_to_utf8(wide);
}
#endif

bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool equals_ignore_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i] >= 'A' && a[i] <= 'Z' ? static_cast<char>(a[i] - 'A' + 'a') : a[i];
    if (x != b[i]) return false;
  }
  return true;
}

// The text without its digit-separating underscores; nullopt when an
// underscore stands anywhere but between two digits.
std::optional<std::string> without_underscores(std::string_view s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '_') {
      out += s[i];
      continue;
    }
    if (i == 0 || i + 1 == s.size() || !is_digit(s[i - 1]) || !is_digit(s[i + 1])) return std::nullopt;
  }
  return out;
}

// digits [. digits] [e [sign] digits], at least one mantissa digit.
bool is_decimal(std::string_view s) {
  std::size_t i = 0, digits = 0;
  while (i < s.size() && is_digit(s[i])) ++i, ++digits;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && is_digit(s[i])) ++i, ++digits;
  }
  if (digits == 0) return false;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    std::size_t exp_digits = 0;
    while (i < s.size() && is_digit(s[i])) ++i, ++exp_digits;
    if (exp_digits == 0) return false;
  }
  return i == s.size();
}

std::optional<double> unsigned_float(std::string_view s) {
  if (equals_ignore_case(s, "inf") || equals_ignore_case(s, "infinity")) return HUGE_VAL;
  if (equals_ignore_case(s, "nan")) return std::numeric_limits<double>::quiet_NaN();
  if (!is_decimal(s)) return std::nullopt;
  double value = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  if (ec == std::errc::result_out_of_range) {
    // Overflow gives inf and underflow 0, as the host rounds them.
    std::string text(s);
    return std::strtod(text.c_str(), nullptr);
  }
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return value;
}

}  // namespace

std::string_view strip(std::string_view s) {
  std::size_t a = 0;
  while (a < s.size()) {
    std::size_t n = space_at(s, a);
    if (!n) break;
    a += n;
  }
  std::size_t b = s.size();
  while (b > a) {
    // The last character starts at the last byte that is no continuation byte.
    std::size_t start = b - 1;
    while (start > a && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80) --start;
    if (space_at(s, start) != b - start) break;
    b = start;
  }
  return s.substr(a, b - a);
}

std::vector<std::string_view> split_lines(std::string_view s) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i < s.size();) {
    std::size_t n = break_at(s, i);
    if (!n) {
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

std::optional<std::string> last_line(std::string_view s, std::size_t limit) {
  std::string_view t = strip(s);
  if (t.empty()) return std::nullopt;
  std::string_view line = split_lines(t).back();
  return std::string(line.substr(0, prefix_bytes(line, limit)));
}

std::string utf8_replace(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    std::size_t bad = 0;
    std::size_t n = utf8_sequence(s, i, bad);
    if (n) {
      out.append(s.substr(i, n));
      i += n;
    } else {
      out += "\xef\xbf\xbd";
      i += bad;
    }
  }
  return out;
}

std::string child_text(std::string_view bytes) {
#ifdef _WIN32
  return universal_newlines(ansi_to_utf8(bytes));
#else
  ox::require_utf8(bytes);
  return universal_newlines(bytes);
#endif
}

double parse_float(std::string_view s) {
  std::string_view t = strip(s);
  bool negative = !t.empty() && t.front() == '-';
  if (!t.empty() && (t.front() == '-' || t.front() == '+')) t.remove_prefix(1);
  std::optional<double> value;
  if (auto plain = without_underscores(t)) value = unsigned_float(*plain);
  if (!value) throw ox::Error::value("could not convert string to float: " + ox::str_repr(s));
  return negative ? -*value : *value;
}

double divide(double a, double b) {
  if (b == 0.0) throw ox::Error(ox::ErrorKind::ZeroDivisionError, "float division by zero");
  return a / b;
}

}  // namespace rateheal
