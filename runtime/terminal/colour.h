#pragma once
// Colours as the program writes them. An attribute is foreground + 16 ×
// background, each 0 to 15 (8 to 15 the bright forms). A colour pair is the
// text form "FG/BG" with the letters N black, B blue, G green, BG cyan, R red,
// BR magenta, GR brown, W white; a "+" anywhere makes the foreground bright
// and a "*" anywhere the background bright (blinking is off). "30" is
// "GR+/B", "48" is "N/BG", "N/W+" is attribute 120.
// A colour set is pairs separated by commas in the order standard, enhanced,
// border, background, unselected (and a sixth where a caller uses one).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace runtime::terminal {

using Attr = std::uint8_t;

constexpr Attr make_attr(int fg, int bg) { return static_cast<Attr>((fg & 15) | ((bg & 15) << 4)); }
constexpr int foreground(Attr a) { return a & 15; }
constexpr int background(Attr a) { return a >> 4; }

// "GR+/B" -> 30. Letters in either case, blanks ignored; an empty side is
// black. nullopt for a letter that names no colour.
std::optional<Attr> parse_colour_pair(std::string_view pair);
// 30 -> "GR+/B"; a bright background is written with "*": 120 -> "N+/W",
// 248 -> "N+/W*".
std::string colour_pair_text(Attr attr);
// Text of an attribute number or a colour pair: "30" and "GR+/B" both give 30.
std::optional<Attr> parse_colour(std::string_view text);

struct ColourSet {
  enum Slot { kStandard = 0, kEnhanced = 1, kBorder = 2, kBackground = 3, kUnselected = 4 };
  std::vector<Attr> pairs;  // as many as were given
  // The pair in a slot; a missing slot falls back to the standard colour.
  Attr at(int slot) const;
};

// "N/W+,W/N,N/N,N/N,N/W+" -> five attributes; an empty or bad item is
// skipped as the usual engines do (the slot keeps the default "W/N").
ColourSet parse_colour_set(std::string_view text);
std::string colour_set_text(const ColourSet& set);

}  // namespace runtime::terminal
