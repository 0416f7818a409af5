#include "runtime/terminal/screen.h"

#include <algorithm>

#include "runtime/codepage/cp860.h"

namespace runtime::terminal {

Screen::Screen() : cells_(kRows * kCols) {}

Cell Screen::at(int row, int col) const {
  return inside(row, col) ? cells_[row * kCols + col] : Cell{};
}

void Screen::put(int row, int col, Cell cell) {
  if (!inside(row, col)) return;
  cells_[row * kCols + col] = cell;
  ++version_;
}

void Screen::write(int row, int col, std::string_view cp860, Attr attr) {
  for (std::size_t i = 0; i < cp860.size(); ++i)
    put(row, col + static_cast<int>(i), Cell{static_cast<std::uint8_t>(cp860[i]), attr});
  set_cursor(row, std::min(col + static_cast<int>(cp860.size()), kCols - 1));
  ++version_;
}

void Screen::fill(int top, int left, int bottom, int right, std::uint8_t ch, Attr attr) {
  for (int r = std::max(top, 0); r <= std::min(bottom, kRows - 1); ++r)
    for (int c = std::max(left, 0); c <= std::min(right, kCols - 1); ++c) cells_[r * kCols + c] = Cell{ch, attr};
  ++version_;
}

void Screen::paint(int top, int left, int bottom, int right, Attr attr) {
  for (int r = std::max(top, 0); r <= std::min(bottom, kRows - 1); ++r)
    for (int c = std::max(left, 0); c <= std::min(right, kCols - 1); ++c) cells_[r * kCols + c].attr = attr;
  ++version_;
}

SavedRegion Screen::save(int top, int left, int bottom, int right) const {
  SavedRegion region{top, left, bottom, right, {}};
  for (int r = top; r <= bottom; ++r)
    for (int c = left; c <= right; ++c) region.cells.push_back(at(r, c));
  return region;
}

void Screen::restore(const SavedRegion& region) {
  std::size_t i = 0;
  for (int r = region.top; r <= region.bottom; ++r)
    for (int c = region.left; c <= region.right; ++c) {
      if (i >= region.cells.size()) return;
      if (inside(r, c)) cells_[r * kCols + c] = region.cells[i];
      ++i;
    }
  ++version_;
}

void Screen::set_cursor(int row, int col) {
  cursor_row_ = std::clamp(row, 0, kRows - 1);
  cursor_col_ = std::clamp(col, 0, kCols - 1);
}

std::string Screen::row_text(int row) const { return text_at(row, 0, kCols); }

std::string Screen::text_at(int row, int col, int width) const {
  std::string out;
  for (int c = col; c < col + width; ++c) out += static_cast<char>(at(row, c).ch);
  return out;
}

std::string Screen::row_utf8(int row) const {
  std::string out;
  for (int c = 0; c < kCols; ++c) codepage::append_utf8(out, codepage::glyph(at(row, c).ch));
  return out;
}

std::string Screen::snapshot() const {
  std::string out;
  for (int r = 0; r < kRows; ++r) {
    out += row_utf8(r);
    out += '\n';
  }
  return out;
}

}  // namespace runtime::terminal
