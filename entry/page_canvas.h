#pragma once
// A drawing of a window built cell by cell and turned into one window text
// (common/windows.h) with its colour switches: box lines are drawn as
// connections between cells, so crossings and corners come out as the right
// box character; captions are written over them.
//
// Colours of a cell, in the window's three colours: a caption in colour 1
// (text), a box line or a shade in colour 2 (frame), a blank inside a box in
// colour 1 and a blank outside every box in colour 3 (fill).

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zep {

class PageCanvas {
 public:
  enum class Tone : std::uint8_t { kAuto, kText, kFrame, kFill };

  // The window's rectangle in screen positions (inclusive).
  PageCanvas(int top, int left, int bottom, int right);

  // A caption (UTF-8) from a screen position; each cell it covers takes `tone`.
  void text(int row, int col, std::string_view utf8, Tone tone = Tone::kText);
  // One glyph (UTF-8) over whatever the lines make of the cell, in the frame colour.
  void glyph(int row, int col, std::string_view utf8);
  // Lines between cells; a box marks its inside.
  void hline(int row, int from, int to);
  void vline(int col, int from, int to);
  void box(int top, int left, int bottom, int right);
  // Colours a stretch of cells without changing them.
  void tone(int row, int col, int length, Tone tone);

  // The colour switches the text, frame and fill roles are written with
  // (kColour1, kColour2, kColour3 unless changed).
  void set_switches(char text, char frame, char fill) { switches_ = {text, frame, fill}; }

  // The window text (code page 860 with colour switches) of rows first..last.
  std::string window_text(int first, int last) const;
  std::string window_text() const { return window_text(top_, bottom_); }

 private:
  struct Cell {
    char ch = 0;  // 0: the lines' character, or a blank
    std::uint8_t lines = 0;
    Tone tone = Tone::kAuto;
    bool inside = false;
  };
  Cell* at(int row, int col);
  std::array<char, 3> switches_{'\x01', '\x02', '\x03'};
  int top_, left_, bottom_, right_;
  std::vector<Cell> cells_;
};

}  // namespace zep
