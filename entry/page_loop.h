#pragma once
// The page loop of the open declaration (GETRURAL) with what it works on
// made replaceable: the lists it recomputes from, the lists of pages 1, 5,
// 6 and 7, the cash book of page 2, the status look-up of page 1 and the
// help texts. GETRURAL lends it the real ones over the scratch tables; the
// tests lend fakes.
//
// Navigation state: TELA (the page shown or about to be), TELANT (the page
// drawn last; 0 before the first). A page is drawn only when TELA differs
// from TELANT. Every page's entry answers a PageExit; `stay` starts the same
// page's entry again without drawing it.
//
// Invariants:
//  (1) TELA is 1..7 and never 2 for a declaration abroad;
//  (2) at most one drop-down, conversion window or help window is open at a
//      time, and each is closed before the key that opened it is answered.

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "common/context.h"
#include "entry/GETRURAL.h"
#include "entry/compute/conversion.h"
#include "entry/compute/declaration.h"
#include "entry/compute/lists.h"
#include "entry/page_exit.h"
#include "maintenance/calculator.h"
#include "runtime/base/value.h"
#include "runtime/form/form.h"

namespace zep {

// An amount edited through a form field (fields hold doubles; the amount
// takes the typed value exactly).
runtime::form::Var decimal_var(runtime::Decimal& d);

// The cursor keys of a two-column table of rows 1..last (page 2, the
// monthly conversion table): Up, Down, PgUp, PgDn, Ctrl-PgUp, Ctrl-PgDn move
// the row; Home, Left, Ctrl-Left, Ctrl-Home go to column 0 and End, Right,
// Ctrl-Right to column 1; Ctrl-End does nothing. False for other keys.
bool move_in_table(const runtime::keys::Key& key, int last, int& row, int& col);

// What the page loop is lent besides the declaration.
struct PageTools {
  // The lists the computation reads; nullptr: none (empty lists).
  const compute::DeclarationLists* lists = nullptr;
  // A list was edited: what `lists` caches of it is read again.
  std::function<void()> lists_changed{};
  // The lists of pages 1 (properties), 5 (assets), 6 (debts) and 7 (notes),
  // by page number; nullptr: the page shows its empty frame.
  std::array<PageList*, 8> page_lists{};
  // Page 2 in cash-book mode: the cash book of 'C' receipts or 'D' expenses.
  std::function<void(char type)> cash_book{};
  // Page 1's status: the description of a code (13 characters), nullopt for
  // an unknown code; the pop-up list of the statuses, nullopt when left.
  std::function<std::optional<std::string>(int code)> status_description{};
  std::function<std::optional<int>()> choose_status{};
  // A help text by key ("GERAL", "TELA03", a field's name, "FUNCOES").
  std::function<void(std::string_view key)> help{};
};

// What the declaration command keeps from one taxpayer to the next.
struct PageLoopState {
  compute::MonthlyConversion CALC_MENS;
  CalculatorState calculator;
  std::optional<runtime::Value> CLIPTEX;  // the clipboard of Alt-M, Alt-C
};

class PageLoop {
 public:
  // Everything outlives the loop.
  PageLoop(Context& ctx, compute::Declaration& decl, PageLoopServices& services, PageTools& tools,
           PageLoopState& state);

  // Pages from page 1 until the end question is answered "Sim" or "Ignore".
  EndChoice run();

  // Go to page n (QUETEL): false, with nothing changed, for the page shown
  // or page 2 abroad; otherwise TELA becomes n.
  bool QUETEL(int n);
  int TELA() const { return tela_; }
  int TELANT() const { return telant_; }

  // The page that a page exit leads to from `page` (next, previous, go to);
  // end and stay keep the page.
  static int next_page(int page, const PageExit& exit, bool abroad);

  // Alt-I, Alt-H, Alt-T and Alt-W, the keys of the top bar, wherever the
  // cursor is: the page exit the index asks for, if any.
  std::optional<PageExit> declaration_key(const runtime::keys::Key& key);
  // The same from a list, with the field under the list's cursor (help
  // "Campo" shows its text).
  std::optional<PageExit> list_key(const runtime::keys::Key& key, std::string_view field) {
    field_ = std::string(field);
    return declaration_key(key);
  }

  // Alt-U's monthly conversion table (CALC_MENS), also for the amount
  // columns of the assets and debts lists; the reais total it hands back,
  // if any.
  std::optional<runtime::Decimal> monthly_conversion();

 private:
  // --- page_loop.cpp: drawing, keys shared by every page, the drop-downs.
  void draw_current();
  void footer(int n);
  PageExit enter_page();
  std::optional<EndChoice> end_question();
  void bind_declaration_keys(runtime::form::Form& form, const std::function<void()>& on_alt_u = {},
                             const std::function<void()>& on_alt_s = {});
  std::optional<PageExit> index_dropdown(bool start_on_help);
  std::optional<PageExit> index_chooser();
  void help_choice(int choice);
  void toggle_clock();
  void fold_clock();
  void show_clock();
  double clock_total() const;
  void save_now();
  runtime::form::Verdict fit(const char* field, runtime::Decimal value);

  // --- pages.cpp: pages 1, 3, 4 to 7.
  PageExit page1();
  // Shows the status description; a code without one opens the status list
  // only when `may_choose` (on leaving the field, not while drawing).
  bool status_left(bool may_choose = true);
  PageExit page3();
  void show_page3();
  void page3_question();
  PageExit page4();
  void show_stocks();
  PageExit page_list(int page);
  void show_property_totals();
  void show_debt_totals();
  void recompute();

  // --- monthly_table.cpp: page 2.
  PageExit page2();
  void show_monthly_table(int row, int col);
  void show_page2_totals();
  void edit_cell(int month, int col, std::optional<std::uint8_t> first);

  // --- conversion_aids.cpp: Alt-U.
  // The conversion window for `month` prefilled with `reais`, placed by the
  // cursor at (row, col); the reais amount when closed.
  runtime::Decimal conversion_window(runtime::Decimal reais, int month, int row, int col, bool month_name);

  Context& ctx_;
  compute::Declaration& decl_;
  PageLoopServices& services_;
  PageTools& tools_;
  PageLoopState& state_;
  int tela_ = 1;
  int telant_ = 0;
  std::optional<PageExit> pending_;  // what a bound key asked of the page being entered
  std::string field_{};              // the field under the cursor (F12, help "Campo")
  // The time counter: on or off, the start of the current timing and the
  // last page change in seconds since midnight.
  bool clock_on_ = true;
  double clock_start_ = 0;
  double clock_last_ = 0;
};

}  // namespace zep
