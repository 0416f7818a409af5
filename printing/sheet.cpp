#include "printing/sheet.h"

namespace zep {

void Sheet::page_break() {
  line(0, " ");
  QLIN_ = 0;
  cell(0, "");
}

void Sheet::reset_position() {
  QLIN_ = 0;
  out_.reset_position();
}

std::string_view trim_right(std::string_view text) {
  const auto end = text.find_last_not_of(' ');
  return end == std::string_view::npos ? std::string_view{} : text.substr(0, end + 1);
}

}  // namespace zep
