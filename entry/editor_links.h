#pragma once
// What the page loop lends the editors of the properties, assets and debts
// lists (EDITIMOV, EDITBENS): the list editor's services of the open
// declaration, the declaration's values and lists for the computation, and
// the pop-up lists and the dollar conversion of the pages.

#include <functional>
#include <optional>
#include <string>

#include "entry/EDITRUR.h"
#include "entry/code_list.h"
#include "entry/compute/computation.h"

namespace zep {

struct EditorLinks {
  // The clipboard, help, calculator, top-bar keys and the cash-book hook of
  // the open declaration; each editor copies them and adds its columns,
  // checks and keys. nullptr: none of them.
  const ListServices* page = nullptr;
  // The open declaration's values (SO_TOTAL, NVALDOLAR, the totals) and
  // its lists as the computation reads them; the totals are computed only
  // when both are given.
  compute::Declaration* decl = nullptr;
  const compute::DeclarationLists* lists = nullptr;
  // A property or a debt was written or deleted (a cached copy of the lists
  // is read again).
  std::function<void()> lists_changed{};
  // The pop-up list of asset codes or countries: the program's shared list
  // when the declaration command lends one (GETRURAL passes it on); empty:
  // the lists' own, pick_code.
  std::function<std::optional<runtime::Value>(CodeTable)> pick{};
  // Alt-U on an amount column: the monthly conversion table of the pages,
  // handed the cell's amount; the reais it gives, nullopt when none. Empty:
  // Alt-U does nothing.
  std::function<std::optional<double>(double amount)> dollar_conversion{};
};

// A message with an "Ok" button (text in UTF-8).
void tell_ok(Context& ctx, std::string_view utf8);

// The check of a code column against its table (assets: CODABENS, column
// "Cd" and the "Cod." of the repetitive entries; countries: TABPAIS). A
// known code shows its text with "Ok" and stays; an unknown one opens the
// pop-up list, whose pick replaces it (0, or three blanks for a country,
// when nothing is picked). A missing table is told and the code kept.
void check_code(Context& ctx, const EditorLinks& links, CodeTable table, runtime::Value& code);

}  // namespace zep
