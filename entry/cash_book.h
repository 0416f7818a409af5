#pragma once
// The cash book (mode 5 of the list editor) and its table of repetitive
// lines (mode 17): the whole of what these lists are.
//
// The cash book shows the entries of one type ("C" receipts, "D" expenses)
// of the scratch table PRA_5 (work area 15) in the order in force, in framed
// window 2 at rows 5-18 × columns 1-79: "Data", the description ("Descrição
// do Rendimento" or "Descrição da Despesa ou Custeio"), "Valor ", "Nº Imov";
// Enter goes up to "Nº Imov". An entry created gets the declaration's key
// and the list's type. Keys: Alt-O orders by the column under the cursor,
// Alt-+ adds that column to the order in force (the scratch table's index
// file is rewritten), Alt-2 and Alt-3 mark a subtotal, Ctrl-Enter stores the
// entry's description as a repetitive line of AUXCAIXA (work area 23),
// Alt-F2 opens those lines (mode 17), where Ctrl-Enter transfers one into a
// new entry dated as the entry under the cursor and the list shows that
// entry's type.
//
// Opening the cash book sums it (ListServices::cash_book_changed, page 2
// refilled); every completed cell, creation and deletion sums it again
// without refilling; leaving lifts the type filter and, when it was opened
// from the assets list, sums it with page 2 refilled.

#include "common/context.h"
#include "entry/list_shape.h"
#include "runtime/base/value.h"

namespace zep {

// The year every cash-book entry belongs to: the return's calendar year.
inline constexpr int kCalendarYear = 2008;

// A cash-book date: blank or in kCalendarYear; another year is told (a
// message naming the year) and refused.
bool cash_date_accepted(Context& ctx, const runtime::Value& date);

// The cash book of type `type` ('C' or 'D').
ListSpec cash_book_list(char type);

// The repetitive lines of the cash book (AUXCAIXA) opened over a cash book of
// type `type`: a new line takes that type; "Tipo" takes "C" or "D".
ListSpec cash_lines_list(char type);

}  // namespace zep
