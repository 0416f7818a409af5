/*
 * Fills in the register results for the declaration's activity location from its lines and fresh
 * debt totals. It then derives the income-tax figures from both locations' register values, adding
 * the gains and sending to PREJRUR only those losses that earlier losses do not cover.
 */
#include "entry/compute/saving.h"

#include "entry/compute/computation.h"

namespace zep::compute {
namespace {

// Gives zero for a negative value.
Decimal positive_part(Decimal v) { return v.is_negative() ? Decimal() : v; }

}  // namespace

runtime::Status set_register_results(Declaration& d, const DeclarationLists& lists) {
  // SOMA_DIV refreshes debt_totals first. If it fails, the return comes before any register field
  // is touched.
  if (runtime::Status st = SOMA_DIV(d, lists); !st) return st;
  const DebtTotals& debts = d.debt_totals;
  TaxpayerRegister& r = d.reg;
  const bool abroad = d.abroad();
  (abroad ? r.NTRIB_EX : r.NTRIB_BR) = d.I6_10;
  (abroad ? r.TRIB_EX : r.TRIB_BR) = d.I4_07;
  (abroad ? r.PREJU_EX : r.PREJU_BR) = d.I4_04;
  (abroad ? r.DIVAD_EX : r.DIVAD_BR) = debts.NTOTBASE;
  (abroad ? r.DIVPG_EX : r.DIVPG_BR) = debts.NTOTPAGO;
  return runtime::Status::ok();
}

TransferFigures transfer_figures(const TaxpayerRegister& r) {
  TransferFigures t;
  const bool ex_gain = !r.TRIB_EX.is_negative();
  const bool br_gain = !r.TRIB_BR.is_negative();
  // The loss left after the location's PREJU: TRIB_BR -800 and PREJU_BR 300 give 500. A PREJU
  // larger than the loss gives 0.
  const Decimal br_loss = positive_part(-r.TRIB_BR - r.PREJU_BR);
  const Decimal ex_loss = positive_part(-r.TRIB_EX - r.PREJU_EX);
  if (ex_gain && br_gain) {
    // Both locations are gains, so PREJRUR keeps its zero default.
    t.I13_06 = r.TRIB_EX + r.TRIB_BR;
  } else if (ex_gain) {
    t.I13_06 = r.TRIB_EX;
    t.PREJRUR = br_loss;
  } else if (br_gain) {
    t.I13_06 = r.TRIB_BR;
    t.PREJRUR = ex_loss;
  } else {
    // Neither location is a gain, so I13_06 stays zero.
    t.PREJRUR = br_loss + ex_loss;
  }
  t.I3_11 = r.NTRIB_EX + r.NTRIB_BR;
  t.EMPRUR = r.DIVAD_EX + r.DIVAD_BR;
  t.AMORUR = r.DIVPG_EX + r.DIVPG_BR;
  return t;
}

}  // namespace zep::compute
