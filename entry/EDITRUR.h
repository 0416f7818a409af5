#pragma once
// The list editor of the program: every list (properties, assets, debts,
// cash book, notes, status table, folder lists, the tables of repetitive
// entries, the taxpayer marking and status lists, the printers) is one mode
// of EDITA over the current work area, on the browse of runtime/browse.
//
// Modes and their set-ups (rectangle rows × columns; window; Enter goes up
// to column):
//   1  properties           8-23 (abroad 8-20) × 0-78, inside page 1; 7 (abroad 13)
//   2  assets               2-22 × 1-79, inside page 5; 5
//   3  debts                3-18 × 0-78, inside page 6; 5
//   5  cash book            5-18 × 1-79, framed slot 2; 4
//   8  notes                5-20 × 9-70, inside page 7; 1
//   13 status table         7-20 × 56-76, framed slot 3; 2
//   14 working folders      11-21 × 18-65, inside the folder window; 2, and stays there
//   15 income-tax folders   12-22 × 18-59, inside the folder window; 1
//   16 assets/debts lines   3-14 × 6-67, framed slot 2; 2
//   17 cash-book lines      3-14 × 4-56, framed slot 3; 2
//   19 taxpayer marking     6-19 × 14-78, framed slot 3; 4
//   21 status assignment    12-22 × 7-75, framed slot 3; 4
//   33 printers             13-21 × 2-76, framed slot 2; 6
// Modes 1 to 3 take their columns from the caller (their editors own them);
// the others have theirs here. In modes 2 and 3 the line-number keys are
// the list editor's: Ins inserts a line (the following ones renumbered
// + 11, + 21 ...), Alt-L inserts up to nine, Alt-R renumbers the items,
// Alt-J (assets) adds the clipboard to a description; a line or item number
// that would not fit its field is refused with a message and nothing
// changes. Modes below 18 show the append row, and a
// record created there gets, below mode 10, the open declaration's key
// (CPF, CTIPOATV); in mode 5 also the list's type. Modes 19 and 21 never
// create a record (their rows are taxpayers).
//
// The cash book (mode 5) shows the entries of one type ("C" receipts, "D"
// expenses) of the scratch table in work area 15, in the order in force.
// Alt-O orders by the column under the cursor, Alt-+ adds that column to the
// order in force (the scratch table's index file is rewritten), Alt-2 and
// Alt-3 mark a subtotal, Ctrl-Enter stores the entry's description as a
// repetitive line of AUXCAIXA (work area 23), Alt-F2 opens those lines
// (mode 17), where Ctrl-Enter transfers one into a new entry.
//
// Opening the cash book sums it (cash_book_changed, page 2 refilled); every
// completed cell, creation and deletion sums it again without refilling;
// leaving lifts the type filter and, when it was opened from the assets
// list, sums it with page 2 refilled. Page 2 closes its own window before
// and draws itself again after.
//
// The caller hands in what the context does not hold (ListServices): the
// clipboard, the help viewer, the calculator, the keys of the declaration's
// top bar and the hook that sums the cash book into page 2.
//
// REQUIRES of every routine: ctx.engine is set, the list's table is open in
// the current work area (for the cash book: area 15).

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/context.h"
#include "entry/page_exit.h"
#include "runtime/base/date.h"
#include "runtime/base/value.h"
#include "runtime/browse/browse.h"
#include "runtime/keys/key.h"

