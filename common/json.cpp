/*
 * Reads JSON text into a Json tree by recursive descent and writes a tree back as ASCII text. In
 * the Parser, value() picks a reader by the first character, and object() and array() call value()
 * again for what they hold; the readers share the position i_, and fail() turns a byte position
 * into line, column and character. Writing goes through dump(), which visits the variant and
 * recurses, with the separators as the sole difference between the two public forms. Numbers that
 * fit neither 64 bits nor a double travel as their source text.
 */
#include "common/json.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

#include "common/error.hpp"
#include "common/numtext.hpp"

namespace ox {

// Scans in member order and returns the first match. The pointer leads into this object and lasts
// only until its members change.
const Json* Json::find(std::string_view key) const {
  if (!is_object()) return nullptr;
  for (const auto& [k, v] : as_object())
    if (k == key) return &v;
  return nullptr;
}

namespace {

// The host's default limit on the digits of an integer read from text.
constexpr std::size_t kMaxIntDigits = 4300;
// Nesting as deep as the host's default recursion limit allows; each level
// takes a few hundred bytes of the caller's stack, which may be a thread's 1 MB.
constexpr int kMaxDepth = 1000;

// Whether a JSON float literal lies below 1 in magnitude: the place of its
// first significant digit (0 for the units) plus its exponent is negative.
bool below_one(std::string_view text) {
  if (text[0] == '-') text.remove_prefix(1);
  std::size_t e = text.find_first_of("eE");
  std::string_view mantissa = text.substr(0, e);
  std::size_t point = std::min(mantissa.find('.'), mantissa.size());
  // For 12.5e-400 the point is at 2, so the first digit has place 1; 1 - 400 is negative, hence an
  // underflow.
  long long place = static_cast<long long>(point) - 1;
  if (mantissa.starts_with('0')) {
    std::size_t first = mantissa.find_first_not_of("0.");
    // In 0.001 the point is at 1 and the first non-zero digit at 4, which gives place -3, as in
    // 1e-3.
    place = first == std::string_view::npos ? 0 : -static_cast<long long>(first - point);
  }
  long long exponent = 0;
  if (e != std::string_view::npos) {
    std::string_view digits = text.substr(e + 1);
    bool negative = digits.starts_with('-');
    // Drops the sign and leading zeros, so that the 12 digits taken below are significant ones. An
    // exponent of zeros alone leaves nothing, and exponent stays 0.
    digits = digits.substr(std::min(digits.find_first_not_of("+-0"), digits.size()));
    // Far beyond any float's range, a longer exponent changes nothing.
    for (char c : digits.substr(0, 12)) exponent = exponent * 10 + (c - '0');
    if (negative) exponent = -exponent;
  }
  return place + exponent < 0;
}

// Each reader is entered with i_ on the first character of its value and leaves it just behind the
// last. The text is only viewed and must outlive the parser; the values built from it own their
// strings.
class Parser {
 public:
  explicit Parser(std::string_view text) : s_(text) {}

  Json document() {
    // The host's reader refuses the mark that utf-8-sig would have removed.
    if (s_.starts_with("\xEF\xBB\xBF")) fail("Unexpected UTF-8 BOM (decode using utf-8-sig)", 0);
    skip_ws();
    Json v = value();
    skip_ws();
    // One value makes a document, so whatever follows it except white space is an error.
    if (i_ != s_.size()) fail("Extra data", i_);
    return v;
  }

 private:
  [[noreturn]] void fail(const std::string& what, std::size_t byte_pos) {
    // The host counts characters, not bytes.
    std::size_t pos = 0, line = 1, line_start = 0;
    for (std::size_t k = 0; k < byte_pos && k < s_.size(); ++k) {
      unsigned char c = static_cast<unsigned char>(s_[k]);
      // Continuation bytes of UTF-8 do not count. In {"é" 1} the missing colon is noticed at byte
      // 6, which is reported as column 6 (char 5).
      if ((c & 0xC0) == 0x80) continue;
      if (c == '\n') {
        ++line;
        line_start = pos + 1;
      }
      ++pos;
    }
    std::size_t col = pos - line_start + 1;
    throw Error(ErrorKind::JSONDecodeError, what + ": line " + std::to_string(line) + " column " +
                                                std::to_string(col) + " (char " + std::to_string(pos) + ")");
  }

