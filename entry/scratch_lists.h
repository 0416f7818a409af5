#pragma once
// The open declaration's lists as the computation reads them, straight from
// the terminal's scratch tables: properties PRA_2<nn> (work area 12), debts
// PRA_4<nn> (14) and the cash book PRA_5<nn> (15). Every record of a scratch
// table is the declaration's. A walk keeps the area's current record.

#include "entry/compute/lists.h"
#include "runtime/table/table.h"

namespace zep {

class ScratchLists final : public compute::DeclarationLists {
 public:
  // The areas outlive this object.
  ScratchLists(runtime::table::WorkArea& properties, runtime::table::WorkArea& debts,
               runtime::table::WorkArea& cash_book)
      : properties_(properties), debts_(debts), cash_book_(cash_book) {}

  runtime::Status each_property(const std::function<void(const compute::Property&)>& visit) const override;
  runtime::Status each_cash_entry(const std::function<void(const compute::CashEntry&)>& visit) const override;
  runtime::Status each_debt(const std::function<void(const compute::Debt&)>& visit) const override;

 private:
  runtime::table::WorkArea& properties_;
  runtime::table::WorkArea& debts_;
  runtime::table::WorkArea& cash_book_;
};

}  // namespace zep
