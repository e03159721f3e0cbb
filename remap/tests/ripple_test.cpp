/*
 * Tests moving later timeline items by an offset. Random projects go through both ripple and
 * ripple_one_by_one, whose texts must be identical, so the slower form serves as the reference for
 * the one-pass form. Hand-written cases then fix the boundary, overlapping spans and the exact
 * text that shift leaves behind. item_text builds the elements for both kinds of test.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "common/error.hpp"
#include "remap/project.hpp"
#include "remap/ripple.hpp"

namespace remap {
namespace {

// Leaves out Start when it is 0, as the project writer does, so a missing Start reads back as 0.
// The tabs and line ends matter, because the shift test compares the whole text.
std::string item_text(const std::string& tag, int id, std::int64_t start, std::int64_t end, bool with_end = true) {
  std::string x = "\t<" + tag + " ObjectID=\"" + std::to_string(id) + "\" Version=\"8\">\n";
  if (start) x += "\t\t<Start>" + std::to_string(start) + "</Start>\n";
  if (with_end) x += "\t\t<End>" + std::to_string(end) + "</End>\n";
  return x + "\t</" + tag + ">\n";
}

// One project text and the ids to hand to ripple, which need not match the text one to one.
struct Case {
  std::string text;
  std::vector<std::string> ids;
};

// Items of both kinds at random places, some listed twice, some listed but
// absent, some without End, some ids carried by elements of two names.
Case random_case(std::mt19937& rng) {
  Case c;
  std::uniform_int_distribution<int> pick(0, 9);
  std::int64_t t = 0;
  for (int id = 1; id <= 40; ++id) {
    int r = pick(rng);
    std::int64_t len = 100 + pick(rng) * 10;
    // Of the ten values of r, six give video items, three audio items and one a Marker.
    std::string tag = r < 6 ? "VideoClipTrackItem" : r < 9 ? "AudioClipTrackItem" : "Marker";
    c.text += "<Filler>" + std::string(static_cast<std::size_t>(pick(rng)), '-') + "</Filler>\n";
    c.text += item_text(tag, id, t, t + len, pick(rng) != 0);
    if (pick(rng) == 0) {
      const char* other[] = {"VideoClipTrackItem", "AudioClipTrackItem", "Marker"};
      // The twin carries the same id with times 7 later. Placing it before or after the text
      // varies which of the two a search meets first.
      std::string twin = item_text(other[pick(rng) % 3], id, t + 7, t + len + 7);
      c.text = pick(rng) % 2 ? c.text + twin : twin + c.text;
    }
    // An odd r moves on by the full length, so the next item touches this one; an even r moves on
    // by half, so they overlap in time.
    t += r % 2 ? len : len / 2;
    c.ids.push_back(std::to_string(id));
    if (pick(rng) == 0) c.ids.push_back(std::to_string(id));
    // Ids in the text stop at 40, so 1001 to 1040 are never found.
    if (pick(rng) == 0) c.ids.push_back(std::to_string(1000 + id));
  }
  std::shuffle(c.ids.begin(), c.ids.end(), rng);
  return c;
}

TEST(Ripple, OnePassGivesWhatMovingOneByOneGives) {
  // The fixed seed makes a failing round repeatable with the same standard library; the
  // distributions and the shuffle may differ between libraries.
  std::mt19937 rng(11);
  for (int round = 0; round < 200; ++round) {
    Case c = random_case(rng);
    std::int64_t from = std::uniform_int_distribution<std::int64_t>(0, 3000)(rng);
    // Every third round uses a fractional offset, the others an integer one, positive on odd
    // rounds and negative on even ones.
    Number d = round % 3 == 0 ? Number(-157.75) : Number(std::int64_t{round % 2 ? 1234 : -321});
    std::string skip = c.ids[static_cast<std::size_t>(round) % c.ids.size()];
    EXPECT_EQ(ripple(c.text, c.ids, skip, Number(from), d), ripple_one_by_one(c.text, c.ids, skip, Number(from), d))
        << "round " << round;
  }
}

TEST(Ripple, MovesLaterItemsOnlyAndSkipsTheClip) {
  std::string s = item_text("VideoClipTrackItem", 1, 0, 100) + item_text("VideoClipTrackItem", 2, 100, 200) +
                  item_text("AudioClipTrackItem", 3, 99, 200) + item_text("AudioClipTrackItem", 4, 150, 300);
  // The limit is inclusive and looks at Start: item 2 at 100 moves, while item 3 at 99 stays
  // although it ends later. The unknown id 9 is passed over.
  std::string out = ripple(s, {"1", "2", "3", "4", "9"}, "1", Number(std::int64_t{100}), Number(std::int64_t{-100}));
  EXPECT_EQ(start_end(std::string_view(out).substr(item(out, "1").span.start)).second, 100);
  auto se = [&](const char* id) {
    Span sp = item(out, id).span;
    return start_end(std::string_view(out).substr(sp.start, sp.end - sp.start));
  };
  EXPECT_EQ(se("2"), std::make_pair(std::int64_t{0}, std::int64_t{100}));
  EXPECT_EQ(se("3"), std::make_pair(std::int64_t{99}, std::int64_t{200}));
  EXPECT_EQ(se("4"), std::make_pair(std::int64_t{50}, std::int64_t{200}));
  EXPECT_EQ(out.find("<Start>0</Start>"), std::string::npos);  // a Start of 0 is not written
}

TEST(Ripple, OverlappingSpansAreMovedOneByOne) {
  // Item 2 sits inside item 1, whose span ends at item 2's closing tag.
  std::string s = "<VideoClipTrackItem ObjectID=\"1\"><Start>500</Start>" + item_text("VideoClipTrackItem", 2, 600, 700) +
                  "<End>800</End></VideoClipTrackItem>";
  // Item 2 is also listed twice, so a repeated id and an overlap meet in one call.
  std::vector<std::string> ids{"1", "2", "2"};
  EXPECT_EQ(ripple(s, ids, "0", Number(std::int64_t{0}), Number(std::int64_t{5})),
            ripple_one_by_one(s, ids, "0", Number(std::int64_t{0}), Number(std::int64_t{5})));
}

TEST(Ripple, ShiftMovesEndOnlyOrBoth) {
  const std::string s = "<a/>" + item_text("VideoClipTrackItem", 7, 10, 20) + "<b/>";
  std::string x = s;
  // With true only End moves, from 20 to 25. The white space between Start and End is dropped in
  // the rewrite.
  shift(x, "7", Number(std::int64_t{5}), true);
  EXPECT_EQ(x, "<a/>\t<VideoClipTrackItem ObjectID=\"7\" Version=\"8\">\n\t\t<Start>10</Start><End>25</End>\n"
               "\t</VideoClipTrackItem>\n<b/>");
  x = s;
  // With false both move: Start becomes 0 and is left out, End becomes 10.
  shift(x, "7", Number(std::int64_t{-10}), false);
  EXPECT_EQ(x, "<a/>\t<VideoClipTrackItem ObjectID=\"7\" Version=\"8\">\n\t\t<End>10</End>\n\t</VideoClipTrackItem>\n<b/>");
  // Unlike ripple, shift throws for an id that is not in the text.
  EXPECT_THROW(shift(x, "8", Number(std::int64_t{1}), false), ox::Error);
}

}  // namespace
}  // namespace remap
