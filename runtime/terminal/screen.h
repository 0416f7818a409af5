#pragma once
// The program's own 25 × 80 screen: cells of a code-page-860 byte and an
// attribute, a cursor that can be hidden. Everything draws here; a Backend
// only shows it. Rows 0 to 24, columns 0 to 79; writes outside are clipped.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/terminal/colour.h"

namespace runtime::terminal {

struct Cell {
  std::uint8_t ch = ' ';
  Attr attr = 7;
  friend bool operator==(const Cell&, const Cell&) = default;
};

// A rectangle of cells taken off the screen to be put back later.
struct SavedRegion {
  int top = 0, left = 0, bottom = -1, right = -1;  // inclusive
  std::vector<Cell> cells;                          // row by row
};

class Screen {
 public:
  static constexpr int kRows = 25;
  static constexpr int kCols = 80;

  Screen();

  Cell at(int row, int col) const;
  void put(int row, int col, Cell cell);
  // Writes code-page-860 text from (row, col) rightwards, clipped at column
  // 79 (no wrapping); leaves the cursor after the last character written.
  void write(int row, int col, std::string_view cp860, Attr attr);
  // Fills the rectangle (inclusive corners) with one character.
  void fill(int top, int left, int bottom, int right, std::uint8_t ch, Attr attr);
  // Changes only the attributes of a rectangle (shadows, highlights).
  void paint(int top, int left, int bottom, int right, Attr attr);
  void clear(Attr attr = 7) { fill(0, 0, kRows - 1, kCols - 1, ' ', attr); }

  SavedRegion save(int top, int left, int bottom, int right) const;
  void restore(const SavedRegion& region);

  void set_cursor(int row, int col);
  int cursor_row() const { return cursor_row_; }
  int cursor_col() const { return cursor_col_; }
  void show_cursor(bool visible) { cursor_visible_ = visible; }
  bool cursor_visible() const { return cursor_visible_; }

  // The row's 80 bytes in code page 860.
  std::string row_text(int row) const;
  // The row in UTF-8 (for tests and logs).
  std::string row_utf8(int row) const;
  // All rows in UTF-8, one line each, trailing blanks kept.
  std::string snapshot() const;
  // Code-page-860 text of a piece of a row.
  std::string text_at(int row, int col, int width) const;
  Attr attr_at(int row, int col) const { return at(row, col).attr; }

  // Bumped by every change; a back-end redraws only when it moved.
  std::uint64_t version() const { return version_; }

 private:
  static bool inside(int row, int col) { return row >= 0 && row < kRows && col >= 0 && col < kCols; }
  std::vector<Cell> cells_;
  int cursor_row_ = 0;
  int cursor_col_ = 0;
  bool cursor_visible_ = true;
  std::uint64_t version_ = 0;
};

}  // namespace runtime::terminal
