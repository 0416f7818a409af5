#pragma once
// The entry pages of the open declaration: the page loop the declaration
// command runs once the declaration is loaded.
//
// Pages 1 to 7: identification and properties, the monthly receipts and
// expenses (Brazil only), the computation of the result, the herd, the
// assets, the debts and the notes. Tab and Shift-Tab turn the pages, F1 to
// F7 go to a page, Esc asks " Termina  a  Declaração ?". page_loop.h has the
// loop itself, with what it is lent made replaceable for tests.

#include <functional>
#include <optional>
#include <string_view>

#include "common/context.h"
#include "entry/compute/declaration.h"
#include "runtime/base/value.h"

namespace zep {

// What the user chose at the end question " Termina  a  Declaração ?".
enum class EndChoice { kSave, kIgnore };  // "Sim" -> kSave; "Ignore" -> kIgnore; "Nao" goes on editing

// What the declaration command lends the page loop.
struct PageLoopServices {
  std::function<bool()> save_now;   // Alt+W and the save timer between pages: true when saved
  std::function<void()> page_left;  // after every page is left (save interval, time of use)
  // The program's pop-up list of a field's codes ("CODIGO" asset codes,
  // "I8_3" countries), which the properties and assets lists open for an
  // unknown code: the code taken, nullopt when nothing was. Empty: the
  // lists' own (entry/code_list.h).
  std::function<std::optional<runtime::Value>(std::string_view field)> pick_code{};
};

// Runs the pages of the open declaration from page 1 until the end question
// is answered. The declaration's lists are in the terminal's scratch tables
// PRA_1<nn>..PRA_6<nn>, open in work areas 11..16; `decl` holds the
// main-record and register values. The time counter of the top bar is kept
// here: decl.TEM_USO takes the time counted when it is switched off and when
// the loop ends.
EndChoice GETRURAL(Context& ctx, compute::Declaration& decl, PageLoopServices& services);

// The declaration command starts: the monthly conversion table CALC_MENS,
// the calculator's memory and place and the clipboard start anew (they are
// otherwise kept from one taxpayer to the next).
void begin_declaration_command(Context& ctx);

}  // namespace zep
