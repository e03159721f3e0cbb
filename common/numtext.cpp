/*
 * Converts between numbers and decimal text by the host's rules. Writing rests on to_chars: its
 * shortest digits are laid out anew for float_repr, and its full expansion lets round_half_even
 * decide ties on the true value of a double. Reading strips white space, removes permitted
 * underscores and checks the form before from_chars sees the digits. float_from_text and
 * int_from_text throw on bad text, while read_float and read_int return nothing.
 */
#include "common/numtext.hpp"

#include <array>
#include <limits>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <system_error>

#include "common/error.hpp"
#include "common/pytext.hpp"

namespace ox {

namespace {

// Shortest round-trip digits of a finite, non-zero |x| and the decimal
// exponent of the first digit: x = d.ddd × 10^exp.
void shortest_digits(double x, std::string& digits, int& exp) {
  std::array<char, 64> buf;
  auto r = std::to_chars(buf.data(), buf.data() + buf.size(), std::fabs(x), std::chars_format::scientific);
  std::string_view s(buf.data(), r.ptr - buf.data());
  auto e = s.find('e');
  // 1234.5 arrives as 1.2345e+03 and leaves as digits 12345 with exp 3.
  digits.clear();
  for (char c : s.substr(0, e))
    if (c != '.') digits += c;
  // Copied into a string first, because the view into buf has no terminating zero for atoi to stop
  // at.
  exp = std::atoi(std::string(s.substr(e + 1)).c_str());
}

// The exact decimal expansion of a finite x: sign, integer digits, and all
// fraction digits (a double has at most 1074 of them).
std::string exact_fixed(double x) {
  // Enough for a sign, 309 integer digits, the point and the 1100 decimals asked for. As these
  // exceed 1074, nothing is rounded.
  std::string buf(1500, '\0');
  auto r = std::to_chars(buf.data(), buf.data() + buf.size(), x, std::chars_format::fixed, 1100);
  buf.resize(r.ptr - buf.data());
  return buf;
}

}  // namespace

std::string float_repr(double x) {
  if (std::isnan(x)) return "nan";
  if (std::isinf(x)) return x < 0 ? "-inf" : "inf";
  std::string sign = std::signbit(x) ? "-" : "";
  // Zero has no first significant digit for shortest_digits to find; the sign taken above keeps
  // -0.0 apart from 0.0.
  if (x == 0) return sign + "0.0";
  std::string digits;
  int exp = 0;
  shortest_digits(x, digits, exp);
  int decpt = exp + 1;  // position of the point after `decpt` digits
  std::string out = sign;
  // The range of plain notation: 1e15 has decpt 16 and is written out, 1e16 takes an exponent;
  // 0.0001 has decpt -3 and stays plain, 0.00001 becomes 1e-05.
  if (decpt > -4 && decpt <= 16) {
    if (decpt <= 0) {
      out += "0." + std::string(-decpt, '0') + digits;
    } else if (decpt >= static_cast<int>(digits.size())) {
      out += digits + std::string(decpt - digits.size(), '0') + ".0";
    } else {
      out += digits.substr(0, decpt) + "." + digits.substr(decpt);
    }
    return out;
  }
  out += digits.substr(0, 1);
  if (digits.size() > 1) out += "." + digits.substr(1);
  int e = decpt - 1;
  out += e < 0 ? "e-" : "e+";
  std::string es = std::to_string(std::abs(e));
  if (es.size() < 2) es = "0" + es;
  return out + es;
}

double round_half_even(double x, int ndigits) {
  if (!std::isfinite(x) || x == 0) return x;
  if (ndigits > 323) return x;
  // The unit is now at least 1e309, and half of it exceeds every double, so the result is a zero
  // with the sign of x.
  if (ndigits < -308) return 0.0 * x;
  std::string s = exact_fixed(x);
  bool neg = s[0] == '-';
  std::string body = neg ? s.substr(1) : s;
  auto point = body.find('.');
  std::string intpart = body.substr(0, point);
  std::string frac = point == std::string::npos ? "" : body.substr(point + 1);
  // All digits with the point after `intpart.size()` digits; keep `keep` of them.
  std::string all = intpart + frac;
  // 2.675 to 2 digits: the double is really 2.67499..., so keep is 3, kept 267 and the next digit
  // 4, which gives 2.67 and not 2.68.
  long keep = static_cast<long>(intpart.size()) + ndigits;
  std::string kept;
  bool up = false;
  // Here x is less than a tenth of the rounding unit, as with 5 to -2 digits, and ends as zero.
  if (keep < 0) {
    kept = "";
  } else if (keep >= static_cast<long>(all.size())) {
    return x;
  } else {
    kept = all.substr(0, keep);
    char first = all[keep];
    bool rest_zero = all.find_first_not_of('0', keep + 1) == std::string::npos;
    if (first > '5' || (first == '5' && !rest_zero)) {
      up = true;
    } else if (first == '5') {
      // An exact tie goes to the even digit, 2.5 to 2 and 3.5 to 4. With nothing kept the digit
      // counts as 0: 50 to -2 digits gives 0, while 51 is no tie and gives 100.
      int last = kept.empty() ? 0 : kept.back() - '0';
      up = last % 2 == 1;
    }
  }
  if (up) {
    // Carries through the nines. 9.96 to 1 digit keeps 99, which turns to 00 and gets a 1 in
    // front: 100e-1, or 10.0.
    int i = static_cast<int>(kept.size()) - 1;
    while (i >= 0 && kept[i] == '9') kept[i--] = '0';
    if (i < 0) {
      kept.insert(kept.begin(), '1');
      ++keep;
    } else {
      ++kept[i];
    }
  }
  // A value rounded away keeps its sign, so -0.4 becomes -0.0.
  if (kept.empty() || kept.find_first_not_of('0') == std::string::npos) return neg ? -0.0 : 0.0;
  // kept × 10^-ndigits, rounded once by from_chars.
  std::string text = (neg ? "-" : "") + kept + "e" + std::to_string(-ndigits);
  double out = 0;
  auto r = std::from_chars(text.data(), text.data() + text.size(), out);
  // Rounding up can leave the range of a double: 1.7e308 to -308 digits becomes 2e308 and returns
  // inf.
  if (r.ec == std::errc::result_out_of_range) return neg ? -HUGE_VAL : HUGE_VAL;
  return out;
}

double round_half_even(double x) { return round_half_even(x, 0); }

std::string fixed(double x, int decimals) {
  if (std::isnan(x)) return "nan";
  if (std::isinf(x)) return x < 0 ? "-inf" : "inf";
  // The 400 covers the sign, up to 309 integer digits and the point; decimals must not be
  // negative.
  std::string buf(400 + decimals, '\0');
  auto r = std::to_chars(buf.data(), buf.data() + buf.size(), x, std::chars_format::fixed, decimals);
  buf.resize(r.ptr - buf.data());
  return buf;
}

// Converts d rather than v, because a large v would be rounded: 9007199254740993 as a double
// equals 9007199254740992.0, though the numbers differ.
bool exact_equal(std::int64_t v, double d) {
  if (!std::isfinite(d) || d != std::floor(d)) return false;
  // Both bounds are powers of two and exact as doubles. Outside them the cast below would be
  // undefined; -2^63 itself still fits.
  if (d >= 9223372036854775808.0 || d < -9223372036854775808.0) return false;
  return static_cast<std::int64_t>(d) == v;
}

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
    // 1_000 passes; _1, 1__0 and 1_.5 do not. On false, out holds only the part before the bad
    // underscore.
    if (i == 0 || i + 1 == s.size() || !is_digit(s[i - 1]) || !is_digit(s[i + 1])) return false;
  }
  return true;
}

