#pragma once
// Page 1's list of the rural properties the taxpayer explored (mode 1 of
// the list editor) over the scratch copy of ZEP209 in work area 12, in the
// records' stored order: a property's place in the list is its number, by
// which cash-book entries refer to it.
//
// Columns (Enter goes through 1 to 7 in Brazil, 1 to 13 abroad):
//   1 "Cod" I2_07 exploration code: 10 to 15 and 19 are kept; anything else
//     opens the exploration menu, which waits for 0-5 or 9 (no way out) and
//     stores 10 + the digit.
//   2 "% Part" I2_04 share: over 100, or below 0, is refused with
//     "Confira a participação digitada. Essa não pode!".
//   3 "Cond" I2_05 condition: 1 to 6 are kept; anything else opens the
//     condition menu, which waits for 1-6.
//   4 "Nome do Imóvel" I2_01, 5 "Local do Imóvel   " I2_06 (18 characters
//     shown), 6 "Area (ha)" I2_02.
//   7 Brazil "Nro.R.Fed" I2_03; abroad "País" CODPAIS, checked against
//     TABPAIS (the name shown with "Ok", or the country list).
//   abroad 8 "Rec.moeda País" RECEXT, 9 "Des.moeda País" DESEXT, 10 "Valor
//     US$" VALUSE (only what its N 7,2 field holds): each writes the
//     property's results (CALUCRO) and the totals (SOMAREC) are shown on
//     rows 20 and 21; 11 to 13 RESUS, OPC20US, OPC20RS are computed and
//     cannot be edited.

#include <string_view>
#include <vector>

#include "entry/editor_links.h"
#include "entry/list_shape.h"
#include "entry/page_exit.h"
#include "runtime/browse/browse.h"

namespace zep {

// The exploration menu in its framed window (row 10, column 10): waits for
// 0, 1, 2, 3, 4, 5 or 9 and answers 10 plus the digit.
int exploration_menu(Context& ctx);
// The condition menu (column 20, below the cursor's row or above it near
// the bottom): waits for 1 to 6 and answers it.
int condition_menu(Context& ctx, int cursor_row);

// The list's columns for the declaration's activity location.
std::vector<runtime::browse::Column> property_columns(Context& ctx, const EditorLinks& links);

// The list (mode 1) with these columns: drawn inside page 1 at rows 8-23
// (abroad 8-20) × columns 0-78 with a footing line, Enter through column 7
// (abroad 13); a property typed on the append row gets the declaration's
// key; Del deletes after confirming; F12 the help; the caller's keys apply.
ListSpec properties_list(const Context& ctx, std::vector<runtime::browse::Column> columns);

// Abroad: the property totals (NTOTUS, NTOT20US, NTOT20RS) computed from
// the list and shown at rows 20 and 21 of page 1. Does nothing without the
// declaration's values and lists.
void show_property_totals(Context& ctx, const EditorLinks& links);

// The list as page 1 plugs it in. ctx and links outlive it.
class PropertiesList final : public PageList {
 public:
  PropertiesList(Context& ctx, EditorLinks& links) : ctx_(ctx), links_(links) {}
  void draw() override;
  PageExit edit() override;

 private:
  ListServices services();
  Context& ctx_;
  EditorLinks& links_;
  ListServices services_{};
};

}  // namespace zep
