#include "entry/compute/lists.h"

namespace zep::compute {
namespace {

template <typename T>
runtime::Status walk(const std::vector<T>& items, const std::function<void(const T&)>& visit) {
  for (const T& item : items) visit(item);
  return runtime::Status::ok();
}

}  // namespace

runtime::Status MemoryLists::each_property(const std::function<void(const Property&)>& visit) const {
  return walk(properties, visit);
}

runtime::Status MemoryLists::each_cash_entry(const std::function<void(const CashEntry&)>& visit) const {
  return walk(cash_book, visit);
}

runtime::Status MemoryLists::each_debt(const std::function<void(const Debt&)>& visit) const {
  return walk(debts, visit);
}

}  // namespace zep::compute
