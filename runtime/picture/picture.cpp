#include "runtime/picture/picture.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "runtime/codepage/cp860.h"
#include "runtime/picture/template.h"

namespace runtime::picture {
namespace {

std::string format_text(const std::string& value, const Picture& p) {
  std::string s = p.upper ? codepage::upper(value) : value;
  if (!p.tmpl.empty()) {
    std::string out;
    std::size_t next = 0;  // next character of s
    for (char t : p.tmpl) {
      if (!is_text_slot(t)) {
        out += t;
        if (!p.r) ++next;  // without R a literal stands in for a stored character
        continue;
      }
      char c = next < s.size() ? s[next] : ' ';
      ++next;
      out += t == '!' ? static_cast<char>(codepage::upper(static_cast<std::uint8_t>(c))) : c;
    }
    s = std::move(out);
  }
  if (p.scroll > 0) s.resize(static_cast<std::size_t>(p.scroll), ' ');
  return s;
}

std::string format_logical(bool value, const Picture& p) {
  bool yn = p.yes_no || p.tmpl.find_first_of("Yy") != std::string::npos;
  if (yn) return value ? "Y" : "N";
  return value ? "T" : "F";
}

}  // namespace

Picture Picture::parse(std::string_view text) {
  Picture p;
  if (text.empty() || text[0] != '@') {
    p.tmpl = std::string(text);
    return p;
  }
  std::size_t blank = text.find(' ');
  std::string_view functions = text.substr(1, blank == std::string_view::npos ? std::string_view::npos : blank - 1);
  if (blank != std::string_view::npos) p.tmpl = std::string(text.substr(blank + 1));
  for (std::size_t i = 0; i < functions.size(); ++i) {
    switch (functions[i]) {
      case 'E': case 'e': p.e = true; break;
      case 'R': case 'r': p.r = true; break;
      case 'Z': case 'z': p.z = true; break;
      case '!': p.upper = true; break;
      case 'D': case 'd': p.date = true; break;
      case 'K': case 'k': p.clear = true; break;
      case 'Y': case 'y': p.yes_no = true; break;
      case 'S': case 's': {
        int n = 0;
        while (i + 1 < functions.size() && functions[i + 1] >= '0' && functions[i + 1] <= '9') {
          if (n < 10000) n = n * 10 + (functions[i + 1] - '0');
          ++i;
        }
        p.scroll = n;
        break;
      }
      default: break;  // unknown letters are ignored
    }
  }
  return p;
}

DecimalText decimal_text(double value, int decimals) {
  if (!std::isfinite(value)) return {};
  const Decimal exact = Decimal::from_double(value);
  if (exact.saturated()) return {};  // beyond what any template shows
  const Decimal::Digits d = exact.digits(decimals);
  return {d.negative, d.int_digits, d.frac_digits};
}

double round_to(double value, int decimals) {
  DecimalText d = decimal_text(value, decimals);
  if (d.int_digits.empty()) return value;
  std::string text = (d.negative ? "-" : "") + d.int_digits + "." + d.frac_digits;
  return std::strtod(text.c_str(), nullptr);
}

namespace {

// Decimals of a number's template: the slots after its point.
int template_decimals(const std::string& t) {
  const std::size_t point = t.find('.');
  int decimals = 0;
  if (point != std::string::npos)
    for (std::size_t i = point + 1; i < t.size(); ++i) decimals += is_number_slot(t[i]);
  return decimals;
}

// The digits of a number already rounded to the template's decimals, placed
// in the template t.
std::string place_number(const DecimalText& d, const Picture& p, const std::string& t) {
  const std::size_t point = t.find('.');
  const std::string overflow(t.size(), '*');
  if (d.int_digits.empty()) return overflow;
  bool zero = d.int_digits == "0" && d.frac_digits.find_first_not_of('0') == std::string::npos;
  if (p.z && zero) return std::string(t.size(), ' ');

  std::string out = t;
  const std::size_t int_end = point == std::string::npos ? t.size() : point;
  if (point != std::string::npos) {
    std::size_t k = 0;
    for (std::size_t i = point + 1; i < t.size(); ++i)
      if (is_number_slot(t[i])) out[i] = d.frac_digits[k++];
    if (p.e) out[point] = ',';
  }
  // A lone "0" before the point needs an integer slot; ".99" shows 0.5 as ".50".
  std::string digits = d.int_digits;
  bool has_int_slot = false;
  for (std::size_t i = 0; i < int_end; ++i) has_int_slot |= is_number_slot(t[i]);
  if (digits == "0" && !has_int_slot) digits.clear();

  std::size_t left = digits.size();  // digits still to place, taken from the right
  std::size_t leftmost = int_end;    // position of the leftmost digit placed
  for (std::size_t i = int_end; i-- > 0;) {
    if (is_number_slot(t[i])) {
      if (left > 0) {
        out[i] = digits[--left];
        leftmost = i;
      } else {
        out[i] = ' ';
      }
    } else if (t[i] == ',') {
      out[i] = left > 0 ? (p.e ? '.' : ',') : ' ';
    }
  }
  if (left > 0) return overflow;
  if (d.negative) {
    std::size_t i = leftmost;
    while (i > 0 && !is_number_slot(t[i - 1]) && t[i - 1] != ',') --i;
    if (i == 0) return overflow;
    out[i - 1] = '-';
  }
  return out;
}

}  // namespace

std::string format_number(double value, const Picture& p, const Options& o) {
  const std::string t = number_template(p, o);
  return place_number(decimal_text(value, template_decimals(t)), p, t);
}

std::string format(const Value& value, const Picture& picture, const Options& options) {
  if (const auto* s = std::get_if<std::string>(&value)) return format_text(*s, picture);
  if (const auto* n = std::get_if<double>(&value)) return format_number(*n, picture, options);
  if (const auto* d = std::get_if<Date>(&value)) return d->to_text(options.two_digit_year);
  return format_logical(std::get<bool>(value), picture);
}

std::string format(const Value& value, std::string_view picture, const Options& options) {
  return format(value, Picture::parse(picture), options);
}

std::string format(const Decimal& value, const Picture& picture, const Options& options) {
  const std::string t = number_template(picture, options);
  const Decimal::Digits d = value.digits(template_decimals(t));
  return place_number({d.negative, d.int_digits, d.frac_digits}, picture, t);
}

std::string format(const Decimal& value, std::string_view picture, const Options& options) {
  return format(value, Picture::parse(picture), options);
}

std::optional<Decimal> read_number(std::string_view shown, const Picture& picture) {
  std::string plain;
  for (char c : shown) {
    if (picture.e ? c == '.' : c == ',') continue;  // thousands separators
    plain += picture.e && c == ',' ? '.' : c;
  }
  if (plain.find_first_not_of(' ') == std::string::npos) return Decimal();  // a blank (Z) field
  return Decimal::parse(plain);
}

}  // namespace runtime::picture
