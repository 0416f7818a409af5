// Alt-U: the dollar conversion window and the monthly conversion table
// CALC_MENS (the arithmetic is entry/compute/conversion.h).

#include "common/windows.h"
#include "entry/JANRUR.h"
#include "entry/page_loop.h"
#include "runtime/codepage/cp860.h"
#include "runtime/picture/picture.h"

namespace zep {
namespace {

using compute::Currency;
using runtime::Decimal;
using runtime::Value;
using runtime::codepage::cp860;
using runtime::form::Exit;
using runtime::form::Form;
using runtime::keys::Key;
using runtime::keys::KeyCode;

constexpr const char* kAmount = "@E 999,999,999.99";

// The monthly conversion table's columns: the label (7 characters: the
// totals row shows "TOTAIS."), reais and dollars, with "│" between them.
constexpr int kTableTop = 6;  // headings; separator on 7, rows 1..13 on 8..20
constexpr int kLabelCol = 11;
constexpr int kAmountCol[] = {19, 34};

}  // namespace

Decimal PageLoop::conversion_window(Decimal reais, int month, int row, int col, bool month_name) {
  // The window opens on the row below the field, or six rows above it when the field is on row 18
  // or lower. For example, row 20 gives top 14 and row 5 gives top 6. Its left edge is 20 columns
  // left of the field, and never less than 0.
  const int top = row >= 18 ? row - 6 : row + 1;
  const int left = col <= 20 ? 0 : col - 20;
  draw_conversion_window(ctx_, top, left);
  // Dollars are worked out before the form is built, so the second field shows the converted
  // amount as soon as the window opens.
  Decimal dollars = compute::reais_to_dollars(reais, month);
  // The month is kept as a double so it can be bound as the form's number variable; each valid
  // handler casts it back to int.
  double month_number = month;
  Form form(ctx_.console);
  form.options().colours = runtime::terminal::parse_colour_set(ctx_.colours.colour_set);
  // The month's name is written only when the caller asks for it: once at the start and again
  // after each accepted month.
  const auto show_name = [&] {
    if (month_name)
      ctx_.console.screen().write(top + 3, left + 9, compute::month_name(static_cast<int>(month_number)),
                                  static_cast<Attr>(ctx_.colours.COR_TEL2));
  };
  // Leaving the reais field recomputes dollars for the current month and redraws the form, so both
  // amounts stay paired; this field never refuses.
  form.add({.row = top + 1, .col = left + 7, .var = decimal_var(reais), .picture = kAmount, .valid = [&] {
              dollars = compute::reais_to_dollars(reais, static_cast<int>(month_number));
              form.show();
              return runtime::form::Verdict(true);
            }});
  // This field works the other way round: leaving it recomputes reais, and reais is the value the
  // window returns.
  form.add({.row = top + 2, .col = left + 7, .var = decimal_var(dollars), .picture = kAmount, .valid = [&] {
              reais = compute::dollars_to_reais(dollars, static_cast<int>(month_number));
              form.show();
              return runtime::form::Verdict(true);
            }});
  form.add(
      {.row = top + 3, .col = left + 5, .var = runtime::form::Var::of(month_number), .picture = "99", .valid = [&] {
         // A month outside 1..12 keeps the cursor in the field. An accepted month does not
         // recompute either amount until one of them is left again.
         if (month_number < 1 || month_number > 12) return runtime::form::Verdict(false);
         show_name();
         return runtime::form::Verdict(true);
       }});
  show_name();
  form.show();
  // Any exit but Esc goes back to reading, so the only way out is Esc, and the reais last computed
  // or typed are returned.
  while (form.read().exit != Exit::kEsc) {
  }
  FECHAJAN(ctx_, kConversionSlot);
  return reais;
}

std::optional<Decimal> PageLoop::monthly_conversion() {
  compute::MonthlyConversion& table = state_.CALC_MENS;
  table.begin_use();
  open_monthly_conversion_window(ctx_);
  runtime::terminal::Screen& s = ctx_.console.screen();
  const Attr text = static_cast<Attr>(ctx_.colours.COR_TEL1);
  const Attr frame = static_cast<Attr>(ctx_.colours.COR_TEL2);
  // The cell under the cursor is drawn in the colour set's enhanced colour, and the others in
  // COR_TEL1.
  const Attr enhanced =
      runtime::terminal::parse_colour_set(ctx_.colours.colour_set).at(runtime::terminal::ColourSet::kEnhanced);
  s.write(kTableTop, kLabelCol, cp860(" Mês   "), text);
  s.write(kTableTop, 18, cp860("│"), frame);
  s.write(kTableTop, kAmountCol[0], cp860("  Valor REAL  "), text);
  s.write(kTableTop, 33, cp860("│"), frame);
  s.write(kTableTop, kAmountCol[1], cp860(" Valor em US$ "), text);
  s.write(kTableTop + 1, kLabelCol, cp860("───────┼──────────────┼──────────────"), frame);
  // Column 0 shows reais and column 1 dollars; table row r sits on screen row kTableTop + 1 + r,
  // so row 1 is on row 8 and row 13 on row 20.
  const auto cell = [&](int r, int c, bool current) {
    s.write(kTableTop + 1 + r, kAmountCol[c], table.text(r, c == 0 ? Currency::kReais : Currency::kDollars),
            current ? enhanced : text);
  };
  // Redraws every label (cut to 7 characters), the separators and both amounts. It runs after each
  // entry, so every cell shows the table's current text.
  const auto all = [&] {
    for (int r = 1; r <= compute::MonthlyConversion::kRows; ++r) {
      s.write(kTableTop + 1 + r, kLabelCol, table.label(r).substr(0, 7), text);
      s.write(kTableTop + 1 + r, 18, cp860("│"), frame);
      s.write(kTableTop + 1 + r, 33, cp860("│"), frame);
      for (int c = 0; c < 2; ++c) cell(r, c, false);
    }
  };
  all();
  int row = 1, col = 0;
  // Each turn highlights the current cell and reads a key. move_in_table handles movement keys by
  // changing row and col; any other key goes to the switch.
  for (;;) {
    cell(row, col, true);
    s.set_cursor(kTableTop + 1 + row, kAmountCol[col]);
    const Key key = ctx_.console.read_key();
    const int old_row = row, old_col = col;
    std::optional<Decimal> entered;
    if (!move_in_table(key, compute::MonthlyConversion::kRows, row, col)) switch (key.code) {
        case KeyCode::kEsc: {
          FECHAJAN(ctx_, kConversionSlot);
          // Esc returns whatever table.handed_back() gives, which may be nullopt.
          return table.handed_back();
        }
        case KeyCode::kEnter:
        case KeyCode::kChar: {
          // The last row takes no entry: Enter, typed characters and Alt-S do nothing there.
          if (row == compute::MonthlyConversion::kRows) break;
          // An empty cell starts the edit from a zero Decimal.
          Decimal value = table.amount(row, col == 0 ? Currency::kReais : Currency::kDollars).value_or(Decimal());
          // A typed character is pushed back, so read_field receives it as the first key of the
          // edit.
          if (key.is_char()) ctx_.console.push_key(key);
          const runtime::form::ReadResult r = runtime::form::read_field(
              ctx_.console,
              {.row = kTableTop + 1 + row, .col = kAmountCol[col], .var = decimal_var(value), .picture = kAmount},
              {.colours = runtime::terminal::parse_colour_set(ctx_.colours.colour_set)});
          // Esc in the field drops the edit; any other exit makes the value an entry.
          if (r.exit != Exit::kEsc) entered = value;
          break;
        }
        default:
          // Alt-S opens the calculator; only when it returns true does its result become the
          // cell's entry.
          if (key == Key::alt('S') && row != compute::MonthlyConversion::kRows &&
              CALCULADORA(ctx_, state_.calculator, 9, state_.calculator.row, state_.calculator.col)) {
            // The result keeps its cents in the cell (the cell's own picture).
            entered = state_.calculator.result;
          }
          break;
      }
    if (entered) {
      table.enter(row, col == 0 ? Currency::kReais : Currency::kDollars, *entered);
      all();
    } else if (row != old_row || col != old_col) {
      cell(old_row, old_col, false);
    }
  }
}

}  // namespace zep
