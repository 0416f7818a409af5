#pragma once
// The dollar conversions of the entry pages: the 2008 monthly rates
// TAB_DOLAR (reais per US dollar), the conversion window's arithmetic, and
// the monthly conversion table CALC_MENS.
//
// The window keeps its amounts unrounded (dollars 10.00 in October are
// reais 21.551, which a page-3 field keeps until it is stored). The table
// holds cents: each converted amount is rounded to four decimals and then
// cut to two (100.00 reais in January: 57.306590... -> 57.3066 -> 57.30).

#include <array>
#include <optional>
#include <string>

#include "runtime/base/decimal.h"

namespace zep::compute {

using runtime::Decimal;

// TAB_DOLAR[month]; 0 for a month outside 1 to 12 (a conversion by it gives 0).
Decimal dollar_rate(int month);
// The month's name as the conversion aids show it, nine characters
// ("Marco    "); blanks for a month outside 1 to 12.
std::string month_name(int month);

// The conversion window: reais / rate and dollars x rate, unrounded.
Decimal reais_to_dollars(Decimal reais, int month);
Decimal dollars_to_reais(Decimal dollars, int month);

enum class Currency { kReais, kDollars };

// CALC_MENS: 13 rows of (label, reais, dollars). Rows 1 to 12 are the
// months ("01-Jan ", label then a blank), row 13 the totals
// ("TOTAIS......"). An amount is blank until the first completed entry of
// the table fills its column. One table lives for as long as the declaration
// command runs, across taxpayers, keeping the amounts of its last use.
class MonthlyConversion {
 public:
  static constexpr int kRows = 13;
  static constexpr const char* kPicture = "@E 999,999,999.99";

  // REQUIRES: 1 <= row <= 13.
  std::string label(int row) const;
  std::optional<Decimal> amount(int row, Currency c) const;
  // "@E 999,999,999.99", or 14 blanks for a blank amount.
  std::string text(int row, Currency c) const;

  // A new opening of the table: no entry completed yet.
  void begin_use() { entered_ = false; }
  // A completed entry of `value` (kept to the cent, as its cell shows it) in
  // row 1 to 12: every month's other currency is converted from this
  // column (a blank amount counts as 0), then row 13 totals both columns.
  // Row 13 is not entered: nothing changes.
  void enter(int row, Currency c, Decimal value);
  // What the field that opened the table takes on closing: the reais total
  // when an entry was completed during this use and that total is not 0.
  std::optional<Decimal> handed_back() const;

 private:
  std::array<std::array<std::optional<Decimal>, 2>, kRows> cells_{};
  bool entered_ = false;
};

}  // namespace zep::compute
