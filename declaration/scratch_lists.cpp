/*
 * Feeds the computation the properties, cash entries and debts of the open declaration by walking
 * this terminal's scratch work areas with each_record. Each live record is turned into a compute
 * type field by field. Field indexes are looked up once per walk, and a field the table lacks
 * reads as zero or keeps its default.
 */
#include "declaration/scratch_lists.h"

#include "store/tables.h"

namespace zep {

using compute::Decimal;
using runtime::Status;
using runtime::Value;
using runtime::table::WorkArea;

namespace {

// Zero for a missing field, a failed read or a non-number; otherwise the stored double rounded to
// two decimals, so 12.499 becomes 12.50.
Decimal amount(WorkArea& area, int field) {
  if (field < 0) return Decimal();
  runtime::Result<Value> v = area.get(field);
  return v && runtime::is_number(*v) ? Decimal::from_double(std::get<double>(*v)).round(2) : Decimal();
}

}  // namespace

Status each_record(WorkArea& area, const std::function<Status()>& visit) {
  if (!area.used()) return Status::ok();
  const std::uint32_t at = area.recno();
  runtime::Result<std::uint32_t> count = area.reccount();
  if (!count) return count.status();
  Status st;
  // Records are visited by number, from 1 to the count read at the start, so the area's order and
  // filter play no part; the first failing status ends the walk.
  for (std::uint32_t n = 1; st && n <= *count; ++n) {
    st = area.go_to(n);
    if (!st) break;
    runtime::Result<bool> gone = area.deleted();
    if (!gone) return gone.status();
    if (!*gone) st = visit();
  }
  // A failed return to the starting record is reported only when the walk itself succeeded;
  // otherwise the walk's own error is returned.
  if (Status back = area.go_to(at); st && !back) return back;
  return st;
}

Status ScratchLists::each_property(const std::function<void(const compute::Property&)>& visit) const {
  WorkArea& a = engine_.area(number(Table::kPra2));
  const int share = a.field_index("I2_04"), rec = a.field_index("RECEXT"), des = a.field_index("DESEXT");
  const int val = a.field_index("VALUSE"), res = a.field_index("RESUS"), o20 = a.field_index("OPC20US");
  const int o20rs = a.field_index("OPC20RS");
  return each_record(a, [&] {
    visit({amount(a, share), amount(a, rec), amount(a, des), amount(a, val), amount(a, res), amount(a, o20),
           amount(a, o20rs)});
    return Status::ok();
  });
}

Status ScratchLists::each_cash_entry(const std::function<void(const compute::CashEntry&)>& visit) const {
  WorkArea& a = engine_.area(number(Table::kPra5));
  const int date = a.field_index("DT_LC"), valor = a.field_index("VALOR");
  const int nroimo = a.field_index("NROIMO"), tipocr = a.field_index("TIPOCR");
  return each_record(a, [&] {
    compute::CashEntry e;
    runtime::Result<Value> dt = a.get(date);
    if (dt && runtime::is_date(*dt)) e.DT_LC = std::get<runtime::Date>(*dt);
    e.VALOR = amount(a, valor);
    // The property number is read as an amount and truncated toward zero, so 3.7 gives 3.
    e.NROIMO = static_cast<int>(amount(a, nroimo).to_double());
    runtime::Result<Value> t = a.get(tipocr);
    if (t && runtime::is_text(*t) && !std::get<std::string>(*t).empty()) e.TIPOCR = std::get<std::string>(*t)[0];
    visit(e);
    return Status::ok();
  });
}

Status ScratchLists::each_debt(const std::function<void(const compute::Debt&)>& visit) const {
  WorkArea& a = engine_.area(number(Table::kPra4));
  const int i2 = a.field_index("I9_2"), i3 = a.field_index("I9_3"), i4 = a.field_index("I9_4");
  return each_record(a, [&] {
    visit({amount(a, i2), amount(a, i3), amount(a, i4)});
    return Status::ok();
  });
}

}  // namespace zep
