/*
 * Composes a rectangle of screen cells before anything is shown, then flattens it into one string
 * for a window. Each cell keeps a character, a tone, its line connections and whether a box covers
 * it. text and glyph write characters; hline, vline and box OR connection bits into cells, so
 * lines that cross or touch join up. window_text then picks each cell's character and colour.
 */
#include "entry/page_canvas.h"

#include "common/windows.h"
#include "runtime/codepage/cp860.h"

namespace zep {
namespace {

using runtime::codepage::cp860;

constexpr std::uint8_t kUp = 1, kDown = 2, kLeft = 4, kRight = 8;

// The box character of each set of connections (up 1, down 2, left 4,
// right 8), in UTF-8.
constexpr const char* kLineGlyphs[16] = {" ", "│", "│", "│", "─", "┘", "┐", "┤",
                                         "─", "└", "┌", "├", "─", "┴", "┬", "┼"};

// The mask indexes the table directly: up+down+right = 1+2+8 = 11 gives "├". Only the first byte
// of the code page 860 form is kept.
char line_glyph(std::uint8_t lines) { return cp860(kLineGlyphs[lines & 15])[0]; }

}  // namespace

PageCanvas::PageCanvas(int top, int left, int bottom, int right)
    : top_(top),
      left_(left),
      bottom_(bottom),
      right_(right),
      cells_(static_cast<std::size_t>((bottom - top + 1) * (right - left + 1))) {}

// Cells outside the rectangle give nullptr, so every writer clips silently. On a canvas of columns
// 9-70 (width 62) with top row 5, cell (6,10) is 1×62+1 = 63.
PageCanvas::Cell* PageCanvas::at(int row, int col) {
  if (row < top_ || row > bottom_ || col < left_ || col > right_) return nullptr;
  return &cells_[static_cast<std::size_t>((row - top_) * (right_ - left_ + 1) + (col - left_))];
}

void PageCanvas::text(int row, int col, std::string_view utf8, Tone tone) {
  for (char c : cp860(utf8)) {
    if (Cell* cell = at(row, col++)) {
      cell->ch = c;
      cell->tone = tone;
    }
  }
}

void PageCanvas::glyph(int row, int col, std::string_view utf8) { text(row, col, utf8, Tone::kFrame); }

// Each end connects only inward. From 2 to 4, column 2 gets right, column 3 left and right (12,
// "─"), and column 4 left. A vline through column 3 adds up and down (15, "┼").
void PageCanvas::hline(int row, int from, int to) {
  for (int c = from; c <= to; ++c)
    if (Cell* cell = at(row, c))
      cell->lines |= static_cast<std::uint8_t>((c > from ? kLeft : 0) | (c < to ? kRight : 0));
}

void PageCanvas::vline(int col, int from, int to) {
  for (int r = from; r <= to; ++r)
    if (Cell* cell = at(r, col)) cell->lines |= static_cast<std::uint8_t>((r > from ? kUp : 0) | (r < to ? kDown : 0));
}

void PageCanvas::box(int top, int left, int bottom, int right) {
  hline(top, left, right);
  hline(bottom, left, right);
  vline(left, top, bottom);
  vline(right, top, bottom);
  for (int r = top; r <= bottom; ++r)
    for (int c = left; c <= right; ++c)
      if (Cell* cell = at(r, c)) cell->inside = true;
}

void PageCanvas::tone(int row, int col, int length, Tone tone) {
  for (int i = 0; i < length; ++i)
    if (Cell* cell = at(row, col + i)) cell->tone = tone;
}

// first and last index the cells directly, not through at(), so they must lie within top..bottom.
std::string PageCanvas::window_text(int first, int last) const {
  std::string out;
  char current = 0;
  const int width = right_ - left_ + 1;
  for (int r = first; r <= last; ++r) {
    for (int c = 0; c < width; ++c) {
      const Cell& cell = cells_[static_cast<std::size_t>((r - top_) * width + c)];
      char ch = cell.ch;
      Tone tone = cell.tone;
      // A written character hides any lines under it.
      if (ch == 0) ch = cell.lines != 0 ? line_glyph(cell.lines) : ' ';
      if (tone == Tone::kAuto) {
        if (cell.lines != 0 && cell.ch == 0)
          tone = Tone::kFrame;
        else
          tone = cell.inside ? Tone::kText : Tone::kFill;
      }
      // A switch character is emitted only when the tone's switch changes.
      const char sw = switches_[tone == Tone::kFrame ? 1 : tone == Tone::kFill ? 2 : 0];
      if (sw != current) {
        out += sw;
        current = sw;
      }
      out += ch;
    }
  }
  return out;
}

}  // namespace zep
