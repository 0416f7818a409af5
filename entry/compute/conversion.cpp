/*
 * Carries out the 2008 dollar conversions. A month indexes a fixed table of rates held at four
 * decimals. The window's conversions divide or multiply by that rate without rounding. The monthly
 * table's enter stores a typed cent value and converts every month again from that column into the
 * other, then totals row 13. handed_back releases the reais total only after an entry made since
 * the last begin_use.
 */
#include "entry/compute/conversion.h"

#include <cstdint>
#include <cstdio>

#include "runtime/picture/picture.h"

namespace zep::compute {
namespace {

// Reais per US dollar in 2008, four decimals, January to December.
constexpr std::int64_t kTabDolar[12] = {17450, 17541, 16947, 16822, 16601, 16368,
                                        15910, 16389, 18125, 21551, 22800, 22616};
constexpr const char* kMonthAbbrev[12] = {"Jan", "Fev", "Mar", "Abr", "Mai", "Jun",
                                          "Jul", "Ago", "Set", "Out", "Nov", "Dez"};

constexpr const char* kMonthNames[12] = {"Janeiro  ", "Fevereiro", "Marco    ", "Abril    ",
                                         "Maio     ", "Junho    ", "Julho    ", "Agosto   ",
                                         "Setembro ", "Outubro  ", "Novembro ", "Dezembro "};

// Reais are column 0 and dollars column 1, so 1 - col(c) is always the other column.
std::size_t col(Currency c) { return c == Currency::kReais ? 0 : 1; }

// Rounded to four decimals, then cut to two: 1.23456 -> 1.23, 1.23996 -> 1.24.
Decimal table_cents(Decimal v) { return v.round(4).truncate(2); }

}  // namespace

Decimal dollar_rate(int month) {
  if (month < 1 || month > 12) return Decimal();
  // E.g. 17450 at four decimals is 1.7450; a month outside 1 to 12 gets 0.
  return Decimal::from_units(kTabDolar[month - 1], 4);
}

std::string month_name(int month) {
  return month >= 1 && month <= 12 ? kMonthNames[month - 1] : std::string(9, ' ');
}

Decimal reais_to_dollars(Decimal reais, int month) { return reais / dollar_rate(month); }
Decimal dollars_to_reais(Decimal dollars, int month) { return dollars * dollar_rate(month); }

std::string MonthlyConversion::label(int row) const {
  if (row == kRows) return "TOTAIS......";
  char buf[8];
  // "01-Jan " is seven characters plus the terminator, which exactly fills buf.
  std::snprintf(buf, sizeof buf, "%02d-%s ", row, kMonthAbbrev[row - 1]);
  return buf;
}

std::optional<Decimal> MonthlyConversion::amount(int row, Currency c) const {
  return cells_[static_cast<std::size_t>(row - 1)][col(c)];
}

std::string MonthlyConversion::text(int row, Currency c) const {
  const std::optional<Decimal> v = amount(row, c);
  return v ? runtime::picture::format(*v, kPicture) : std::string(14, ' ');
}

void MonthlyConversion::enter(int row, Currency c, Decimal value) {
  // Row 13 and rows outside 1 to 12 are ignored, so the totals row cannot be typed over.
  if (row < 1 || row >= kRows) return;
  const std::size_t from = col(c), to = 1 - from;
  cells_[static_cast<std::size_t>(row - 1)][from] = value.round(2);
  Decimal totals[2];
  // Each month's other column is derived again, not just the typed row. A blank typed cell counts
  // as 0 but stays blank, while its converted cell shows 0.00.
  for (int m = 1; m < kRows; ++m) {
    auto& cell = cells_[static_cast<std::size_t>(m - 1)];
    const Decimal given = cell[from].value_or(Decimal());
    cell[to] = table_cents(c == Currency::kReais ? reais_to_dollars(given, m) : dollars_to_reais(given, m));
    totals[from] += given;
    totals[to] += *cell[to];
  }
  // The totals add the cent values already held in the cells, so they match the visible column
  // sums.
  cells_[kRows - 1][from] = totals[from];
  cells_[kRows - 1][to] = totals[to];
  entered_ = true;
}

std::optional<Decimal> MonthlyConversion::handed_back() const {
  const std::optional<Decimal> total = amount(kRows, Currency::kReais);
  // Nothing is handed back without an entry since begin_use, or when the total is zero, so the
  // calling field keeps its value.
  if (!entered_ || !total || total->is_zero()) return std::nullopt;
  return total;
}

}  // namespace zep::compute
