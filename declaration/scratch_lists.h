#pragma once
// The open declaration's lists as the computation reads them: properties,
// debts and cash book straight from this terminal's scratch tables
// PRA_2<nn>, PRA_4<nn> and PRA_5<nn>, open in work areas 12, 14 and 15.
//
// Records are visited in record order (the order that numbers the
// properties), deleted ones excepted, whatever order or filter a list page
// has set; each walk puts the area back on the record it stood on.

#include "entry/compute/lists.h"
#include "runtime/table/table.h"

namespace zep {

class ScratchLists final : public compute::DeclarationLists {
 public:
  // The engine outlives this object; the areas are read at each walk.
  explicit ScratchLists(runtime::table::Engine& engine) : engine_(engine) {}

  runtime::Status each_property(const std::function<void(const compute::Property&)>& visit) const override;
  runtime::Status each_cash_entry(const std::function<void(const compute::CashEntry&)>& visit) const override;
  runtime::Status each_debt(const std::function<void(const compute::Debt&)>& visit) const override;

 private:
  runtime::table::Engine& engine_;
};

// Visits every record of the area in record order, deleted ones excepted,
// and goes back to the record it stood on. An unused area visits nothing.
runtime::Status each_record(runtime::table::WorkArea& area, const std::function<runtime::Status()>& visit);

}  // namespace zep
