#pragma once
// The printouts' row counter QLIN over the print stream: where a layout
// writes its cells, and the page break every layout uses.
//
// A layout fills rows from the top: within a row its cells are written in
// the order given (a cell left of the stream's column returns the carriage
// and overprints the line, print_stream.h), and the row counter moves on
// after the row's last cell. "A, then B" in one cell is B written where A
// ended, that is A and B as one text.
//
// A page break: " " at column 0 of the current row, the counter moves on,
// then the counter goes to 0 and "" is written at row 0, column 0, which
// emits form feed and carriage return.

#include <string>
#include <string_view>

#include "printing/print_stream.h"

namespace zep {

// The strings a printout prints with, set for each taxpayer of a run.
struct PrintStyle {
  std::string STRING0;   // normal pitch
  std::string STRING1;   // condensed pitch
  std::string LIN_DIV1;  // narrow divider: 80 "_" for the text printer, else 79 "-"
  std::string LIN_DIV2;  // wide divider: 135 "_" for the text printer, else 132 "-"
  int NROLINHAS = 60;    // page line limit of the annex
};

class Sheet {
 public:
  // `QLIN` is the run's row counter; it outlives the sheet and carries over
  // from one page set (and taxpayer) to the next.
  Sheet(printing::PrintStream& out, const PrintStyle& style, int& QLIN) : out_(out), style_(style), QLIN_(QLIN) {}

  const PrintStyle& style() const { return style_; }
  int& QLIN() { return QLIN_; }
  int row() const { return QLIN_; }

  // A cell of the current row.
  void cell(int col, std::string_view text) { out_.write(QLIN_, col, text); }
  void next_row() { ++QLIN_; }
  // A row of one cell.
  void line(int col, std::string_view text) {
    cell(col, text);
    next_row();
  }
  // Moves the counter to `row` and writes there (the run's final page
  // break writes "" at row 0).
  void write_at(int row, int col, std::string_view text) {
    QLIN_ = row;
    cell(col, text);
  }
  void page_break();
  // The counter and the stream both to row 0, column 0, nothing written.
  void reset_position();

 private:
  printing::PrintStream& out_;
  const PrintStyle& style_;
  int& QLIN_;
};

// Right-trimmed text (blanks only).
std::string_view trim_right(std::string_view text);

}  // namespace zep
