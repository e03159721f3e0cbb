/*
 * Parses JSON text and writes it back, holding values, output and error messages to those of
 * Python's json module. Text goes through json_parse, then either into json_dump, which puts
 * spaces after commas and colons, or json_dump_compact, which does not. Integers beyond 64 bits
 * and floats beyond the range of a double keep their source text, which lets them survive the
 * round trip. Malformed text gives a JSONDecodeError with a position, while the digit and nesting
 * limits raise other kinds.
 */
#include "common/json.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "common/error.hpp"

namespace {

TEST(Json, RoundTripsInHostForms) {
  struct Case {
    const char* in;
    const char* dumped;
    const char* compact;
  } cases[] = {
      {R"({"b": 1, "a": [1, 2.5, "x"], "b": 3})", R"({"b": 3, "a": [1, 2.5, "x"]})", R"({"b":3,"a":[1,2.5,"x"]})"},
      {"\"\xc3\xa9\xf0\x9f\x98\x80\\u0001\x7f\"", R"("\u00e9\ud83d\ude00\u0001\u007f")",
       R"("\u00e9\ud83d\ude00\u0001\u007f")"},
      {"[NaN, Infinity, -Infinity]", "[NaN, Infinity, -Infinity]", "[NaN,Infinity,-Infinity]"},
      {"123456789012345678901234567890", "123456789012345678901234567890", "123456789012345678901234567890"},
      {"[]", "[]", "[]"},
      {"{}", "{}", "{}"},
      {R"( {"k" : null , "t":true,"f":false} )", R"({"k": null, "t": true, "f": false})",
       R"({"k":null,"t":true,"f":false})"},
      {R"("\ud83d\ude00 \"q\" \\ \/ \n\t")", R"("\ud83d\ude00 \"q\" \\ / \n\t")", R"("\ud83d\ude00 \"q\" \\ / \n\t")"},
      {"[0.1, 1e16, -0.0, 10]", "[0.1, 1e+16, -0.0, 10]", "[0.1,1e+16,-0.0,10]"},
  };
  for (const auto& c : cases) {
    ox::Json v = ox::json_parse(c.in);
    EXPECT_EQ(ox::json_dump(v), c.dumped) << c.in;
    EXPECT_EQ(ox::json_dump_compact(v), c.compact) << c.in;
  }
}

TEST(Json, KeepsNumberKinds) {
  // A point or an exponent makes a number a float even when its value is whole. The last two
  // entries are INT64_MAX and one more, the edge at which an integer is held as digits instead.
  ox::Json v = ox::json_parse("[1, 1.0, 1e0, 9223372036854775807, 9223372036854775808]");
  const auto& a = v.as_array();
  EXPECT_TRUE(a[0].is_int() && !a[0].is_float());
  EXPECT_TRUE(a[1].is_float());
  EXPECT_TRUE(a[2].is_float());
  EXPECT_EQ(a[3].as_int(), INT64_MAX);
  EXPECT_EQ(std::get<ox::BigInt>(a[4].value()).digits, "9223372036854775808");
  // The host refuses integers of more than 4300 digits.
  EXPECT_TRUE(ox::json_parse(std::string(4300, '7')).is_int());
  // The 4300-digit number just accepted answers true to is_int, so is_int does not promise a value
  // that fits 64 bits.
  try {
    ox::json_parse("[" + std::string(4301, '7') + "]");
    ADD_FAILURE();
  } catch (const ox::Error& e) {
    EXPECT_EQ(e.kind(), ox::ErrorKind::ValueError);
  }
}

TEST(Json, FloatsOutOfRangeKeepTheirText) {
  // This is 1e-401 written without an exponent, so a check of the exponent alone would miss that
  // it is too small.
  const std::string tiny_fraction = "0." + std::string(400, '0') + "1";
  struct Case {
    std::string in;
    double value;
  } cases[] = {
      {"1e400", HUGE_VAL},         {"-1E+400", -HUGE_VAL},    {"1.7976931348623159e308", HUGE_VAL},
      {"1e-400", 0.0},             {"-1e-400", -0.0},         {"2.4703282292062327e-324", 0.0},
      {"123.5e-00000000000000400", 0.0}, {tiny_fraction, 0.0}, {"0.001e-330", 0.0}, {"1000e-330", 0.0},
      {"0.01e311", HUGE_VAL},      {"1" + std::string(400, '0') + ".5", HUGE_VAL},
  };
  // Digits and exponent decide together: 0.01e311 is 1e309 and overflows, while 1000e-330 is
  // 1e-327 and becomes zero.
  for (const auto& c : cases) {
    ox::Json v = ox::json_parse("[" + c.in + "]");
    const ox::Json& number = v.as_array()[0];
    EXPECT_TRUE(number.is_float()) << c.in;
    EXPECT_EQ(number.as_float(), c.value) << c.in;
    // -0.0 equals 0.0, so the comparison above cannot see a lost sign; the sign bit can.
    EXPECT_EQ(std::signbit(number.as_float()), c.in[0] == '-') << c.in;
    EXPECT_EQ(ox::json_dump_compact(v), "[" + c.in + "]");
  }
  // Floats in range are written in their shortest form.
  EXPECT_EQ(ox::json_dump(ox::json_parse("[1e-320, 1.7976931348623158e308, 1.50]")),
            "[1e-320, 1.7976931348623157e+308, 1.5]");
}

TEST(Json, NestingPastTheLimitIsAnErrorNotAStackOverflow) {
  // 1000 levels is the deepest nesting accepted. The depth checks in both branches tie success to
  // that depth and the error to greater ones, so neither outcome can pass for the wrong input.
  for (int depth : {1000, 1001, 20000, 1000000}) {
    std::string text = std::string(depth, '[') + std::string(depth, ']');
    try {
      EXPECT_EQ(ox::json_dump(ox::json_parse(text)), text);
      EXPECT_EQ(depth, 1000);
    } catch (const ox::Error& e) {
      EXPECT_GT(depth, 1000);
      EXPECT_EQ(e.report(), "RuntimeError: maximum recursion depth exceeded while decoding a JSON document");
    }
  }
}

TEST(Json, MalformedTextGivesHostMessages) {
  struct Case {
    const char* in;
    const char* message;
  } cases[] = {
      {"", "Expecting value: line 1 column 1 (char 0)"},
      {"[1,]", "Expecting value: line 1 column 4 (char 3)"},
      {R"({"a" 1})", "Expecting ':' delimiter: line 1 column 6 (char 5)"},
      {R"({"a":1,})", "Expecting property name enclosed in double quotes: line 1 column 8 (char 7)"},
      {"[1] x", "Extra data: line 1 column 5 (char 4)"},
      {R"("abc)", "Unterminated string starting at: line 1 column 1 (char 0)"},
      {"{1:2}", "Expecting property name enclosed in double quotes: line 1 column 2 (char 1)"},
      {"\"a\x01\"", "Invalid control character at: line 1 column 3 (char 2)"},
      {"\n\n  [1 2]", "Expecting ',' delimiter: line 3 column 6 (char 7)"},
      {"\"\xc3\xa9\" x", "Extra data: line 1 column 5 (char 4)"},
      {"\xef\xbb\xbf{}", "Unexpected UTF-8 BOM (decode using utf-8-sig): line 1 column 1 (char 0)"},
  };
  for (const auto& c : cases) {
    try {
      ox::json_parse(c.in);
      ADD_FAILURE() << "parsed: " << c.in;
    } catch (const ox::Error& e) {
      EXPECT_EQ(e.kind(), ox::ErrorKind::JSONDecodeError);
      EXPECT_EQ(e.message(), c.message);
    }
  }
}

}  // namespace
