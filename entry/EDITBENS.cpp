/*
 * Builds the asset and debt lists of pages 5 and 6. LedgerList chooses the work area, the columns
 * and the list shape from which_; it wraps the columns in ListServices with the Alt-U conversion,
 * the code check and a change hook; then it hands them, with the ListSpec from assets_list or
 * debts_list, to EditaList to draw or edit. services_ is rebuilt before each draw or edit, and
 * list() copies its columns into the spec, so services_ must be set first. Every change reports to
 * the links, and for debts the three totals on row 19 are computed again.
 */
#include "entry/EDITBENS.h"

#include <algorithm>

#include "common/dialogs.h"
#include "common/messages.h"
#include "common/utilities.h"
#include "entry/list_keys.h"
#include "runtime/codepage/cp860.h"
#include "runtime/picture/picture.h"
#include "store/rows.h"
#include "store/tables.h"

namespace zep {

using runtime::Value;
using runtime::browse::Browse;
using runtime::browse::Column;
using runtime::browse::Step;
using runtime::codepage::cp860;
using runtime::form::Verdict;
using runtime::keys::Key;
using runtime::keys::KeyCode;
using runtime::table::WorkArea;

namespace {

// area() chooses between the first two areas; open_cash_book selects the third and then returns to
// the one it found.
constexpr int kAssetsArea = number(Table::kPra3);
constexpr int kDebtsArea = number(Table::kPra4);
constexpr int kCashBookArea = number(Table::kPra5);
constexpr const char* kDebtAmount = "@E 99,999,999.99";

// Codes 1 to 4 map to indexes 0 to 3; situation reaches this only after it has rejected codes
// outside 0 to 4 and returned on 0.
const char* situation_text(int code) {
  static const char* texts[] = {"Alienacao a vista", "Aquisicao a vista", "Alienacao a prazo", "Aquisicao a prazo"};
  return texts[code - 1];
}

}  // namespace

// SOMA_DIV fills decl->debt_totals from the lists; on failure a message is shown and row 19 keeps
// whatever it held.
void show_debt_totals(Context& ctx, const EditorLinks& links) {
  if (!links.decl || !links.lists) return;
  if (runtime::Status s = compute::SOMA_DIV(*links.decl, *links.lists); !s) {
    MENS(ctx, 0, cp860("Totais das dívidas não calculados: ") + s.message());
    return;
  }
  const auto& t = links.decl->debt_totals;
  const int c = cell_colour(ctx);
  auto& screen = ctx.console.screen();
  screen.write(19, 36, runtime::picture::format(t.NTOTANT, kDebtAmount), c);
  screen.write(19, 50, runtime::picture::format(t.NTOTBASE, kDebtAmount), c);
  screen.write(19, 64, runtime::picture::format(t.NTOTPAGO, kDebtAmount), c);
}

int LedgerList::area() const { return which_ == Ledger::kAssets ? kAssetsArea : kDebtsArea; }

std::vector<Column> LedgerList::columns() {
  const bool assets = which_ == Ledger::kAssets;
  // This decides between the "Pais" column (abroad) and the "St" column (in Brazil).
  const bool abroad = ctx_.declaration.CTIPOATV == "X";
  const char* descr = description_field();
  // The column takes the larger of the shown width and the heading's length; for example, the
  // asset heading is 43 characters in cp860, so its width is 53.
  const std::size_t shown = assets ? 53 : 30;
  std::vector<Column> c;
  // Items of 100 and more show as numbers in both lists (the field holds 3 digits).
  c.push_back({.heading = "It.", .field = "ITEM", .picture = "@EZ 999"});
  Column d{.heading = cp860(assets ? "Discriminação, Data de Aquisição e Venda   " : "DISCRIMINACAO              "),
           .field = descr, .picture = "@S71"};
  d.display = first_characters(descr, shown);
  d.width = static_cast<int>(std::max(shown, d.heading.size()));
  // While the description is edited a window shows it as it was: assets
  // 511 characters over 8 rows from column 7, debts the whole of it over 4
  // rows from column 4; three rows below the cell, or above it near the
  // bottom. A new line and an empty description show it blank, so the
  // window stands where the text will go whatever the line.
  d.entered = [this, assets, descr](int row, std::uint32_t recno) {
    WorkArea& a = ctx_.engine.area(area());
    // recno 0 is the append row, so a new line starts from empty text.
    std::string text = recno == 0 ? std::string() : field_text(a, descr);
    const int index = a.field_index(descr);
    // Padding to the field's declared length makes an empty description fill the window with
    // blanks, so the window takes its final size at once.
    if (index >= 0) text.resize(a.fields()[static_cast<std::size_t>(index)].length, ' ');
    if (assets) text.resize(std::min<std::size_t>(text.size(), 511));
    else text += ' ';
    const int lines = assets ? 8 : 4;
    MensOptions o;
    o.lines = lines;
    o.column = assets ? 7 : 4;
    o.keep_typeahead = true;
    o.row = row + 3;
    // For example, an asset cell on row 12 would put the window at 15, and 15 + 8 + 1 = 24 passes
    // 21, so it opens on row 2 instead.
    if (o.row + lines + 1 > 21) o.row = row - (assets ? 10 : 6);
    MENS(ctx_, MessageMode::kKeepOpen, text, o);
  };
  // The window was opened with kKeepOpen, so leaving the column has to close it explicitly.
  d.left = [this] { close_message_window(ctx_); };
  c.push_back(std::move(d));
  if (assets) {
    // check_code may change v, but the cell is always accepted.
    c.push_back({.heading = "Cd", .field = "CODIGO", .picture = "@EZ 99", .valid = [this](Value& v) {
                   check_code(ctx_, links_, CodeTable::kAssets, v);
                   return Verdict(true);
                 }});
    c.push_back({.heading = "Valor R$  ", .field = "I8_2", .picture = kDebtAmount});
    if (abroad)
      c.push_back({.heading = "Pais", .field = "I8_3", .picture = "@S3", .valid = [this](Value& v) {
                     check_code(ctx_, links_, CodeTable::kCountries, v);
                     return Verdict(true);
                   }});
    else
      c.push_back({.heading = "St", .field = "I8_4", .picture = "@Z 9", .valid = [this](Value& v) {
                     situation(v);
                     return Verdict(true);
                   }});
    c.push_back({.heading = "Linha", .field = "I8_0", .picture = "@EZ 9999"});
  } else {
    // The three debt amounts are columns 2 to 4, the same range that convert and the change hook
    // test.
    c.push_back({.heading = cp860("   Até 2007 "), .field = "I9_2", .picture = kDebtAmount});
    c.push_back({.heading = cp860("   Em 2008"), .field = "I9_3", .picture = kDebtAmount});
    c.push_back({.heading = cp860(" Pago em 2008 "), .field = "I9_4", .picture = kDebtAmount});
    c.push_back({.heading = "Lin", .field = "I9_0", .picture = "@Z 9999"});
  }
  return c;
}

// The situation of an asset in Brazil: 0 to 4; a sale or purchase may go
// into the cash book while page 2 sums it.
void LedgerList::situation(Value& v) {
  // Negative, above 4 or fractional codes are rejected: 2.5, for example, shows the list of codes
  // and stores 0.
  const double code = std::get<double>(v);
  if (code < 0 || code > 4 || code != static_cast<int>(code)) {
    AVISOSN(ctx_,
            MessageLines{" Informe os Codigos  ", "0 - Bem inalterado   ", "1 - Alienacao a vista",
                         "2 - Aquisicao a vista", "3 - Alienacao a prazo", "4 - Aquisicao a prazo"},
            DialogKind::kOk);
    v = 0.0;
    return;
  }
  // No offer is made for code 0, without the declaration's values, or when SO_TOTAL is set.
  if (code == 0 || !links_.decl || links_.decl->SO_TOTAL) return;
  const int n = static_cast<int>(code);
  // Sales (1 and 3) open the cash book with type 'C', purchases (2 and 4) with 'D'.
  if (AVISOSN(ctx_, std::string("Lanca essa ") + situation_text(n) + " no livro caixa?") == 'S')
    open_cash_book(n == 1 || n == 3 ? 'C' : 'D');
}

void LedgerList::open_cash_book(char type) {
  // The cash book is edited only when its area is already open.
  if (!ctx_.engine.area(kCashBookArea).used()) return;
  ListServices sv = links_.page ? *links_.page : ListServices{};
  // The page's services are kept, but this list's columns, keys, check and hook are dropped, so
  // the cash-book editor calls none of the ledger's own.
  sv.columns.clear();
  sv.bindings.clear();
  sv.check = nullptr;
  sv.changed = nullptr;
  // Restoring the selection lets the ledger list go on in its own area.
  const int was = ctx_.engine.selected();
  ctx_.engine.select(kCashBookArea);
  EditaOptions o;
  o.cash_type = type;
  o.from_assets = true;
  (void)EDITA(ctx_, 5, sv, o);
  ctx_.engine.select(was);
}

// Alt-U on an amount column.
Step LedgerList::convert(Browse& b) {
  // Column 3 is the asset "Valor R$"; record 0, the append row, is left alone.
  const bool amount = which_ == Ledger::kAssets ? b.column() == 3 : b.column() >= 2 && b.column() <= 4;
  if (!amount || !links_.dollar_conversion || b.record() == 0) return Step::kContinue;
  (void)b.area().go_to(b.record());
  std::optional<double> reais = links_.dollar_conversion(field_number(b.area(), b.field().c_str()));
  if (reais) b.enter_value(b.column(), Value(*reais));
  return Step::kRedraw;
}

ListSpec assets_list(std::vector<Column> columns) {
  ListSpec s;
  s.mode = 2;
  s.columns = std::move(columns);
  s.top = 2, s.left = 1, s.bottom = 22, s.right = 79;
  s.enter_last = 4;
  s.footing = true;
  s.append_row = true;
  s.deletable = true;
  s.help_key = true;
  s.caller_keys = true;
  s.declaration_key = true;
  // Repetitive entries copy into I8_1 with their code into CODIGO and no cut, unlike the debts'
  // 46.
  s.keys = {numbered_lines("I8_0"), item_numbers(), clipboard_append("I8_1"),
            repetitive_entries("I8_0", "I8_1", "CODIGO", 0)};
  return s;
}

ListSpec debts_list(std::vector<Column> columns) {
  ListSpec s;
  s.mode = 3;
  s.columns = std::move(columns);
  s.top = 3, s.left = 0, s.bottom = 18, s.right = 78;
  s.enter_last = 4;
  s.head_join = 0xC5;  // ┼
  s.append_row = true;
  s.deletable = true;
  s.help_key = true;
  s.caller_keys = true;
  s.declaration_key = true;
  // A transferred description is cut to the 46 characters a debt keeps.
  s.keys = {numbered_lines("I9_0"), item_numbers(), repetitive_entries("I9_0", "I9_1", "", 46)};
  return s;
}

ListSpec asset_lines_list() {
  ListSpec s;
  s.mode = 16;
  s.columns = {{.heading = cp860("Descrição"), .field = "DESCRICAO", .picture = "@S55"},
               {.heading = "Cod.", .field = "CODIGO", .picture = "@Z 999"}};
  s.top = 3, s.left = 6, s.bottom = 14, s.right = 67;
  // The entries open in framed window 2; shared_table holds appends until Esc, as the header says.
  s.slot = 2;
  s.enter_last = 1;
  s.footer = cp860("Anote dados repetitivos nas declarações - Ctrl Enter transfere a linha");
  s.append_row = true;
  s.deletable = true;
  s.help_key = true;
  s.shared_table = true;
  s.keys = {line_transfer()};
  return s;
}

ListServices LedgerList::services() {
  ListServices sv = links_.page ? *links_.page : ListServices{};
  sv.columns = columns();
  // Column -1 reports a deleted line.
  sv.changed = [this](Browse&, int column, const Value&) {
    if (links_.lists_changed) links_.lists_changed();
    // An amount written or a line deleted (column -1): the totals follow.
    if (which_ == Ledger::kDebts && (column < 0 || (column >= 2 && column <= 4))) show_debt_totals(ctx_, links_);
  };
  // Each binding captures this and a member pointer, so the services are valid only while this
  // list lives.
  auto bind = [&sv, this](Key key, Step (LedgerList::*handler)(Browse&)) {
    sv.bindings.emplace_back(key, [this, handler](Browse& b, const Key&) { return (this->*handler)(b); });
  };
  bind(Key::alt('U'), &LedgerList::convert);
  // The "Cod." of the repetitive entries (Alt-F5) is checked as the "Cd".
  sv.check = [this](std::string_view field, Value& v) {
    if (field == "CODIGO") check_code(ctx_, links_, CodeTable::kAssets, v);
    return Verdict(true);
  };
  return sv;
}

ListSpec LedgerList::list() {
  return which_ == Ledger::kAssets ? assets_list(services_.columns) : debts_list(services_.columns);
}

void LedgerList::draw() {
  // Rebuilding on every draw lets the columns follow a change in CTIPOATV.
  services_ = services();
  EditaList(ctx_, list(), area(), services_).draw();
  if (which_ == Ledger::kDebts) show_debt_totals(ctx_, links_);
}

PageExit LedgerList::edit() {
  services_ = services();
  const PageExit exit = EditaList(ctx_, list(), area(), services_).edit();
  // Deletions change the totals too.
  if (links_.lists_changed) links_.lists_changed();
  if (which_ == Ledger::kDebts) show_debt_totals(ctx_, links_);
  return exit;
}

}  // namespace zep
