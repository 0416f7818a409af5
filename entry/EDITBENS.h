#pragma once
// Pages 5 and 6: the lists of the assets (mode 2, scratch ZEP309 in work
// area 13) and of the debts (mode 3, scratch ZEP409 in area 14) of the
// activity, both in the order of their line numbers (I8_0, I9_0).
//
// Assets: "It." ITEM, "Discriminação, Data de Aquisição e Venda   " I8_1
// (53 characters shown; while it is edited a window below or above the cell
// shows the description as it was), "Cd" CODIGO (checked against CODABENS),
// "Valor R$  " I8_2, in Brazil "St" I8_4 (situation 0 to 4; 1 to 4 offer
// the cash book when page 2 sums it) and abroad "Pais" I8_3 (checked
// against TABPAIS), "Linha" I8_0.
// Debts: "It." ITEM, "DISCRIMINACAO              " I9_1 (30 shown), the
// three amounts I9_2, I9_3, I9_4, whose totals are shown on row 19, and
// "Lin" I9_0.
//
// Keys: Alt-U converts the amount under the cursor from dollars; the list
// editor has the others (Ins, Alt-L, Alt-R, Alt-J, Ctrl-Enter, Alt-F5),
// and the asset-code check of the "Cd" column serves the "Cod." column of
// the repetitive entries (AUXABENS) too.
// The page shows its footer and, for the debts, the totals when it starts
// the list; the list shows the totals again after every amount.

#include <vector>

#include "entry/editor_links.h"
#include "entry/list_shape.h"
#include "entry/page_exit.h"
#include "runtime/browse/browse.h"

namespace zep {

enum class Ledger { kAssets, kDebts };

// The lists (modes 2 and 3) with these columns, drawn inside their pages:
// assets at rows 2-22 × columns 1-79 with a footing line, debts at rows
// 3-18 × columns 0-78 with "┼" under the heading; Enter through column 5.
// A line typed on the append row gets the declaration's key and the line
// number (records + 1) × 10; Del deletes after confirming; F12 the help;
// the caller's keys apply. Their line keys: Ins and Alt-L insert numbered
// lines, Alt-R renumbers the items, Alt-J (assets) adds the clipboard to the
// description, Ctrl-Enter stores the line as a repetitive entry and Alt-F5
// opens those entries (list_keys.h).
ListSpec assets_list(std::vector<runtime::browse::Column> columns);
ListSpec debts_list(std::vector<runtime::browse::Column> columns);

// The repetitive entries of assets and debts (AUXABENS, work area 22), mode
// 16, in framed window 2 at rows 3-14 × columns 6-67: "Descrição" and
// "Cod." (checked through ListServices::check); Ctrl-Enter hands the line
// back; appends wait until Esc, the table being shared.
ListSpec asset_lines_list();

// The debt totals (NTOTANT, NTOTBASE, NTOTPAGO) computed from the list and
// shown on row 19 of page 6. Does nothing without the declaration's values
// and lists.
void show_debt_totals(Context& ctx, const EditorLinks& links);

// The list of page 5 or page 6 as the page plugs it in. ctx and links
// outlive it.
class LedgerList final : public PageList {
 public:
  LedgerList(Context& ctx, EditorLinks& links, Ledger which) : ctx_(ctx), links_(links), which_(which) {}
  void draw() override;
  PageExit edit() override;

  // The columns for the declaration's activity location (tests look at
  // their checks one by one).
  std::vector<runtime::browse::Column> columns();

 private:
  ListServices services();
  ListSpec list();
  int area() const;
  const char* line_field() const { return which_ == Ledger::kAssets ? "I8_0" : "I9_0"; }
  const char* description_field() const { return which_ == Ledger::kAssets ? "I8_1" : "I9_1"; }
  void situation(runtime::Value& v);
  void open_cash_book(char type);
  runtime::browse::Step convert(runtime::browse::Browse& b);

  Context& ctx_;
  EditorLinks& links_;
  Ledger which_;
  ListServices services_{};
};

}  // namespace zep
