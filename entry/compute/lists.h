#pragma once
// Read access to the lists of the open declaration: its properties (ZEP209),
// its cash-book entries (ZEP509) and its debts (ZEP409), as far as the
// computation reads them. While a declaration is open the lists live in the
// terminal's scratch tables; tests and benchmarks fill MemoryLists instead.
//
// Every walk visits the records of the declaration, deleted ones excepted,
// in stored order (the order that numbers the properties 1, 2, 3 ...), and
// leaves the list's current record and filter as it found them.

#include <array>
#include <functional>
#include <vector>

#include "runtime/base/date.h"
#include "runtime/base/decimal.h"
#include "runtime/base/status.h"

namespace zep::compute {

using runtime::Decimal;

// The amounts of a property (ZEP209) the computation reads.
struct Property {
  Decimal I2_04;    // N 6,2: the taxpayer's share, percent
  Decimal RECEXT;   // N 12,2: receipts in the country's currency (abroad)
  Decimal DESEXT;   // N 12,2: expenses in the country's currency
  Decimal VALUSE;   // N 7,2: the country's currency per US dollar
  Decimal RESUS;    // N 12,2: result in US$, as stored (two decimals)
  Decimal OPC20US;  // N 12,2: 20 % option in US$, as stored
  Decimal OPC20RS;  // N 12,2: 20 % option in reais, as stored
};

// A cash-book entry (ZEP509).
struct CashEntry {
  runtime::Date DT_LC;  // the empty date: an entry without a date
  Decimal VALOR;        // N 14,2
  int NROIMO = 0;       // N 2,0: property number, 1-based; others count at 100 %
  char TIPOCR = ' ';    // 'C' receipt, 'D' expense, anything else ignored
};

// The amounts of a debt (ZEP409).
struct Debt {
  Decimal I9_2;  // contracted up to 2007
  Decimal I9_3;  // contracted in 2008
  Decimal I9_4;  // paid in 2008
};

class DeclarationLists {
 public:
  virtual ~DeclarationLists() = default;
  // Each walk calls `visit` once per record and fails only when the list
  // cannot be read (a damaged scratch table), naming it; a walk that fails
  // may have visited some records.
  virtual runtime::Status each_property(const std::function<void(const Property&)>& visit) const = 0;
  virtual runtime::Status each_cash_entry(const std::function<void(const CashEntry&)>& visit) const = 0;
  virtual runtime::Status each_debt(const std::function<void(const Debt&)>& visit) const = 0;
};

// Lists held in memory, in the order of the vectors.
class MemoryLists final : public DeclarationLists {
 public:
  std::vector<Property> properties;
  std::vector<CashEntry> cash_book;
  std::vector<Debt> debts;

  runtime::Status each_property(const std::function<void(const Property&)>& visit) const override;
  runtime::Status each_cash_entry(const std::function<void(const CashEntry&)>& visit) const override;
  runtime::Status each_debt(const std::function<void(const Debt&)>& visit) const override;
};

// Another source's lists read once and kept in memory until a list changes:
// what the pages recompute from on every field they leave, so that only a
// list just edited is read again from its scratch table. The source outlives
// this object. The list editors call changed() after writing a record.
class CachedLists final : public DeclarationLists {
 public:
  enum class List { kProperties, kCashBook, kDebts };

  explicit CachedLists(const DeclarationLists& source) : source_(source) {}
  // The list is read again from the source at its next walk.
  void changed(List list) { stale_[static_cast<std::size_t>(list)] = true; }
  void changed_all() { stale_ = {true, true, true}; }

  // A walk that cannot read its list fails and leaves it to be read again.
  runtime::Status each_property(const std::function<void(const Property&)>& visit) const override;
  runtime::Status each_cash_entry(const std::function<void(const CashEntry&)>& visit) const override;
  runtime::Status each_debt(const std::function<void(const Debt&)>& visit) const override;

 private:
  const DeclarationLists& source_;
  mutable MemoryLists copy_;
  mutable std::array<bool, 3> stale_{true, true, true};
};

}  // namespace zep::compute
