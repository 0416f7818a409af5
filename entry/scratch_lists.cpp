/*
 * Adapts three scratch work areas to compute::DeclarationLists. Each each_* method looks up its
 * field indexes once. It then walks every undeleted record by record number and hands the visitor
 * a struct built from those fields.
 */
#include "entry/scratch_lists.h"

namespace zep {
namespace {

using runtime::Decimal;
using runtime::Status;
using runtime::Value;
using runtime::table::WorkArea;

Decimal number(WorkArea& area, int field) {
  // A field the table lacks has index -1; that, a failed read and a non-number all give a zero
  // Decimal, so a missing column sums as zero.
  if (field < 0) return {};
  runtime::Result<Value> v = area.get(field);
  return v && runtime::is_number(*v) ? Decimal::from_double(std::get<double>(*v)) : Decimal();
}

// Every record in record order, deleted ones excepted, whatever order or
// filter a list has set (a save while the cash book shows one type still
// sums both); an unused area has none.
Status walk(WorkArea& area, const std::function<void()>& each) {
  if (!area.used()) return Status::ok();
  const std::uint32_t at = area.recno();
  runtime::Result<std::uint32_t> count = area.reccount();
  if (!count) return count.status();
  // Record numbers 1 to reccount are visited directly through go_to, so the order and filter in
  // force do not decide which rows are seen.
  for (std::uint32_t n = 1; n <= *count; ++n) {
    if (Status st = area.go_to(n); !st) return st;
    runtime::Result<bool> gone = area.deleted();
    if (!gone) return gone.status();
    if (!*gone) each();
  }
  // On success the area returns to the record it stood on.
  return area.go_to(at);
}

}  // namespace

Status ScratchLists::each_property(const std::function<void(const compute::Property&)>& visit) const {
  WorkArea& a = properties_;
  const int share = a.field_index("I2_04"), rec = a.field_index("RECEXT"), des = a.field_index("DESEXT");
  const int val = a.field_index("VALUSE"), res = a.field_index("RESUS"), us = a.field_index("OPC20US");
  const int rs = a.field_index("OPC20RS");
  return walk(a, [&] {
    visit({number(a, share), number(a, rec), number(a, des), number(a, val), number(a, res), number(a, us),
           number(a, rs)});
  });
}

Status ScratchLists::each_cash_entry(const std::function<void(const compute::CashEntry&)>& visit) const {
  WorkArea& a = cash_book_;
  const int date = a.field_index("DT_LC"), valor = a.field_index("VALOR");
  const int nroimo = a.field_index("NROIMO"), tipocr = a.field_index("TIPOCR");
  return walk(a, [&] {
    compute::CashEntry e;
    if (date >= 0)
      if (runtime::Result<Value> dt = a.get(date); dt && runtime::is_date(*dt)) e.DT_LC = std::get<runtime::Date>(*dt);
    e.VALOR = number(a, valor);
    // NROIMO is truncated toward zero from its double.
    e.NROIMO = static_cast<int>(number(a, nroimo).to_double());
    if (tipocr >= 0)
      if (runtime::Result<Value> t = a.get(tipocr); t && runtime::is_text(*t) && !std::get<std::string>(*t).empty())
        e.TIPOCR = std::get<std::string>(*t)[0];
    visit(e);
  });
}

Status ScratchLists::each_debt(const std::function<void(const compute::Debt&)>& visit) const {
  WorkArea& a = debts_;
  const int x = a.field_index("I9_2"), y = a.field_index("I9_3"), z = a.field_index("I9_4");
  return walk(a, [&] { visit({number(a, x), number(a, y), number(a, z)}); });
}

}  // namespace zep
