/*
 * Converts text to numbers by the host's rules rather than those of the C++ library, and holds two
 * small string helpers. Both number conversions strip outer blanks, remove permitted underscores
 * through drop_underscores and check the characters before std::from_chars runs. Their error
 * messages quote the original text, not the stripped one.
 */
#include "denoise/hosttext.hpp"

#include <charconv>
#include <cmath>
#include <limits>

#include "common/error.hpp"
#include "common/pytext.hpp"

namespace denoise {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Removes the underscores of a digit run where the host allows them (single
// ones between two digits); false when one stands anywhere else.
bool drop_underscores(std::string_view s, std::string& out) {
  out.clear();
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '_') {
      out += s[i];
      continue;
    }
    // "1_000" becomes "1000", while "_1", "1_", "1__0" and "1_.5" are refused. Other characters
    // are copied unchecked, so callers must still validate the result.
    if (i == 0 || i + 1 == s.size() || !is_digit(s[i - 1]) || !is_digit(s[i + 1])) return false;
  }
  return true;
}

// Accepts one optional sign before the word, as in "-Infinity". When it returns false, value is
// untouched.
bool special_float(std::string_view s, double& value) {
  double sign = 1.0;
  if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
    if (s[0] == '-') sign = -1.0;
    s.remove_prefix(1);
  }
  std::string word = lower(s);
  if (word == "inf" || word == "infinity") {
    value = sign * std::numeric_limits<double>::infinity();
    return true;
  }
  if (word == "nan") {
    value = std::copysign(std::numeric_limits<double>::quiet_NaN(), sign);
    return true;
  }
  return false;
}

// A decimal number: digits with an optional point and exponent, at least one
// digit before the exponent.
bool plain_decimal(std::string_view s) {
  std::size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  // Digits on both sides of the point share this count, so "5." and ".5" pass while "." fails.
  std::size_t digits = 0;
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
    // An exponent mark needs digits after it: "1e" and "1e+" fail.
    if (exp_digits == 0) return false;
  }
  return i == s.size();
}

}  // namespace

double host_float(std::string_view text) {
  std::string_view s = ox::strip_ws(text);
  double value = 0.0;
  if (special_float(s, value)) return value;
  std::string digits;
  if (drop_underscores(s, digits) && plain_decimal(digits)) {
    std::string_view d = digits;
    // from_chars does not accept a leading "+". Reading d[0] is valid because plain_decimal has
    // required at least one digit.
    if (d[0] == '+') d.remove_prefix(1);
    auto [end, ec] = std::from_chars(d.data(), d.data() + d.size(), value);
    if (end == d.data() + d.size() && (ec == std::errc() || ec == std::errc::result_out_of_range)) {
      // Out of range: the host gives inf for overflow and 0 for underflow.
      if (ec == std::errc::result_out_of_range) {
        bool negative = d[0] == '-';
        std::size_t e = d.find_first_of("eE");
        bool big = e != std::string_view::npos && d.find('-', e) == std::string_view::npos;
        value = big ? std::numeric_limits<double>::infinity() : 0.0;
        // The sign is kept even for zero: "-1e-400" gives -0.0.
        if (negative) value = -value;
      }
      return value;
    }
  }
  throw ox::Error::value("could not convert string to float: " + ox::str_repr(text));
}

std::int64_t host_int(std::string_view text) {
  std::string_view s = ox::strip_ws(text);
  std::string digits;
  bool negative = false;
  std::string_view body = s;
  if (!body.empty() && (body[0] == '+' || body[0] == '-')) {
    negative = body[0] == '-';
    body.remove_prefix(1);
  }
  bool ok = !body.empty() && drop_underscores(body, digits);
  // drop_underscores lets letters and further signs through; this is where "12a" and "+-5" are
  // refused.
  for (char c : digits) ok = ok && is_digit(c);
  if (!ok) throw ox::Error::value("invalid literal for int() with base 10: " + ox::str_repr(text));
  std::uint64_t magnitude = 0;
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), magnitude);
  (void)end;
  // The negative range reaches one further: -9223372036854775808 is accepted, but the same digits
  // without the minus overflow.
  constexpr std::uint64_t limit = std::uint64_t{1} << 63;
  if (ec != std::errc() || magnitude > (negative ? limit : limit - 1))
    throw ox::Error(ox::ErrorKind::OverflowError, "int too large to convert");
  // Negating in unsigned arithmetic avoids signed overflow for a magnitude of 2^63, which has no
  // positive int64 counterpart.
  return negative ? static_cast<std::int64_t>(0 - magnitude) : static_cast<std::int64_t>(magnitude);
}

std::string lower(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

std::string tail_chars(std::string_view utf8, std::size_t count) {
  std::size_t start = utf8.size();
  std::size_t seen = 0;
  // Walks back from the end, counting a character only at its first byte, so the cut never splits
  // one. For "aé" and a count of 1 it steps over two bytes and returns "é". Shorter text comes
  // back whole, and a count of 0 gives an empty string.
  while (start > 0 && seen < count) {
    --start;
    // Continuation bytes belong to the character that starts before them.
    if ((static_cast<unsigned char>(utf8[start]) & 0xC0) != 0x80) ++seen;
  }
  return std::string(utf8.substr(start));
}

}  // namespace denoise
