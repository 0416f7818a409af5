#pragma once
// Template characters shared by display (picture.cpp) and entry
// (edit_buffer.cpp); not part of the library's face.

#include <string>

#include "runtime/picture/picture.h"

namespace runtime::picture {

// A position of a text template that takes a character of the value.
inline bool is_text_slot(char t) {
  switch (t) {
    case '9': case '#': case '!':
    case 'X': case 'x': case 'A': case 'a': case 'N': case 'n':
    case 'L': case 'l': case 'Y': case 'y':
      return true;
    default:
      return false;
  }
}

// A digit position of a number's template.
inline bool is_number_slot(char t) { return t == '9' || t == '#' || t == '$' || t == '*'; }

// The template a number is shown with: the picture's own, or one of the
// caller's width and decimals ("9999999.99" for 10 and 2).
inline std::string number_template(const Picture& p, const Options& o) {
  if (!p.tmpl.empty()) return p.tmpl;
  int width = o.width > 0 ? o.width : 10;
  int decimals = o.decimals > 0 ? o.decimals : 0;
  if (decimals == 0) return std::string(static_cast<std::size_t>(width), '9');
  int int_len = width - decimals - 1;
  if (int_len < 1) int_len = 1;
  return std::string(static_cast<std::size_t>(int_len), '9') + "." +
         std::string(static_cast<std::size_t>(decimals), '9');
}

std::string format_number(double value, const Picture& p, const Options& o);

}  // namespace runtime::picture