  void skip_ws() {
    while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\t' || s_[i_] == '\n' || s_[i_] == '\r')) ++i_;
  }

  bool starts(std::string_view word) const { return s_.substr(i_, word.size()) == word; }

  Json value() {
    // Scalars count as a level too: 1000 nested arrays pass when the innermost is empty, but not
    // with a number in it. A throw leaves depth_ raised, which does no harm as the parse ends
    // there.
    if (++depth_ > kMaxDepth)
      throw Error(ErrorKind::RuntimeError, "maximum recursion depth exceeded while decoding a JSON document");
    Json v = value_inner();
    --depth_;
    return v;
  }

  Json value_inner() {
    if (i_ >= s_.size()) fail("Expecting value", i_);
    char c = s_[i_];
    if (c == '"') return Json(string());
    if (c == '{') return object();
    if (c == '[') return array();
    // The comma operator moves i_ past the word before the value is built.
    if (starts("null")) return i_ += 4, Json(nullptr);
    if (starts("true")) return i_ += 4, Json(true);
    if (starts("false")) return i_ += 5, Json(false);
    if (starts("NaN")) return i_ += 3, Json(std::numeric_limits<double>::quiet_NaN());
    if (starts("Infinity")) return i_ += 8, Json(HUGE_VAL);
    // Has to come before the number test, since number() refuses a minus without a digit behind
    // it.
    if (starts("-Infinity")) return i_ += 9, Json(-HUGE_VAL);
    if (c == '-' || (c >= '0' && c <= '9')) return number();
    fail("Expecting value", i_);
  }

  Json number() {
    std::size_t start = i_;
    auto digit = [&](std::size_t k) { return k < s_.size() && s_[k] >= '0' && s_[k] <= '9'; };
    if (s_[i_] == '-') ++i_;
    if (!digit(i_)) fail("Expecting value", start);
    // A leading zero stands alone: 012 is read as 0, and the caller then stumbles over the 12, at
    // the top level with "Extra data".
    if (s_[i_] == '0') {
      ++i_;
    } else {
      while (digit(i_)) ++i_;
    }
    bool is_float = false;
    // The point belongs to the number only when a digit follows. 1. is read as the integer 1, and
    // the point is left for the caller to refuse.
    if (i_ < s_.size() && s_[i_] == '.' && digit(i_ + 1)) {
      is_float = true;
      ++i_;
      while (digit(i_)) ++i_;
    }
    if (i_ < s_.size() && (s_[i_] == 'e' || s_[i_] == 'E')) {
      std::size_t k = i_ + 1;
      if (k < s_.size() && (s_[k] == '+' || s_[k] == '-')) ++k;
      // i_ moves only once a digit is certain, so 1e+ is read as 1 with e+ left over.
      if (digit(k)) {
        is_float = true;
        i_ = k;
        while (digit(i_)) ++i_;
      }
    }
    std::string_view text = s_.substr(start, i_ - start);
    if (is_float) {
      double d = 0;
      auto r = std::from_chars(text.data(), text.data() + text.size(), d);
      if (r.ec == std::errc::result_out_of_range) {
        // from_chars leaves d alone on overflow and underflow.
        d = below_one(text) ? 0.0 : HUGE_VAL;
        // Also gives -0.0 for a negative underflow such as -1e-400.
        if (text[0] == '-') d = -d;
        return Json(KeptFloat{d, std::string(text)});
      }
      return Json(d);
    }
    // The sign is not a digit and does not count towards the limit.
    std::size_t digits = text.size() - (text[0] == '-');
    if (digits > kMaxIntDigits)
      throw Error::value("Exceeds the limit (" + std::to_string(kMaxIntDigits) +
                         " digits) for integer string conversion: value has " + std::to_string(digits) +
                         " digits; use sys.set_int_max_str_digits() to increase the limit");
    std::int64_t v = 0;
    auto r = std::from_chars(text.data(), text.data() + text.size(), v);
    // 9223372036854775808 is one too many for 64 bits and stays text, while -9223372036854775808
    // still fits.
    if (r.ec == std::errc::result_out_of_range) return Json(BigInt{std::string(text)});
    return Json(v);
  }

