#pragma once
// The list editor of the program: every list (properties, assets, debts,
// cash book, notes, status table, folder lists, the tables of repetitive
// entries, the taxpayer marking and status lists, the printers) is a
// ListSpec (list_spec.h) run over the current work area on the browse of
// runtime/browse. Each list's owner builds its shape and says there what the
// list is:
//
//   mode  list                  shape                        where
//   1     properties            properties_list             EDITIMOV.h
//   2, 3  assets, debts         assets_list, debts_list     EDITBENS.h
//   5     cash book             cash_book_list              cash_book.h
//   8     notes                 notes_list                  notes_list.h
//   13    status table          status_table_list           register_lists.h
//   14    working folders       working_folders_list        declaration/folder_lists.h
//   15    income-tax folders    qx_folders_list             declaration/folder_lists.h
//   16    assets/debts lines    asset_lines_list            EDITBENS.h
//   17    cash-book lines       cash_lines_list             cash_book.h
//   19    taxpayer marking      taxpayer_marking_list       register_lists.h
//   21    status assignment     status_assignment_list      register_lists.h
//   33    printers              printer_models_list         printer_list.h
//
// EDITA(ctx, mode, ...) looks up the lists of this library by their mode
// (list_spec_for); a list whose owner sits above it (the folder lists) is
// opened with its shape: EDITA(ctx, shape, ...). The keys lists share are
// binders in list_keys.h.
//
// Every list: Alt-S the calculator; Alt-I, Alt-H, Alt-T, Alt-W the
// declaration's top bar when the caller lends it; Alt-M, Alt-C, Alt-V the
// clipboard; the page keys (Tab, Shift-Tab, F1 ... F7, Esc) end it, except
// the function keys that order it.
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
#include "entry/list_shape.h"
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

// Opens the list over the current work area and runs it until it is left
// (Esc, Tab, Shift-Tab, a page key, a declaration key's page exit, a
// transfer). Leaving closes the list's own window, puts the footer line back
// as it was and writes the table's pending changes to disk (a failure is
// told). EditaOptions::cash_type is the shape's business (cash_book_list).
ListResult EDITA(Context& ctx, const ListSpec& shape, ListServices& services, const EditaOptions& options = {});

// The list of `mode` (the table above; mode 19 headed "Selec"); a mode this
// library does not know is noted in the diagnostics list and answers Esc.
ListResult EDITA(Context& ctx, int mode, ListServices& services, const EditaOptions& options = {});

// The shape of `mode` for EDITA; nullopt for a mode this library does not
// build. Modes 1 to 3 take the caller's columns, 5 and 17 the cash type.
std::optional<ListSpec> list_spec_for(Context& ctx, int mode, const ListServices& services,
                                      const EditaOptions& options);

// A list on an entry page (page 1's properties, 5's assets, 6's debts, 7's
// notes) as the page loop drives it. Esc hands back kEnd.
class EditaList final : public PageList {
 public:
  // ctx and services outlive the list; `area` is its table's work area.
  EditaList(Context& ctx, int mode, int area, ListServices& services)
      : ctx_(ctx), mode_(mode), area_(area), services_(services) {}
  EditaList(Context& ctx, ListSpec shape, int area, ListServices& services)
      : ctx_(ctx), mode_(shape.mode), spec_(std::move(shape)), area_(area), services_(services) {}
  void draw() override;
  PageExit edit() override;

 private:
  Context& ctx_;
  int mode_;
  std::optional<ListSpec> spec_;  // nullopt: looked up by mode_
  int area_;
  ListServices& services_;
};

// Appends a blank record to a shared table of repetitive lines (AUXABENS,
// AUXCAIXA) in work area `area`, waiting on the status line while another
// workstation holds it; Esc gives up and nothing is appended. The new
// record is left current and locked.
bool append_repetitive_line(Context& ctx, int area);

}  // namespace zep
