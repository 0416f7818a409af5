/*
 * Lets the computation walk the declaration's lists either from vectors in memory or through a
 * cache. The cache copies a source's list on its first walk, or after changed() marks it stale,
 * and then walks that copy. A read that fails empties the copy and leaves the list stale, so no
 * partial list is ever walked.
 */
#include "entry/compute/lists.h"

namespace zep::compute {
namespace {

// Visits the items in vector order and always returns OK, because memory cannot fail to be read.
template <typename T>
runtime::Status walk(const std::vector<T>& items, const std::function<void(const T&)>& visit) {
  for (const T& item : items) visit(item);
  return runtime::Status::ok();
}

// Reads one list of the source into `items` when it is stale, then walks it.
template <typename T>
runtime::Status walk_cached(bool& stale, std::vector<T>& items,
                            runtime::Status (DeclarationLists::*each)(const std::function<void(const T&)>&) const,
                            const DeclarationLists& source, const std::function<void(const T&)>& visit) {
  if (stale) {
    // The copy is filled by push_back, so it is emptied first to keep the old records out.
    items.clear();
    if (runtime::Status st = (source.*each)([&](const T& item) { items.push_back(item); }); !st) {
      // Dropping the partly read records means `visit` never sees them. Because stale stays true,
      // the next walk reads the source again.
      items.clear();
      return st;
    }
    // The list is marked fresh only after a complete read.
    stale = false;
  }
  return walk(items, visit);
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

runtime::Status CachedLists::each_property(const std::function<void(const Property&)>& visit) const {
  // Indexes 0, 1 and 2 follow the order of the List enum, which changed() uses to index stale_.
  return walk_cached(stale_[0], copy_.properties, &DeclarationLists::each_property, source_, visit);
}

runtime::Status CachedLists::each_cash_entry(const std::function<void(const CashEntry&)>& visit) const {
  return walk_cached(stale_[1], copy_.cash_book, &DeclarationLists::each_cash_entry, source_, visit);
}

runtime::Status CachedLists::each_debt(const std::function<void(const Debt&)>& visit) const {
  return walk_cached(stale_[2], copy_.debts, &DeclarationLists::each_debt, source_, visit);
}

}  // namespace zep::compute