  static void append_utf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (cp < 0x800) {
      out += static_cast<char>(0xC0 | (cp >> 6));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      out += static_cast<char>(0xE0 | (cp >> 12));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (cp >> 18));
      out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }

  // The value of four hex digits at `at`, or -1 when the text ends early or another character is
  // among them. It does not move i_; the caller does.
  int hex4(std::size_t at) {
    if (at + 4 > s_.size()) return -1;
    int v = 0;
    for (std::size_t k = at; k < at + 4; ++k) {
      char c = s_[k];
      int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
      if (d < 0) return -1;
      v = v * 16 + d;
    }
    return v;
  }

  std::string string() {
    // Keeps the place of the opening quote, which is where an unterminated string is reported, not
    // the end of the text.
    std::size_t start = i_++;
    std::string out;
    for (;;) {
      if (i_ >= s_.size()) fail("Unterminated string starting at", start);
      char c = s_[i_];
      if (c == '"') {
        ++i_;
        return out;
      }
      // The cast matters where char is signed: bytes from 0x80 up would be negative and be taken
      // for control characters. As it is, UTF-8 text is copied byte by byte.
      if (static_cast<unsigned char>(c) < 0x20) fail("Invalid control character at", i_);
      if (c != '\\') {
        out += c;
        ++i_;
        continue;
      }
      if (i_ + 1 >= s_.size()) fail("Unterminated string starting at", start);
      char e = s_[i_ + 1];
      switch (e) {
        case '"': out += '"'; break;
        case '\\': out += '\\'; break;
        case '/': out += '/'; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'u': {
          int cp = hex4(i_ + 2);
          if (cp < 0) fail("Invalid \\uXXXX escape", i_ + 1);
          // Past the first escape already here, so that the test below looks at what follows it.
          // Both exits of this case use continue to skip the i_ += 2 meant for two-character
          // escapes.
          i_ += 6;
          if (cp >= 0xD800 && cp <= 0xDBFF && starts("\\u")) {
            int lo = hex4(i_ + 2);
            if (lo < 0) fail("Invalid \\uXXXX escape", i_ + 1);
            if (lo >= 0xDC00 && lo <= 0xDFFF) {
              append_utf8(out, 0x10000 + ((cp - 0xD800) << 10) + (lo - 0xDC00));
              i_ += 6;
              continue;
            }
          }
          // A high surrogate without a low one is stored by itself. An escape behind it has not
          // been consumed and is read afresh in the next round.
          append_utf8(out, static_cast<char32_t>(cp));
          continue;
        }
        default:
          fail("Invalid \\escape", i_);
      }
      i_ += 2;
    }
  }

  Json object() {
    ++i_;
    JsonObject members;
    skip_ws();
    // An empty object is accepted only here. After a comma the loop insists on a key, so {"a":1,}
    // fails at the closing brace.
    if (i_ < s_.size() && s_[i_] == '}') return ++i_, Json(std::move(members));
    for (;;) {
      if (i_ >= s_.size() || s_[i_] != '"') fail("Expecting property name enclosed in double quotes", i_);
      std::string key = string();
      skip_ws();
      if (i_ >= s_.size() || s_[i_] != ':') fail("Expecting ':' delimiter", i_);
      ++i_;
      skip_ws();
      Json v = value();
      bool replaced = false;
      // Looks for an earlier member of the same name, which keeps the names in a parsed object
      // unique.
      for (auto& [k, old] : members)
        if (k == key) {
          old = std::move(v);
          replaced = true;
          break;
        }
      if (!replaced) members.emplace_back(std::move(key), std::move(v));
      skip_ws();
      if (i_ < s_.size() && s_[i_] == '}') return ++i_, Json(std::move(members));
      if (i_ >= s_.size() || s_[i_] != ',') fail("Expecting ',' delimiter", i_);
      ++i_;
      skip_ws();
    }
  }

