#pragma once
// Pictures: how a value is shown on the screen or in a printout, and how an
// entry field edits it (edit_buffer.h). A picture is an optional function part
// — "@" and letters, either case, ended by a blank or by the end — then a
// template:
//
//   "@E 999,999,999.99"   functions E; template 999,999,999.99
//   "@S44"                function S with 44; no template
//   "9"  "!"              no functions; a template only
//
// Functions:
//   E    decimal comma and thousands point (1234567.89 -> "1.234.567,89")
//   R    template characters that are not slots are shown but not stored
//        (the CPF "11144477735" with "@R 999.999.999-99" -> "111.444.777-35")
//   Z    a number that shows as zero shows as blanks
//   !    text in upper case (code page 860 letters included)
//   S n  the field is n columns wide and scrolls over a longer text
//   D    a date
//   K    in an entry field, the first character typed clears the field
//   Y    a logical shows Y/N instead of T/F
// Template slots: 9 digit (and the sign of a number), # digit, blank or sign,
// X any character, ! any character in upper case, A letter, N letter or digit,
// L logical T/F/Y/N, Y logical Y/N. In a number's template "." is the decimal
// point and "," the thousands separator; any other character is a literal.
//
// Numbers are rounded half away from zero to the template's decimals, on the
// decimal form of the double (15 significant digits), so 2.675 gives 2.68 and
// 1.005 gives 1.01 although neither is exact in binary. A minus sign takes the
// position just left of the first digit; a value that does not fit fills the
// whole width with "*". A number without a template is shown as a field of the
// caller's width and decimals (the table field's, or 10 and 0).

#include <string>
#include <string_view>

#include <optional>

#include "runtime/base/decimal.h"
#include "runtime/base/value.h"

namespace runtime::picture {

struct Picture {
  bool e = false;       // E
  bool r = false;       // R
  bool z = false;       // Z
  bool upper = false;   // !
  bool date = false;    // D
  bool clear = false;   // K
  bool yes_no = false;  // Y
  int scroll = 0;       // S n; 0 without S or without a number
  std::string tmpl{};   // the template as written; empty when there is none

  // Never fails: an unknown function letter is ignored, as the classic
  // engines do.
  static Picture parse(std::string_view text);
};

// Settings that change how values look, fixed by the caller.
struct Options {
  bool two_digit_year = false;  // dates as dd/mm/yy
  // A number shown without a template: total width (sign and point
  // included) and decimals, like a table field N(width, decimals).
  int width = 10;
  int decimals = 0;
};

// The value as the picture shows it, in code page 860. Texts keep their own
// length unless the template or S gives one; dates are dd/mm/yyyy (blanks and
// slashes for the empty date); logicals T/F (Y/N with a Y template or function).
std::string format(const Value& value, const Picture& picture, const Options& options = {});
std::string format(const Value& value, std::string_view picture, const Options& options = {});

// An exact amount as the picture shows it: rounded half away from zero to
// the template's decimals, asterisks when it does not fit, as for a double.
std::string format(const Decimal& value, const Picture& picture, const Options& options = {});
std::string format(const Decimal& value, std::string_view picture, const Options& options = {});

// The amount a number shown with `picture` stands for: thousands separators
// dropped, the decimal comma of E read as the point ("1.234,50" is 1234.5),
// an all-blank text is 0. nullopt for a text that is not a number, above all
// the asterisks of a value too wide for its picture, which stand for no value.
std::optional<Decimal> read_number(std::string_view shown, const Picture& picture);

// A number rounded half away from zero to some decimals, judged on its
// 15-significant-digit decimal form (so round_to(2.675, 2) is 2.68).
double round_to(double value, int decimals);

// The decimal digits of |value| rounded as round_to does: the integer digits
// without leading zeros ("0" for none) and exactly `decimals` fraction
// digits; negative is false when the rounded value is zero. Empty int_digits
// for a value that is not finite or beyond about 1.7e26 (Decimal's limit);
// round_to gives such a value back unchanged. At most 12 decimals.
struct DecimalText {
  bool negative = false;
  std::string int_digits{};
  std::string frac_digits{};
};
DecimalText decimal_text(double value, int decimals);

}  // namespace runtime::picture
