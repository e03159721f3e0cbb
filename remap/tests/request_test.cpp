/*
 * Checks how parsed JSON becomes an ApplyRequest and how an ApplyResult becomes a line of text.
 * Missing keys and a wrong outer shape throw at once, while a bad curve or frame duration is
 * stored as a fault in the request for later use. Error reports are compared word for word, in the
 * form of Python exceptions.
 */
#include <gtest/gtest.h>

#include "common/error.hpp"
#include "common/json.hpp"
#include "remap/request.hpp"

namespace remap {
namespace {

// Gives the report of the error thrown while parsing or reading the request, or an empty text when
// it is accepted.
std::string report_of(const char* json) {
  try {
    request_of(ox::json_parse(json));
  } catch (const ox::Error& e) {
    return e.report();
  }
  return "";
}

TEST(Request, ValuesPassAsTheJsonReaderMadeThem) {
  ApplyRequest rq = request_of(ox::json_parse(
      R"({"src": "a", "dst": "b", "start": 5, "end": 1.0e10, "pts": [[0, 0], [1.5, true]], "frameTicks": 2.5, "x": 1})"));
  EXPECT_EQ(rq.src, "a");
  EXPECT_TRUE(rq.start.is_int());
  // A number written with a point or exponent stays a float even when its value is whole.
  EXPECT_FALSE(rq.end.is_int());
  EXPECT_EQ(rq.end.as_float(), 1e10);
  ASSERT_EQ(rq.pts.points.size(), 2u);
  // The JSON true in the second point is taken as 1.0.
  EXPECT_EQ(rq.pts.points[1].s, 1.0);
  EXPECT_EQ(rq.frame_ticks.as_float(), 2.5);
  EXPECT_FALSE(rq.seq);
  EXPECT_EQ(rq.src_len, 0);
  EXPECT_FALSE(rq.name);
}

TEST(Request, SeqNullIsAbsentAndOtherValuesMatchNothing) {
  const char* base = R"({"src": "a", "dst": "b", "start": 0, "end": 1, "pts": [], "frameTicks": 1, "seq": )";
  EXPECT_FALSE(request_of(ox::json_parse(std::string(base) + "null}")).seq);
  EXPECT_EQ(*request_of(ox::json_parse(std::string(base) + "\"S\"}")).seq, "S");
  // Only null counts as absent. Other kinds still set seq: 0 gives an empty text and [1] a lone
  // quote.
  EXPECT_EQ(*request_of(ox::json_parse(std::string(base) + "0}")).seq, "");
  EXPECT_EQ(*request_of(ox::json_parse(std::string(base) + "[1]}")).seq, "\"");
}

TEST(Request, FirstMissingKeyAndWrongShapes) {
  // Several keys are missing here, and src is the one reported.
  EXPECT_EQ(report_of(R"({"dst": "b"})"), "KeyError: 'src'");
  EXPECT_EQ(report_of(R"({"src": "a", "dst": "b", "start": 0, "end": 1, "frameTicks": 1})"), "KeyError: 'pts'");
  EXPECT_EQ(report_of("[1]"), "TypeError: list indices must be integers or slices, not str");
  EXPECT_EQ(report_of("3"), "TypeError: 'int' object is not subscriptable");
}

TEST(Request, BadPointsAreKeptForTheCurveCheck) {
  ApplyRequest rq = request_of(ox::json_parse(
      R"({"src": "a", "dst": "b", "start": 0, "end": 1, "pts": [[0, 0], [1], [2, 2]], "frameTicks": 1})"));
  // The size counts all three entries, but conversion stops at [1], so the valid [2, 2] after it
  // is not kept.
  EXPECT_EQ(rq.pts.size, 3u);
  EXPECT_EQ(rq.pts.points.size(), 1u);
  ASSERT_TRUE(rq.pts.fault);
  EXPECT_EQ(rq.pts.fault->report(), "IndexError: list index out of range");
}

TEST(Request, CurveAndFrameDurationOfTheWrongKindAreKeptForWhereTheyAreUsed) {
  ApplyRequest rq =
      request_of(ox::json_parse(R"({"src": "a", "dst": "b", "start": 0, "end": 1, "pts": 5, "frameTicks": "x"})"));
  // A bare 5 has no length, so sized is false and the stored fault says why.
  EXPECT_FALSE(rq.pts.sized);
  ASSERT_TRUE(rq.pts.fault);
  EXPECT_EQ(rq.pts.fault->report(), "TypeError: object of type 'int' has no len()");
  ASSERT_TRUE(rq.frame_ticks_fault);
  EXPECT_EQ(rq.frame_ticks_fault->report(), "TypeError: unsupported operand type(s) for /: 'float' and 'str'");
}

TEST(Request, ResultLineInTheHostsForm) {
  ApplyResult r{762048000000, 3.0, Number(-1.5), 4.0, 3};
  // Floats keep their ".0" when whole, while the integer fields are printed without a point.
  EXPECT_EQ(result_line(r), R"({"ticks": 762048000000, "seconds": 3.0, "delta": -1.5, "srcLen": 4.0, "rows": 3})");
}

TEST(Request, ProgramWithoutArgument) {
  try {
    read_request({"remap"});
    FAIL();
  } catch (const ox::Error& e) {
    EXPECT_EQ(e.report(), "IndexError: list index out of range");
  }
}

}  // namespace
}  // namespace remap
