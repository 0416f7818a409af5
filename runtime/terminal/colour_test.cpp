#include "runtime/terminal/colour.h"

#include <gtest/gtest.h>

namespace runtime::terminal {
namespace {

TEST(Colour, PairsAndAttributeNumbers) {
  struct Case {
    const char* pair;
    int attr;
    const char* canonical;
  } cases[] = {
      {"GR+/B", 30, "GR+/B"},   {"N/BG", 48, "N/BG"},     {"W+/B", 31, "W+/B"},
      {"N/W+", 120, "N+/W"},    {"W/R+", 79, "W+/R"},      {"W/R*", 199, "W/R*"},
      {"GR+/R", 78, "GR+/R"},   {"W/N", 7, "W/N"},        {"N/W", 112, "N/W"},
      {"w+/bg", 63, "W+/BG"},   {"+W/B", 31, "W+/B"},     {"BR/GR", 101, "BR/GR"},
      {"W+/N", 15, "W+/N"},     {"B+/W*", 249, "B+/W*"},  {"N/N", 0, "N/N"},
  };
  for (const auto& c : cases) {
    auto a = parse_colour_pair(c.pair);
    ASSERT_TRUE(a) << c.pair;
    EXPECT_EQ(*a, c.attr) << c.pair;
    EXPECT_EQ(colour_pair_text(*a), c.canonical) << c.pair;
    EXPECT_EQ(parse_colour_pair(colour_pair_text(*a)), *a) << c.pair;
  }
}

TEST(Colour, EveryAttributeRoundTrips) {
  for (int a = 0; a < 256; ++a)
    EXPECT_EQ(parse_colour_pair(colour_pair_text(static_cast<Attr>(a))), a) << a;
}

TEST(Colour, NumbersOrPairs) {
  EXPECT_EQ(parse_colour("30"), 30);
  EXPECT_EQ(parse_colour(" 48 "), 48);
  EXPECT_EQ(parse_colour("GR+/B"), 30);
  EXPECT_FALSE(parse_colour("256"));
  EXPECT_FALSE(parse_colour("XY/Q"));
  EXPECT_FALSE(parse_colour(""));
}

TEST(Colour, Sets) {
  auto set = parse_colour_set("GR+/B,W/R+,W+/B,W+/B,W+/B,W+/B");
  ASSERT_EQ(set.pairs.size(), 6u);
  EXPECT_EQ(set.at(ColourSet::kStandard), 30);
  EXPECT_EQ(set.at(ColourSet::kEnhanced), 79);  // "+" on either side brightens the foreground
  EXPECT_EQ(colour_set_text(parse_colour_set("N/W+,W/N,N/N,N/N,N/W+")), "N+/W,W/N,N/N,N/N,N+/W");
  auto short_set = parse_colour_set("W+/B");
  EXPECT_EQ(short_set.at(ColourSet::kUnselected), 31);  // falls back to the standard colour
}

}  // namespace
}  // namespace runtime::terminal
