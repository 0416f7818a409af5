#pragma once
// The result computation of the annex, each step usable alone. The steps
// read and write the working values of the open declaration (declaration.h)
// and read its lists (lists.h); none shows anything: a page shows the values
// afterwards where its layout puts them.
//
// Amounts stay unrounded; only REND_RURAL's cells hold cents, because a cell
// holds what its text shows. A division by zero gives 0.
//
// The order of page 3 matters: line 03, 05, 06, 07, 08, then section 6
// line 10; compute_page3 runs them so. A declaration abroad needs its
// property totals (SOMAREC) before line 03.

#include <array>

#include "entry/compute/declaration.h"
#include "entry/compute/lists.h"

namespace zep::compute {

// --- Page 2 and the cash book.

// I4_01 = the twelve months' receipts of REND_RURAL, I4_02 = their expenses.
void compute_page2(Declaration& d);

// The cash book summed by month (TRECRUR, TDESRUR into d.sums): an entry
// without a date adds nothing; an entry of property n (1 to the number of
// properties, in stored order) counts at that property's share I2_04 / 100,
// any other at 100 %; "C" adds to receipts, "D" to expenses, other types
// nothing. With `refill`, REND_RURAL takes every month's sums (rounded to
// the cent, as the cells show them). Fails only when a list cannot be read;
// d is then unchanged.
runtime::Status SOMA_RUR(Declaration& d, const DeclarationLists& lists, bool refill);

// The loss-month marks: MES_NEG[m] is '*' when month m + 1's receipts are
// below its expenses, ' ' otherwise; `any` tells whether a month is marked.
struct LossMonths {
  std::array<char, 12> MES_NEG{};
  bool any = false;
};
// From the cash-book sums of the last SOMA_RUR (all zero before it ran), or,
// for a page that marks the typed totals, from sums_of(REND_RURAL).
LossMonths VE_DESPESAS(const MonthlySums& sums);
// The monthly table's amounts as sums.
MonthlySums sums_of(const MonthlyTable& table);

// --- Page 3, in this order.

// Brazil: I4_03 = I4_01 - I4_02 (as compute_page2 left them). Abroad:
// I4_03 = NTOTUS x NVALDOLAR and I4_01 = NTOTUS.
void line_03(Declaration& d);
// I4_05 = I4_03 - I4_04.
void line_05(Declaration& d);
// OPTA other than "S"/"N" (either case) becomes "S"; a lower-case answer is
// taken in upper case. "S": I4_06 = 20 % of I4_01 in Brazil, NTOT20RS
// abroad; "N": I4_06 = I4_05.
void line_06(Declaration& d);
// I4_07 = the smaller of I4_06 and I4_05.
void line_07(Declaration& d);
// I5_08 = 0 when the declaration stays simplified (OPTA_ANT "S"), else the
// loss of line 07 (-I4_07 when negative, 0 otherwise).
void line_08(Declaration& d);
// Section 6 line 10: I6_10 = (I4_03 + I5_09) - (I5_10 + I4_07 + I5_08),
// 0 when negative.
void line_10(Declaration& d);
// All six lines in order.
void compute_page3(Declaration& d);

// --- Lists.

// Totals of the declaration's debts into d.debt_totals: NTOTANT of I9_2,
// NTOTBASE of I9_3, NTOTPAGO of I9_4.
runtime::Status SOMA_DIV(Declaration& d, const DeclarationLists& lists);

// One property's result abroad from its receipts, expenses and currency
// value (the one just typed already in its place), unrounded: the property
// record takes them rounded to the cent (check_fit first).
struct PropertyResult {
  Decimal RESUS;    // (receipts - expenses) / VALUSE
  Decimal OPC20US;  // receipts / VALUSE x 0.20
  Decimal OPC20RS;  // receipts / VALUSE x 0.20 x NVALDOLAR
};
// VALUSE 0 makes all three 0.
PropertyResult CALUCRO(Decimal RECEXT, Decimal DESEXT, Decimal VALUSE, Decimal NVALDOLAR);
// The fit rule for the three: OK, or the first that its field cannot hold
// (the property record is then left as it was).
runtime::Status check_fits(const PropertyResult& r);

// Totals of the properties' stored results into d.property_totals: NTOTUS
// of RESUS, NTOT20US of OPC20US, NTOT20RS of OPC20RS.
runtime::Status SOMAREC(Declaration& d, const DeclarationLists& lists);

// --- Whole declaration.

// After loading: property totals first when abroad, debt totals, then page 2
// and page 3 (REND_RURAL is taken as loaded).
runtime::Status recompute_after_loading(Declaration& d, const DeclarationLists& lists);
// Everything a page may show, from the lists up: the cash book summed
// (refilling REND_RURAL in cash-book mode, SO_TOTAL false), debt and
// property totals, pages 2 and 3.
runtime::Status recompute_all(Declaration& d, const DeclarationLists& lists);

// --- Herd.

// Column 1 + 2 + 3 - 4 - 5 of a species: I7_T1 (B), I7_T2 (S), I7_T3 (C),
// I7_T4 (A), I7_T5 (V1) on page 4.
Decimal final_stock(const Herd& herd, Species s);
// The check on leaving the field of `column` (1 to 5) of a species: column 4
// refuses a negative stock before sales, column 5 a negative final stock;
// columns 1 to 3 are never refused.
bool herd_field_accepted(const Herd& herd, int column, Species s);

}  // namespace zep::compute
