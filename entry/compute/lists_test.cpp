/*
 * Tests CachedLists with a source that counts each read. A list is read once and not again until
 * changed() or changed_all() marks it, and a failed read hands nothing on and is retried.
 */
#include "entry/compute/lists.h"

#include <gtest/gtest.h>

namespace zep::compute {
namespace {

// A source that counts how often each list is read, and can fail.
class CountingLists final : public DeclarationLists {
 public:
  MemoryLists lists;
  // The counters are mutable because the walks they count are const.
  mutable int property_reads = 0, cash_reads = 0, debt_reads = 0;
  bool fail_cash_book = false;

  runtime::Status each_property(const std::function<void(const Property&)>& visit) const override {
    ++property_reads;
    return lists.each_property(visit);
  }
  runtime::Status each_cash_entry(const std::function<void(const CashEntry&)>& visit) const override {
    ++cash_reads;
    if (fail_cash_book) {
      // The one record visited before the failure lets the test check that the cache does not pass
      // on a partial read.
      visit(CashEntry{});  // a record read before the damage
      return runtime::Status::corrupt("PRA_507.DBF: registro ilegível");
    }
    return lists.each_cash_entry(visit);
  }
  runtime::Status each_debt(const std::function<void(const Debt&)>& visit) const override {
    ++debt_reads;
    return lists.each_debt(visit);
  }
};

int count_cash(const DeclarationLists& l) {
  int n = 0;
  // Fails the test if the walk fails, so a count is only trusted after a complete walk.
  EXPECT_TRUE(l.each_cash_entry([&](const CashEntry&) { ++n; }).is_ok());
  return n;
}

TEST(CachedLists, ReadsAListAgainOnlyAfterItChanged) {
  CountingLists source;
  source.lists.cash_book.resize(3);
  CachedLists cached(source);
  EXPECT_EQ(count_cash(cached), 3);
  EXPECT_EQ(count_cash(cached), 3);
  EXPECT_EQ(source.cash_reads, 1);

  source.lists.cash_book.resize(5);  // edited, but nobody said so yet
  // Without a call to changed(), the cache keeps serving its old three entries.
  EXPECT_EQ(count_cash(cached), 3);
  cached.changed(CachedLists::List::kCashBook);
  EXPECT_EQ(count_cash(cached), 5);
  EXPECT_EQ(source.cash_reads, 2);

  int debts = 0;
  EXPECT_TRUE(cached.each_debt([&](const Debt&) { ++debts; }).is_ok());
  EXPECT_TRUE(cached.each_debt([&](const Debt&) { ++debts; }).is_ok());
  EXPECT_EQ(source.debt_reads, 1);
  // A list that is never walked is never read from the source.
  EXPECT_EQ(source.property_reads, 0);
  // changed_all also marks the debts stale, so they are read a second time.
  cached.changed_all();
  EXPECT_TRUE(cached.each_debt([&](const Debt&) {}).is_ok());
  EXPECT_EQ(source.debt_reads, 2);
}

TEST(CachedLists, AFailedReadKeepsNothingAndIsTriedAgain) {
  CountingLists source;
  source.lists.cash_book.resize(2);
  source.fail_cash_book = true;
  CachedLists cached(source);
  int seen = 0;
  EXPECT_FALSE(cached.each_cash_entry([&](const CashEntry&) { ++seen; }).is_ok());
  EXPECT_EQ(seen, 0);  // the partial read is not handed on
  source.fail_cash_book = false;
  EXPECT_EQ(count_cash(cached), 2);
  // Two reads: the failed one, then the retry that succeeds.
  EXPECT_EQ(source.cash_reads, 2);
}

}  // namespace
}  // namespace zep::compute
