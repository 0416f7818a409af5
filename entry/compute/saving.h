#pragma once
// What a save derives from the open declaration besides its own fields: the
// five register results of its activity location, and the figures passed on
// to the income-tax program's main table, which total both locations.
//
// The save's order: set_register_results, then check_before_save
// (declaration.h) over everything it is about to write, and only then the
// writing; a value that does not fit stops the save before any table is
// touched.

#include "entry/compute/declaration.h"
#include "entry/compute/lists.h"

namespace zep::compute {

// Sets the register results of the declaration's location (_EX abroad, _BR
// in Brazil) and leaves the other location's as loaded: NTRIB <- I6_10,
// TRIB <- I4_07, PREJU <- I4_04, DIVAD <- the debts' I9_3 total, DIVPG <- their
// I9_4 total (SOMA_DIV runs first, so the debt totals are fresh too). Fails
// only when the debts cannot be read; the register is then unchanged.
runtime::Status set_register_results(Declaration& d, const DeclarationLists& lists);

// The income-tax program's figures, from the register values of both
// locations. With max(x, 0) keeping only a positive value:
//
//   TRIB_EX  TRIB_BR  I13_06              PREJRUR
//   >= 0     >= 0     TRIB_EX + TRIB_BR   0
//   >= 0     < 0      TRIB_EX             max(-TRIB_BR - PREJU_BR, 0)
//   < 0      >= 0     TRIB_BR             max(-TRIB_EX - PREJU_EX, 0)
//   < 0      < 0      0                   the sum of both maxima
//
// I3_11 = NTRIB_EX + NTRIB_BR, EMPRUR = DIVAD_EX + DIVAD_BR,
// AMORUR = DIVPG_EX + DIVPG_BR.
struct TransferFigures {
  Decimal I13_06, PREJRUR, I3_11, EMPRUR, AMORUR;
};
TransferFigures transfer_figures(const TaxpayerRegister& r);

}  // namespace zep::compute
