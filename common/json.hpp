#pragma once
// JSON documents as the host's json module reads and writes them: members
// keep their order, a repeated member keeps its first place and its last
// value, integers of any size survive a round trip, NaN and Infinity are read
// and written as the host does. Unlike the host, a number that a float
// cannot hold (1e400, 1e-400) is written back as it was read.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace ox {

class Json;
using JsonArray = std::vector<Json>;
using JsonObject = std::vector<std::pair<std::string, Json>>;

// An integer too large for 64 bits, kept as its decimal text ("-" allowed).
struct BigInt {
  std::string digits;
  bool operator==(const BigInt&) const = default;
};

// A number whose float overflowed or underflowed (1e400 reads as inf, 1e-400
// as 0.0): that float, and the text it was read from.
struct KeptFloat {
  double value;
  std::string text;
  bool operator==(const KeptFloat&) const = default;
};

class Json {
 public:
  using Value = std::variant<std::nullptr_t, bool, std::int64_t, BigInt, double, KeptFloat,
                             std::string, JsonArray, JsonObject>;

  Json() : value_(nullptr) {}
  Json(std::nullptr_t) : value_(nullptr) {}
  Json(bool b) : value_(b) {}
  Json(int i) : value_(std::int64_t{i}) {}
  Json(std::int64_t i) : value_(i) {}
  Json(BigInt i) : value_(std::move(i)) {}
  Json(double d) : value_(d) {}
  Json(KeptFloat f) : value_(std::move(f)) {}
  Json(const char* s) : value_(std::string(s)) {}
  Json(std::string s) : value_(std::move(s)) {}
  Json(JsonArray a) : value_(std::move(a)) {}
  Json(JsonObject o) : value_(std::move(o)) {}

  bool is_null() const { return holds<std::nullptr_t>(); }
  bool is_bool() const { return holds<bool>(); }
  bool is_int() const { return holds<std::int64_t>() || holds<BigInt>(); }
  bool is_float() const { return holds<double>() || holds<KeptFloat>(); }
  bool is_number() const { return is_int() || is_float(); }
  bool is_string() const { return holds<std::string>(); }
  bool is_array() const { return holds<JsonArray>(); }
  bool is_object() const { return holds<JsonObject>(); }

  bool as_bool() const { return std::get<bool>(value_); }
  std::int64_t as_int() const { return std::get<std::int64_t>(value_); }
  double as_float() const {
    const auto* kept = std::get_if<KeptFloat>(&value_);
    return kept ? kept->value : std::get<double>(value_);
  }
  const std::string& as_string() const { return std::get<std::string>(value_); }
  const JsonArray& as_array() const { return std::get<JsonArray>(value_); }
  JsonArray& as_array() { return std::get<JsonArray>(value_); }
  const JsonObject& as_object() const { return std::get<JsonObject>(value_); }
  JsonObject& as_object() { return std::get<JsonObject>(value_); }

  // Member lookup of an object; nullptr when absent (or not an object).
  const Json* find(std::string_view key) const;

  const Value& value() const { return value_; }
  bool operator==(const Json&) const = default;

 private:
  template <class T>
  bool holds() const { return std::holds_alternative<T>(value_); }
  Value value_;
};

// json.loads(text): throws Error JSONDecodeError with the host's message
// ("Expecting value: line 1 column 1 (char 0)") on malformed text and on a
// leading byte-order mark.
Json json_parse(std::string_view text);

// json.dumps(value): ", " and ": " separators, ensure_ascii escapes.
std::string json_dump(const Json& value);
// json.dumps(value, separators=(",", ":")).
std::string json_dump_compact(const Json& value);

}  // namespace ox
