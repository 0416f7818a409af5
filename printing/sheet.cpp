#include "printing/sheet.h"

namespace zep {

void set_dividers(PrintStyle& style, bool text_printer) {
  style.LIN_DIV1 = text_printer ? std::string(80, '_') : std::string(79, '-');
  style.LIN_DIV2 = text_printer ? std::string(135, '_') : std::string(132, '-');
}

void Sheet::page_break() {
  line(0, " ");
  QLIN_ = 0;
  cell(0, "");
}

void Sheet::reset_position() {
  QLIN_ = 0;
  out_.reset_position();
}

void Sheet::laser_preamble() {
  QLIN_ = 0;
  cell(0,
       "\x1b&l74P"
       "\x1b(s0P");
}

std::string_view trim_right(std::string_view text) {
  const auto end = text.find_last_not_of(' ');
  return end == std::string_view::npos ? std::string_view{} : text.substr(0, end + 1);
}

}  // namespace zep
