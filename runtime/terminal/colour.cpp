#include "runtime/terminal/colour.h"

#include <cctype>

namespace runtime::terminal {
namespace {

// Colour letters in attribute order 0-7.
constexpr const char* kNames[] = {"N", "B", "G", "BG", "R", "BR", "GR", "W"};

// One side of a pair without its "+" and "*": "GR" -> 6, "" -> 0 (black).
std::optional<int> colour_number(const std::string& letters) {
  if (letters.empty()) return 0;
  for (int i = 0; i < 8; ++i)
    if (letters == kNames[i]) return i;
  // The classic engines also accept "RB" and "GB".
  if (letters == "RB") return 5;
  if (letters == "GB") return 3;
  if (letters == "U" || letters == "I" || letters == "X") return letters == "I" ? 7 : 0;
  return std::nullopt;
}

}  // namespace

std::optional<Attr> parse_colour_pair(std::string_view pair) {
  bool bright_fg = false, bright_bg = false;
  std::string sides[2];
  int side = 0;
  for (char c : pair) {
    if (c == '+') {
      bright_fg = true;
    } else if (c == '*') {
      bright_bg = true;
    } else if (c == '/') {
      if (++side > 1) return std::nullopt;
    } else if (c != ' ') {
      if (!std::isalpha(static_cast<unsigned char>(c))) return std::nullopt;
      sides[side] += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
  }
  auto fg = colour_number(sides[0]);
  auto bg = colour_number(sides[1]);
  if (!fg || !bg) return std::nullopt;
  return make_attr(*fg + (bright_fg ? 8 : 0), *bg + (bright_bg ? 8 : 0));
}

std::string colour_pair_text(Attr attr) {
  int fg = foreground(attr), bg = background(attr);
  std::string out = kNames[fg & 7];
  if (fg & 8) out += '+';
  out += '/';
  out += kNames[bg & 7];
  if (bg & 8) out += '*';
  return out;
}

std::optional<Attr> parse_colour(std::string_view text) {
  std::size_t b = text.find_first_not_of(' ');
  if (b == std::string_view::npos) return std::nullopt;
  std::size_t e = text.find_last_not_of(' ');
  std::string_view t = text.substr(b, e - b + 1);
  bool digits = true;
  for (char c : t) digits = digits && std::isdigit(static_cast<unsigned char>(c));
  if (!digits) return parse_colour_pair(t);
  if (t.size() > 3) return std::nullopt;
  int n = std::stoi(std::string(t));
  if (n > 255) return std::nullopt;
  return static_cast<Attr>(n);
}

Attr ColourSet::at(int slot) const {
  if (slot >= 0 && slot < static_cast<int>(pairs.size())) return pairs[slot];
  return pairs.empty() ? make_attr(7, 0) : pairs[0];
}

ColourSet parse_colour_set(std::string_view text) {
  ColourSet set;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t comma = text.find(',', start);
    std::string_view item = text.substr(start, comma == std::string_view::npos ? text.npos : comma - start);
    auto attr = parse_colour(item);
    set.pairs.push_back(attr ? *attr : make_attr(7, 0));
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  return set;
}

std::string colour_set_text(const ColourSet& set) {
  std::string out;
  for (std::size_t i = 0; i < set.pairs.size(); ++i) {
    if (i) out += ',';
    out += colour_pair_text(set.pairs[i]);
  }
  return out;
}

}  // namespace runtime::terminal