namespace zep {

// One cash-book entry as the month sums see it.
struct CashEntry {
  runtime::Date date{};
  double value = 0;
  int property = 0;  // NROIMO
  char type = ' ';   // 'C' receipt, 'D' expense
  friend bool operator==(const CashEntry&, const CashEntry&) = default;
};

// What a change of the cash book was: an entry written gives the entry as
// it was and as it is (one just created from the append row was blank: no
// date, value 0); an entry added by a transfer only `after`; an entry
// deleted only `before`. Neither: the whole cash book is to be summed
// (opening, leaving). A sum may follow the one entry instead of going
// through the whole book again.
struct CashBookChange {
  bool refill_page = false;  // page 2's REND_RURAL is refilled too
  std::optional<CashEntry> before{};
  std::optional<CashEntry> after{};
};

struct ListServices {
  // The clipboard of Alt-M, Alt-C, Alt-V (CLIPTEX), kept by the caller for
  // as long as the program runs; nullptr: those keys do nothing.
  std::optional<runtime::Value>* clipboard = nullptr;
  // F12: the help text of a field, by its name; empty: F12 does nothing.
  std::function<void(std::string_view field)> help{};
  // Alt-S: the calculator; the accepted result, nullopt when none. Empty:
  // Alt-S does nothing.
  std::function<std::optional<double>()> calculator{};
  // Alt-I, Alt-H, Alt-T, Alt-W while a declaration is open: the top bar's
  // keys, told the field under the list's cursor (help "Campo"; empty when
  // the column has none). A page exit ends the list with it; nullopt lets
  // it go on.
  std::function<std::optional<PageExit>(const runtime::keys::Key&, std::string_view field)> declaration_key{};
  // The cash book changed (an entry written, created or deleted, or the list
  // opened or left): page 2 sums it again (SOMA_RUR). Called with every
  // entry of area 15 visible (no type filter) and its position put back
  // afterwards.
  std::function<void(const CashBookChange&)> cash_book_changed{};
  // Columns of modes 1, 2 and 3, whose editors own them; the checks of the
  // columns of Parts outside the list editor (mode 16's asset code) come
  // with them or through `check`.
  std::vector<runtime::browse::Column> columns{};
  // After a cell of the list was written (the list's area stands on its
  // record): what the value changed elsewhere (a property's results abroad,
  // the debt totals). After a deletion with column -1 and no value.
  std::function<void(runtime::browse::Browse&, int column, const runtime::Value& value)> changed{};
  // A check of a field not checked here (mode 16 "Cod."); empty: accepted.
  std::function<runtime::form::Verdict(std::string_view field, runtime::Value& value)> check{};
  // Mode 14: "S" in "SEL." makes the row's folder the working folder.
  std::function<void(const std::string& folder)> select_working_folder{};
  // Further keys of modes 1 to 3 (Alt-U of the assets and debts lists),
  // whose editors own them.
  std::vector<std::pair<runtime::keys::Key, runtime::browse::Handler>> bindings{};
  // Mode 19: the heading of the mark column ("Elim.", "Trans" or "Selec").
  std::string mark_heading = "Selec";
};

struct EditaOptions {
  // Page 1 draws the property list before its fields: draw and return.
  bool display_only = false;
  // Mode 5: the type shown ('C' receipts, 'D' expenses) and where the cash
  // book was opened from (page 2 or the assets list).
  char cash_type = 'C';
  bool from_assets = false;
};

struct ListResult {
  runtime::keys::Key key{};        // the key that ended the list
  std::optional<PageExit> exit{};  // what it asks of the page loop; nullopt: none
  bool transferred = false;        // modes 16 and 17: Ctrl-Enter took a line
  // Modes 16 and 17 after a transfer: the line taken (the auxiliary area
  // stands on it).
  std::uint32_t line = 0;
};

// Opens the list of `mode` over the current work area and runs it until it
// is left (Esc, Tab, Shift-Tab, a page key, a declaration key's page exit,
// a transfer). Leaving closes the list's own window, puts the footer line
// back as it was and writes the table's pending changes to disk.
ListResult EDITA(Context& ctx, int mode, ListServices& services, const EditaOptions& options = {});

// A list on an entry page (page 1's properties, 5's assets, 6's debts, 7's
// notes) as the page loop drives it. Esc hands back kEnd.
class EditaList final : public PageList {
 public:
  // ctx and services outlive the list; `area` is its table's work area.
  EditaList(Context& ctx, int mode, int area, ListServices& services)
      : ctx_(ctx), mode_(mode), area_(area), services_(services) {}
  void draw() override;
  PageExit edit() override;

 private:
  Context& ctx_;
  int mode_;
  int area_;
  ListServices& services_;
};

// Appends a blank record to a shared table of repetitive lines (AUXABENS,
// AUXCAIXA) in work area `area`, waiting on the status line while another
// workstation holds it; Esc gives up and nothing is appended. The new
// record is left current and locked.
bool append_repetitive_line(Context& ctx, int area);

// The year every cash-book entry belongs to: the return's calendar year.
inline constexpr int kCalendarYear = 2008;

// A cash-book date: blank or in kCalendarYear; another year is told (a
// message naming the year) and refused.
bool cash_date_accepted(Context& ctx, const runtime::Value& date);

// The key of an order on the cash-book column (0 Data, 1 description,
// 2 Valor, 3 Nº Imov); Alt-+ joins it to the order in force with "+".
std::string cash_book_order_key(int column);

}  // namespace zep
