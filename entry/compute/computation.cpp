/*
 * Computes the annex results as free functions over a Declaration and its lists. The summing steps
 * walk a list through a callback into local totals and store them in d only when the walk
 * succeeds. The page steps then derive each line from those totals and from earlier lines.
 * recompute_all runs the cash-book sum and then recompute_after_loading. That runs the property
 * totals (abroad only), the debt totals, page 2 and page 3, all in Decimal with no rounding here.
 */
#include "entry/compute/computation.h"

#include <vector>

namespace zep::compute {
namespace {

using runtime::Status;

constexpr Decimal kHundred = Decimal::from_int(100);
constexpr Decimal kOne = Decimal::from_int(1);

// 20 units at scale 2, i.e. 0.20.
Decimal twenty_percent() { return Decimal::from_units(20, 2); }

// Only upper-case "S" counts; line_06 normalises OPTA first, but OPTA_ANT is compared as stored.
bool is_yes(const std::string& flag) { return flag == "S"; }

}  // namespace

void compute_page2(Declaration& d) {
  Decimal receipts, expenses;
  for (int m = 1; m <= 12; ++m) {
    receipts += d.REND_RURAL.amount(m, Column::kReceipts);
    expenses += d.REND_RURAL.amount(m, Column::kExpenses);
  }
  d.I4_01 = receipts;
  d.I4_02 = expenses;
}

runtime::Status SOMA_RUR(Declaration& d, const DeclarationLists& lists, bool refill) {
  // Property n's factor is factors[n - 1].
  std::vector<Decimal> factors;
  // Factors keep list order, e.g. a share I2_04 of 50 gives 0.5.
  Status st = lists.each_property([&](const Property& p) { factors.push_back(p.I2_04 / kHundred); });
  // An early return here leaves d untouched.
  if (!st) return st;
  MonthlySums sums;
  st = lists.each_cash_entry([&](const CashEntry& e) {
    if (e.DT_LC.empty()) return;
    std::array<Decimal, 12>* column = e.TIPOCR == 'C' ? &sums.TRECRUR : e.TIPOCR == 'D' ? &sums.TDESRUR : nullptr;
    if (column == nullptr) return;
    Decimal value = e.VALOR;
    // With 3 properties, NROIMO 3 uses factors[2]; NROIMO 0, 4 or negative keeps the full value.
    if (e.NROIMO >= 1 && static_cast<std::size_t>(e.NROIMO) <= factors.size()) {
      const Decimal factor = factors[static_cast<std::size_t>(e.NROIMO - 1)];
      if (factor != kOne) value *= factor;
    }
    (*column)[static_cast<std::size_t>(e.DT_LC.month() - 1)] += value;
  });
  if (!st) return st;
  // Sums are stored only after the whole walk succeeded.
  d.sums = sums;
  if (refill) {
    for (int m = 1; m <= 12; ++m) {
      d.REND_RURAL.set_amount(m, Column::kReceipts, sums.TRECRUR[static_cast<std::size_t>(m - 1)]);
      d.REND_RURAL.set_amount(m, Column::kExpenses, sums.TDESRUR[static_cast<std::size_t>(m - 1)]);
    }
  }
  return Status::ok();
}

LossMonths VE_DESPESAS(const MonthlySums& sums) {
  LossMonths out;
  for (std::size_t m = 0; m < 12; ++m) {
    // Equal receipts and expenses are not a loss.
    const bool loss = sums.TRECRUR[m] < sums.TDESRUR[m];
    out.MES_NEG[m] = loss ? '*' : ' ';
    out.any = out.any || loss;
  }
  return out;
}

MonthlySums sums_of(const MonthlyTable& table) {
  MonthlySums out;
  for (int m = 1; m <= 12; ++m) {
    out.TRECRUR[static_cast<std::size_t>(m - 1)] = table.amount(m, Column::kReceipts);
    out.TDESRUR[static_cast<std::size_t>(m - 1)] = table.amount(m, Column::kExpenses);
  }
  return out;
}

void line_03(Declaration& d) {
  if (d.abroad()) {
    // Abroad, the I4_01 that compute_page2 set is replaced by NTOTUS, so line_06 uses NTOT20RS
    // rather than I4_01.
    d.I4_03 = d.property_totals.NTOTUS * d.NVALDOLAR;
    d.I4_01 = d.property_totals.NTOTUS;
  } else {
    d.I4_03 = d.I4_01 - d.I4_02;
  }
}

void line_05(Declaration& d) { d.I4_05 = d.I4_03 - d.I4_04; }

void line_06(Declaration& d) {
  // Lower-case answers are upper-cased first; anything still not "S" or "N", blank included,
  // becomes "S".
  if (d.OPTA == "s" || d.OPTA == "n") d.OPTA = d.OPTA == "s" ? "S" : "N";
  if (d.OPTA != "S" && d.OPTA != "N") d.OPTA = "S";
  if (is_yes(d.OPTA)) {
    d.I4_06 = d.abroad() ? d.property_totals.NTOT20RS : d.I4_01 * twenty_percent();
  } else {
    d.I4_06 = d.I4_05;
  }
}

void line_07(Declaration& d) { d.I4_07 = d.I4_06 < d.I4_05 ? d.I4_06 : d.I4_05; }

void line_08(Declaration& d) {
  // For example, I4_07 of -300 with OPTA_ANT "N" gives 300; a zero or positive I4_07 gives 0.
  d.I5_08 = !is_yes(d.OPTA_ANT) && d.I4_07.is_negative() ? -d.I4_07 : Decimal();
}

void line_10(Declaration& d) {
  // For example, I4_03 1000, I5_09 0, I5_10 200, I4_07 900 and I5_08 0 give -100, stored as 0.
  const Decimal result = (d.I4_03 + d.I5_09) - (d.I5_10 + d.I4_07 + d.I5_08);
  d.I6_10 = result.is_negative() ? Decimal() : result;
}

void compute_page3(Declaration& d) {
  line_03(d);
  line_05(d);
  line_06(d);
  line_07(d);
  line_08(d);
  line_10(d);
}

runtime::Status SOMA_DIV(Declaration& d, const DeclarationLists& lists) {
  DebtTotals t;
  Status st = lists.each_debt([&](const Debt& debt) {
    t.NTOTANT += debt.I9_2;
    t.NTOTBASE += debt.I9_3;
    t.NTOTPAGO += debt.I9_4;
  });
  // On a failed walk the previous debt totals stay.
  if (st) d.debt_totals = t;
  return st;
}

PropertyResult CALUCRO(Decimal RECEXT, Decimal DESEXT, Decimal VALUSE, Decimal NVALDOLAR) {
  PropertyResult r;  // a VALUSE of 0 divides to 0 throughout
  // For example, RECEXT 1000, DESEXT 400 and VALUSE 2 give RESUS 300 and OPC20US 100, so OPC20RS
  // is 100 x NVALDOLAR.
  r.RESUS = (RECEXT - DESEXT) / VALUSE;
  r.OPC20US = RECEXT / VALUSE * twenty_percent();
  r.OPC20RS = r.OPC20US * NVALDOLAR;
  return r;
}

runtime::Status check_fits(const PropertyResult& r) {
  const std::pair<const char*, Decimal> values[] = {{"RESUS", r.RESUS}, {"OPC20US", r.OPC20US}, {"OPC20RS", r.OPC20RS}};
  for (const auto& [name, value] : values)
    if (Status st = check_fit(*find_field(Record::kProperties, name), value); !st) return st;
  return Status::ok();
}

runtime::Status SOMAREC(Declaration& d, const DeclarationLists& lists) {
  PropertyTotals t;
  Status st = lists.each_property([&](const Property& p) {
    t.NTOTUS += p.RESUS;
    t.NTOT20US += p.OPC20US;
    t.NTOT20RS += p.OPC20RS;
  });
  if (st) d.property_totals = t;
  return st;
}

runtime::Status recompute_after_loading(Declaration& d, const DeclarationLists& lists) {
  // In Brazil the property totals are not recomputed and keep their previous values.
  if (d.abroad()) {
    if (Status st = SOMAREC(d, lists); !st) return st;
  }
  if (Status st = SOMA_DIV(d, lists); !st) return st;
  compute_page2(d);
  compute_page3(d);
  return Status::ok();
}

runtime::Status recompute_all(Declaration& d, const DeclarationLists& lists) {
  // REND_RURAL is refilled only when SO_TOTAL is false.
  if (Status st = SOMA_RUR(d, lists, !d.SO_TOTAL); !st) return st;
  return recompute_after_loading(d, lists);
}

Decimal final_stock(const Herd& herd, Species s) {
  // For example, 10 + 5 + 2 - 3 - 4 = 10.
  return herd.at(1, s) + herd.at(2, s) + herd.at(3, s) - herd.at(4, s) - herd.at(5, s);
}

bool herd_field_accepted(const Herd& herd, int column, Species s) {
  // Column 4 ignores column 5, e.g. 5 + 0 + 0 - 6 = -1 is refused.
  if (column == 4) return !(herd.at(1, s) + herd.at(2, s) + herd.at(3, s) - herd.at(4, s)).is_negative();
  if (column == 5) return !final_stock(herd, s).is_negative();
  return true;
}

}  // namespace zep::compute
