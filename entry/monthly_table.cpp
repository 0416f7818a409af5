// Page 2: the twelve months' receipts and expenses (REND_RURAL) as a
// two-column table on rows 6-17, receipts in columns 32-45 and expenses in
// 47-60, the totals on row 19 and the loss-month marks at column 30.
//
// Only what a key changes is drawn again: a move repaints the cell left and
// the cell entered; an entry repaints its cell, the totals and the marks.

#include <cstdio>

#include "common/messages.h"
#include "common/windows.h"
#include "entry/JANRUR.h"
#include "entry/compute/computation.h"
#include "entry/page_loop.h"
#include "runtime/codepage/cp860.h"
#include "runtime/picture/picture.h"

namespace zep {
namespace {

using compute::Column;
using runtime::Decimal;
using runtime::Value;
using runtime::codepage::cp860;
using runtime::form::Exit;
using runtime::form::Form;
using runtime::form::KeyResult;
using runtime::keys::Key;
using runtime::keys::KeyCode;
using runtime::terminal::ColourSet;

constexpr int kFirstRow = 6;          // January
constexpr int kCellCol[] = {32, 47};  // receipts, expenses
constexpr int kCellWidth = 14;
constexpr const char* kAmount = "@E 999,999,999.99";

Column column_of(int col) { return col == 0 ? Column::kReceipts : Column::kExpenses; }

std::string cell_name(int month, int col) {
  char name[12];
  std::snprintf(name, sizeof name, "I3_%02d%s", month, col == 0 ? "OR" : "OD");
  return name;
}

}  // namespace

void PageLoop::show_page2_totals() {
  const Attr attr = static_cast<Attr>(ctx_.colours.COR_TEL1);
  runtime::terminal::Screen& s = ctx_.console.screen();
  s.write(19, 32, runtime::picture::format(decl_.I4_01, kAmount), attr);
  s.write(19, 47, runtime::picture::format(decl_.I4_02, kAmount), attr);
  // The loss-month marks follow the monthly amounts on the page, typed or
  // summed from the cash book.
  const compute::LossMonths marks = compute::VE_DESPESAS(compute::sums_of(decl_.REND_RURAL));
  for (int m = 0; m < 12; ++m)
    s.write(kFirstRow + m, 30, std::string(1, marks.MES_NEG[static_cast<std::size_t>(m)]), attr);
  s.write(23, 21, marks.any ? "* indica despesa maior que receita" : std::string(34, ' '), attr);
}

// Draws every cell (row and col < 0) or one cell, the cursor's in the
// enhanced colour.
void PageLoop::show_monthly_table(int row, int col) {
  const ColourSet set = runtime::terminal::parse_colour_set(ctx_.colours.colour_set);
  runtime::terminal::Screen& s = ctx_.console.screen();
  const auto cell = [&](int month, int c, bool current) {
    s.write(kFirstRow + month - 1, kCellCol[c], decl_.REND_RURAL.text(month, column_of(c)),
            current ? set.at(ColourSet::kEnhanced) : static_cast<Attr>(ctx_.colours.COR_TEL1));
  };
  if (row < 0) {
    const Attr attr = static_cast<Attr>(ctx_.colours.COR_TEL1);
    const Attr frame = static_cast<Attr>(ctx_.colours.COR_TEL2);
    s.write(4, 32, cp860("Valor Receitas"), attr);
    s.write(4, 46, cp860("│"), frame);
    s.write(4, 47, cp860("Valor Despesas"), attr);
    // The heading separator meets the page's right border.
    s.write(5, 32, cp860("──────────────┬──────────────┤"), frame);
    for (int m = 1; m <= 12; ++m)
      for (int c = 0; c < 2; ++c) cell(m, c, false);
    return;
  }
  cell(row, col, true);
  s.set_cursor(kFirstRow + row - 1, kCellCol[col]);
}

void PageLoop::edit_cell(int month, int col, std::optional<std::uint8_t> first) {
  const Column column = column_of(col);
  Decimal value = decl_.REND_RURAL.amount(month, column);
  const std::string name = cell_name(month, col);
  Form form(ctx_.console);
  form.options().colours = runtime::terminal::parse_colour_set(ctx_.colours.colour_set);
  form.add({.row = kFirstRow + month - 1,
            .col = kCellCol[col],
            .var = decimal_var(value),
            .picture = kAmount,
            .name = name,
            .valid = [this, &value, &name] { return fit(name.c_str(), value); }});
  bind_declaration_keys(form);
  form.bind(Key::alt('S'), [](const runtime::form::Active&) { return KeyResult::kContinue; });
  if (first) ctx_.console.push_key(Key::character(*first));
  const runtime::form::ReadResult r = form.read();
  if (r.exit == Exit::kEsc) return;  // the cell keeps its amount
  decl_.REND_RURAL.set_amount(month, column, value);
  if (pending_) return;  // a page key keeps the typing; the totals wait for the next change
  compute::compute_page2(decl_);
  show_page2_totals();
}

PageExit PageLoop::page2() {
  recompute();
  show_page2_totals();
  footer(2);
  show_monthly_table(-1, -1);
  int row = 1, col = 0;
  for (;;) {
    show_monthly_table(row, col);
    ctx_.console.screen().show_cursor(true);
    const Key key = ctx_.console.read_key();
    const int old_row = row, old_col = col;
    if (std::optional<PageExit> exit = page_exit_for_key(key)) {
      if (exit->kind == PageExitKind::kGoTo && !QUETEL(exit->page)) continue;
      show_monthly_table(-1, -1);
      return *exit;
    }
    if (!move_in_table(key, 12, row, col)) switch (key.code) {
        case KeyCode::kEnter:
        case KeyCode::kChar:
          if (decl_.SO_TOTAL) {
            edit_cell(row, col, key.is_char() ? std::optional<std::uint8_t>(key.ch) : std::nullopt);
            if (pending_) return *pending_;
          } else if (tools_.cash_book) {
            // The page's window closes first: the cash book and its
            // auxiliary table stand over the background alone.
            FECHAJAN(ctx_, kPageSlot);
            tools_.cash_book(col == 0 ? 'C' : 'D');
            if (tools_.lists_changed) tools_.lists_changed();
            draw_current();  // the cash book's window covered the page
            recompute();
            show_page2_totals();
            footer(2);
            show_monthly_table(-1, -1);
          }
          break;
        case KeyCode::kF12:
          if (tools_.help) tools_.help(cell_name(row, col));
          break;
        default:
          break;
      }
    if (key == Key::alt('A')) {
      decl_.SO_TOTAL = !decl_.SO_TOTAL;
      draw_mode_caption(ctx_, decl_.SO_TOTAL);
      footer(2);
    } else if (key == Key::alt('M')) {
      state_.CLIPTEX = Value(decl_.REND_RURAL.text(row, column_of(col)));
    } else if (key == Key::alt('C')) {
      // Only an amount that fits the cell is pasted, shown with the cell's
      // picture; anything else beeps and leaves the cell as it was.
      const std::string* text = state_.CLIPTEX ? std::get_if<std::string>(&*state_.CLIPTEX) : nullptr;
      const Decimal before = decl_.REND_RURAL.amount(row, column_of(col));
      const compute::FieldInfo* info = compute::find_field(compute::Record::kMain, cell_name(row, col));
      if (text == nullptr || !decl_.REND_RURAL.set_text(row, column_of(col), *text) ||
          (info != nullptr && !compute::check_fit(*info, decl_.REND_RURAL.amount(row, column_of(col))))) {
        decl_.REND_RURAL.set_amount(row, column_of(col), before);
        ctx_.console.backend().bell();
      }
    } else if (key == Key::alt('U')) {
      const Decimal reais = conversion_window(decl_.REND_RURAL.amount(row, column_of(col)), row, kFirstRow + row - 1,
                                              kCellCol[col], true);
      decl_.REND_RURAL.set_amount(row, column_of(col), reais);
      compute::compute_page2(decl_);
      show_page2_totals();
    } else if (key == Key::alt('S')) {
      (void)CALCULADORA(ctx_, state_.calculator, 9, state_.calculator.row, state_.calculator.col);
    } else if (field_ = cell_name(row, col); std::optional<PageExit> exit = declaration_key(key)) {
      return *exit;
    }
    if (row != old_row || col != old_col) {
      ctx_.console.screen().write(kFirstRow + old_row - 1, kCellCol[old_col],
                                  decl_.REND_RURAL.text(old_row, column_of(old_col)),
                                  static_cast<Attr>(ctx_.colours.COR_TEL1));
    }
  }
}

}  // namespace zep
