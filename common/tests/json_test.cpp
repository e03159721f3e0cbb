#include "common/json.hpp"

#include <gtest/gtest.h>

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
      {"[1e400, -1e400, 1e-400, NaN, Infinity, -Infinity]", "[Infinity, -Infinity, 0.0, NaN, Infinity, -Infinity]",
       "[Infinity,-Infinity,0.0,NaN,Infinity,-Infinity]"},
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
  ox::Json v = ox::json_parse("[1, 1.0, 1e0, 9223372036854775807, 9223372036854775808]");
  const auto& a = v.as_array();
  EXPECT_TRUE(a[0].is_int() && !a[0].is_float());
  EXPECT_TRUE(a[1].is_float());
  EXPECT_TRUE(a[2].is_float());
  EXPECT_EQ(a[3].as_int(), INT64_MAX);
  EXPECT_EQ(std::get<ox::BigInt>(a[4].value()).digits, "9223372036854775808");
  // The host refuses integers of more than 4300 digits.
  EXPECT_TRUE(ox::json_parse(std::string(4300, '7')).is_int());
  try {
    ox::json_parse("[" + std::string(4301, '7') + "]");
    ADD_FAILURE();
  } catch (const ox::Error& e) {
    EXPECT_EQ(e.kind(), ox::ErrorKind::ValueError);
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