  Json array() {
    ++i_;
    JsonArray items;
    skip_ws();
    if (i_ < s_.size() && s_[i_] == ']') return ++i_, Json(std::move(items));
    for (;;) {
      // After a comma value() must find something, so [1,] fails at the bracket with "Expecting
      // value".
      items.push_back(value());
      skip_ws();
      if (i_ < s_.size() && s_[i_] == ']') return ++i_, Json(std::move(items));
      if (i_ >= s_.size() || s_[i_] != ',') fail("Expecting ',' delimiter", i_);
      ++i_;
      skip_ws();
    }
  }

  std::string_view s_;
  std::size_t i_ = 0;
  int depth_ = 0;
};

void dump_string(std::string& out, const std::string& s) {
  const char* hex = "0123456789abcdef";
  auto u = [&](unsigned v) {
    out += "\\u";
    // Four hex digits, highest first, so v must be below 0x10000; larger code points are split in
    // two before they get here.
    for (int sh = 12; sh >= 0; sh -= 4) out += hex[(v >> sh) & 15];
  };
  out += '"';
  for (std::size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        default:
          // DEL is escaped like the control characters, since ensure_ascii leaves only the range
          // from space to ~ as it is.
          if (c < 0x20 || c == 0x7F) u(c);
          else out += static_cast<char>(c);
      }
      ++i;
      continue;
    }
    std::size_t len = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    // The mask keeps the payload bits of the lead byte: for three bytes 0xFF >> 4 is 0x0F, so 0xE2
    // gives 2.
    char32_t cp = len == 1 ? c : c & (0xFF >> (len + 1));
    for (std::size_t k = 1; k < len && i + k < s.size(); ++k)
      cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    if (cp >= 0x10000) {
      // Undoes the join in Parser::string(): 0x1F600 leaves 0xF600, whose upper ten bits give d83d
      // and lower ten de00.
      cp -= 0x10000;
      u(0xD800 + (cp >> 10));
      u(0xDC00 + (cp & 0x3FF));
    } else {
      u(cp);
    }
    i += len;
  }
  out += '"';
}

// Appends to one shared string through all levels. The if constexpr chain names every alternative
// but JsonObject, so a type added to Json::Value would land in the last branch.
void dump(std::string& out, const Json& v, const char* item_sep, const char* key_sep) {
  std::visit(
      [&](const auto& x) {
        using T = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<T, std::nullptr_t>) {
          out += "null";
        } else if constexpr (std::is_same_v<T, bool>) {
          out += x ? "true" : "false";
        } else if constexpr (std::is_same_v<T, std::int64_t>) {
          out += std::to_string(x);
        } else if constexpr (std::is_same_v<T, BigInt>) {
          out += x.digits;
        } else if constexpr (std::is_same_v<T, KeptFloat>) {
          out += x.text;
        } else if constexpr (std::is_same_v<T, double>) {
          // Handled before float_repr, which spells these values nan and inf, words that
          // json_parse does not read.
          if (std::isnan(x)) out += "NaN";
          else if (std::isinf(x)) out += x < 0 ? "-Infinity" : "Infinity";
          else out += float_repr(x);
        } else if constexpr (std::is_same_v<T, std::string>) {
          dump_string(out, x);
        } else if constexpr (std::is_same_v<T, JsonArray>) {
          out += '[';
          for (std::size_t k = 0; k < x.size(); ++k) {
            if (k) out += item_sep;
            dump(out, x[k], item_sep, key_sep);
          }
          out += ']';
        } else {
          out += '{';
          for (std::size_t k = 0; k < x.size(); ++k) {
            if (k) out += item_sep;
            dump_string(out, x[k].first);
            out += key_sep;
            dump(out, x[k].second, item_sep, key_sep);
          }
          out += '}';
        }
      },
      v.value());
}

}  // namespace

Json json_parse(std::string_view text) { return Parser(text).document(); }

std::string json_dump(const Json& value) {
  std::string out;
  dump(out, value, ", ", ": ");
  return out;
}

std::string json_dump_compact(const Json& value) {
  std::string out;
  dump(out, value, ",", ":");
  return out;
}

}  // namespace ox