bool special_float(std::string_view s, double& value) {
  double sign = 1.0;
  if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
    if (s[0] == '-') sign = -1.0;
    s.remove_prefix(1);
  }
  std::string word = ascii_lower(s);
  if (word == "inf" || word == "infinity") {
    value = sign * std::numeric_limits<double>::infinity();
    return true;
  }
  if (word == "nan") {
    // copysign sets the sign bit of the NaN directly, which a multiplication by -1 does not
    // promise.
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
  std::size_t digits = 0;
  while (i < s.size() && is_digit(s[i])) ++i, ++digits;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && is_digit(s[i])) ++i, ++digits;
  }
  // Digits on either side of the point are enough: 5. and .5 pass, a lone point does not.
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

}  // namespace

std::optional<double> read_float(std::string_view text) {
  std::string_view s = strip_ws(text);
  double value = 0.0;
  if (special_float(s, value)) return value;
  std::string digits;
  if (drop_underscores(s, digits) && plain_decimal(digits)) {
    std::string_view d = digits;
    // from_chars takes a minus but no plus. d[0] exists, since plain_decimal asked for a digit.
    if (d[0] == '+') d.remove_prefix(1);
    auto [end, ec] = std::from_chars(d.data(), d.data() + d.size(), value);
    if (end == d.data() + d.size() && (ec == std::errc() || ec == std::errc::result_out_of_range)) {
      // Out of range: the host gives inf for overflow and 0 for underflow.
      if (ec == std::errc::result_out_of_range) {
        bool negative = d[0] == '-';
        std::size_t e = d.find_first_of("eE");
        bool big = e != std::string_view::npos && d.find('-', e) == std::string_view::npos;
        value = big ? std::numeric_limits<double>::infinity() : 0.0;
        if (negative) value = -value;
      }
      return value;
    }
  }
  return std::nullopt;
}

double float_from_text(std::string_view text) {
  std::optional<double> value = read_float(text);
  if (!value) throw Error::value("could not convert string to float: " + str_repr(text));
  return *value;
}

std::optional<std::int64_t> read_int(std::string_view text) {
  try {
    // The catch covers both errors, so a well-formed integer beyond 64 bits also gives nothing.
    return int_from_text(text);
  } catch (const Error&) {
    return std::nullopt;
  }
}

std::int64_t int_from_text(std::string_view text) {
  std::string_view s = strip_ws(text);
  std::string digits;
  bool negative = false;
  std::string_view body = s;
  if (!body.empty() && (body[0] == '+' || body[0] == '-')) {
    negative = body[0] == '-';
    body.remove_prefix(1);
  }
  bool ok = !body.empty() && drop_underscores(body, digits);
  // drop_underscores copies other characters unchecked, so the point of 12.5 is caught here.
  for (char c : digits) ok = ok && is_digit(c);
  if (!ok) throw Error::value("invalid literal for int() with base 10: " + str_repr(text));
  std::uint64_t magnitude = 0;
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), magnitude);
  (void)end;
  // The magnitude is unsigned because -2^63 is valid while 2^63 is not: the limit is one higher
  // for negative numbers.
  constexpr std::uint64_t limit = std::uint64_t{1} << 63;
  if (ec != std::errc() || magnitude > (negative ? limit : limit - 1))
    throw Error(ErrorKind::OverflowError, "int too large to convert");
  // Subtracts while unsigned, where wrapping is defined; negating 2^63 as a signed value would
  // overflow.
  return negative ? static_cast<std::int64_t>(0 - magnitude) : static_cast<std::int64_t>(magnitude);
}

}  // namespace ox
