/*
 * Checks the entry computations against worked cases. Each test builds a Declaration, and where
 * needed in-memory lists (MemoryLists) or a list that fails to read (BrokenLists). It then runs
 * the summing and page functions in the order the program uses them and compares the results as
 * cent text or exact Decimals. The helpers D, cents, share and entry turn short literals into
 * amounts, properties with a share and dated cash-book entries. This keeps each case to a single
 * table row.
 */
#include "entry/compute/computation.h"

#include <gtest/gtest.h>

namespace zep::compute {
namespace {

using runtime::Date;

// Assumes the literal parses; every call passes a fixed, well-formed number, so the optional is
// dereferenced unchecked.
Decimal D(const char* text) { return *Decimal::parse(text); }

// The value as a page shows it or a table stores it: to the cent.
std::string cents(Decimal v) { return v.to_text(2); }

// A property with only its share I2_04 set, which SOMA_RUR applies to the entries that point at
// it.
Property share(const char* percent) {
  Property p;
  p.I2_04 = D(percent);
  return p;
}

// Every dated entry falls on the 15th of its month in 2008; a month of 0 leaves DT_LC unset, which
// the "no date adds nothing" case depends on.
CashEntry entry(int month, const char* valor, int property, char type) {
  CashEntry e;
  if (month > 0) e.DT_LC = Date::from_ymd(2008, month, 15);
  e.VALOR = D(valor);
  e.NROIMO = property;
  e.TIPOCR = type;
  return e;
}

TEST(ResultLines, PageThreeInOrder) {
  struct Case {
    const char* what;
    const char* receipts;  // Brazil: the months' totals, I4_01 and I4_02
    const char* expenses;
    const char* I4_04;
    const char* OPTA;
    const char* OPTA_ANT;
    const char* I5_09;
    const char* I5_10;
    // Expected lines 03, 05, 06, 07, 08 and section 6 line 10, and OPTA after.
    const char* l03;
    const char* l05;
    const char* l06;
    const char* l07;
    const char* l08;
    const char* l10;
    const char* opta;
  } cases[] = {
      {"option taken", "100000.00", "60000.00", "0", "S", "S", "0", "0",
       "40000.00", "40000.00", "20000.00", "20000.00", "0.00", "20000.00", "S"},
      {"option not taken", "100000.00", "60000.00", "0", "N", "S", "0", "0",
       "40000.00", "40000.00", "40000.00", "40000.00", "0.00", "0.00", "N"},
      {"loss carried forward", "50000.00", "80000.00", "0", "S", "N", "0", "0",
       "-30000.00", "-30000.00", "10000.00", "-30000.00", "30000.00", "0.00", "S"},
      {"loss, stays simplified", "50000.00", "80000.00", "0", "S", "S", "0", "0",
       "-30000.00", "-30000.00", "10000.00", "-30000.00", "0.00", "0.00", "S"},
      {"previous loss larger than result I", "100000.00", "60000.00", "50000.00", "S", "N", "0", "0",
       "40000.00", "-10000.00", "20000.00", "-10000.00", "10000.00", "40000.00", "S"},
      {"lines 09 and 10 of section 5", "100000.00", "60000.00", "0", "N", "N", "5000.00", "2000.00",
       "40000.00", "40000.00", "40000.00", "40000.00", "0.00", "3000.00", "N"},
      {"option lowers only a positive result", "100000.00", "90000.00", "0", "S", "N", "0", "0",
       "10000.00", "10000.00", "20000.00", "10000.00", "0.00", "0.00", "S"},
      {"unknown option becomes S", "100000.00", "60000.00", "0", "X", "S", "0", "0",
       "40000.00", "40000.00", "20000.00", "20000.00", "0.00", "20000.00", "S"},
      {"lower-case n is N", "100000.00", "60000.00", "0", "n", "S", "0", "0",
       "40000.00", "40000.00", "40000.00", "40000.00", "0.00", "0.00", "N"},
      {"amounts kept unrounded until shown", "0.005", "0", "0", "S", "S", "0", "0",
       "0.01", "0.01", "0.00", "0.00", "0.00", "0.01", "S"},
  };
  for (const auto& c : cases) {
    Declaration d;
    d.REND_RURAL.set_amount(3, Column::kReceipts, D(c.receipts));
    d.REND_RURAL.set_amount(7, Column::kExpenses, D(c.expenses));
    d.I4_04 = D(c.I4_04);
    d.OPTA = c.OPTA;
    d.OPTA_ANT = c.OPTA_ANT;
    d.I5_09 = D(c.I5_09);
    d.I5_10 = D(c.I5_10);
    // Page 2 runs before page 3, as the checks of I4_01 and I4_02 against the typed month totals
    // rely on.
    compute_page2(d);
    compute_page3(d);
    EXPECT_EQ(cents(d.I4_01), cents(D(c.receipts))) << c.what;
    EXPECT_EQ(cents(d.I4_02), cents(D(c.expenses))) << c.what;
    EXPECT_EQ(cents(d.I4_03), c.l03) << c.what;
    EXPECT_EQ(cents(d.I4_05), c.l05) << c.what;
    EXPECT_EQ(cents(d.I4_06), c.l06) << c.what;
    EXPECT_EQ(cents(d.I4_07), c.l07) << c.what;
    EXPECT_EQ(cents(d.I5_08), c.l08) << c.what;
    EXPECT_EQ(cents(d.I6_10), c.l10) << c.what;
    EXPECT_EQ(d.OPTA, c.opta) << c.what;
  }
}

// I4_05 is positive so the option can apply: 20 % of 0.025 is 0.005. It is stored exactly and
// rounds half up to 0.01 only when shown.
TEST(ResultLines, TwentyPercentIsKeptUnroundedUntilShown) {
  Declaration d;
  d.I4_01 = D("0.025");  // 20 % is 0.005: shown 0.01 only when rounded at the end
  d.I4_05 = D("1");
  line_06(d);
  EXPECT_EQ(d.I4_06, D("0.005"));
  EXPECT_EQ(cents(d.I4_06), "0.01");
}

// Per property: RESUS = (1000 - 400) / 2.00 = 300, OPC20US = 20 % of 1000 / 2.00 = 100, and
// OPC20RS = 100 × 2.3362 = 233.62. A negative result stays signed: (1000 - 1500) / 3 = -166.67. A
// VALUSE of 0 gives zeros instead of failing.
TEST(PropertyAbroad, CalucroPerProperty) {
  struct Case {
    const char* receipts;
    const char* expenses;
    const char* valuse;
    const char* resus;  // to the cent, as stored
    const char* opc20us;
    const char* opc20rs;
  } cases[] = {
      {"1000.00", "400.00", "2.00", "300.00", "100.00", "233.62"},
      {"1000.00", "1500.00", "3.00", "-166.67", "66.67", "155.75"},
      {"1000.00", "400.00", "0", "0.00", "0.00", "0.00"},  // VALUSE 0
      {"0", "0", "2.00", "0.00", "0.00", "0.00"},
  };
  for (const auto& c : cases) {
    // The last argument multiplies OPC20US into OPC20RS, as the expected values show.
    const PropertyResult r = CALUCRO(D(c.receipts), D(c.expenses), D(c.valuse), D("2.3362"));
    EXPECT_EQ(cents(r.RESUS), c.resus) << c.receipts << "/" << c.valuse;
    EXPECT_EQ(cents(r.OPC20US), c.opc20us) << c.receipts << "/" << c.valuse;
    EXPECT_EQ(cents(r.OPC20RS), c.opc20rs) << c.receipts << "/" << c.valuse;
    EXPECT_TRUE(check_fits(r).is_ok());
  }
  // A tiny currency value makes results that no N 12,2 field holds.
  const PropertyResult wide = CALUCRO(D("999999999.99"), D("0"), D("0.01"), D("2.3362"));
  const runtime::Status st = check_fits(wide);
  EXPECT_FALSE(st.is_ok());
  EXPECT_NE(st.message().find("Resultado US$"), std::string::npos) << st.message();
}

TEST(PropertyAbroad, PageThreeFromThePropertyTotals) {
  // One property: receipts 1,000.00 and expenses 400.00 at 2.00 a dollar.
  const PropertyResult r = CALUCRO(D("1000"), D("400"), D("2"), D("2.3362"));
  MemoryLists lists;
  Property p = share("100");
  p.RESUS = r.RESUS.round(2);  // as the property record stores them
  p.OPC20US = r.OPC20US.round(2);
  p.OPC20RS = r.OPC20RS.round(2);
  lists.properties = {p};

  Declaration loaded;
  loaded.ATV_EXTER = "X";
  // Loading and saving at once stores what visiting page 3 would.
  ASSERT_TRUE(recompute_after_loading(loaded, lists).is_ok());
  Declaration visited = loaded;
  ASSERT_TRUE(SOMAREC(visited, lists).is_ok());
  compute_page3(visited);

  for (const Declaration* d : {&loaded, &visited}) {
    EXPECT_EQ(cents(d->property_totals.NTOTUS), "300.00");
    EXPECT_EQ(cents(d->I4_01), "300.00");  // page 3, row 5
    EXPECT_EQ(cents(d->I4_03), "700.86");
    EXPECT_EQ(cents(d->I4_06), "233.62");
    EXPECT_EQ(cents(d->I4_07), "233.62");
  }
}

// SOMAREC adds the stored values as they are: 300.00 - 50.25 = 249.75, and 233.62 + 23.60 =
// 257.22.
TEST(PropertyAbroad, SomarecAddsTheStoredResults) {
  MemoryLists lists;
  Property a, b;
  a.RESUS = D("300.00"), a.OPC20US = D("100.00"), a.OPC20RS = D("233.62");
  b.RESUS = D("-50.25"), b.OPC20US = D("10.10"), b.OPC20RS = D("23.60");
  lists.properties = {a, b};
  Declaration d;
  ASSERT_TRUE(SOMAREC(d, lists).is_ok());
  EXPECT_EQ(d.property_totals.NTOTUS, D("249.75"));
  EXPECT_EQ(d.property_totals.NTOT20US, D("110.10"));
  EXPECT_EQ(d.property_totals.NTOT20RS, D("257.22"));
}

// An entry lands in the month of its date. A property number from 1 to the list's length applies
// that property's share; 0, a negative number or one past the list adds the full value. Only 'C'
// (receipts) and 'D' (expenses) count, so a lower-case type is ignored. Example: 100.01 × 33.33 %
// = 33.333333, kept unrounded in the sums.
TEST(CashBook, SomaRurAddsEachEntryToItsMonth) {
  // Properties 1 at 50 %, 2 at 100 %, 3 at 0 %, 4 at 33.33 %.
  struct Case {
    const char* what;
    CashEntry e;
    int month;             // where it lands; 0: nowhere
    const char* receipts;  // that month's sums, unrounded
    const char* expenses;
  } cases[] = {
      {"receipt of property 1 at 50 %", entry(3, "1000.00", 1, 'C'), 3, "500", "0"},
      {"expense of property 0", entry(3, "300.00", 0, 'D'), 3, "0", "300"},
      {"property 5 beyond the list", entry(5, "200.00", 5, 'C'), 5, "200", "0"},
      {"negative property number", entry(5, "200.00", -1, 'C'), 5, "200", "0"},
      {"property at 100 %", entry(12, "99999999999.99", 2, 'D'), 12, "0", "99999999999.99"},
      {"share 0 counts as 0", entry(6, "700.00", 3, 'C'), 6, "0", "0"},
      {"share kept unrounded", entry(1, "100.01", 4, 'C'), 1, "33.333333", "0"},
      {"no date adds nothing", entry(0, "100.00", 2, 'C'), 0, "0", "0"},
      {"unknown type adds nothing", entry(2, "100.00", 2, 'X'), 0, "0", "0"},
      {"lower-case type adds nothing", entry(2, "100.00", 2, 'c'), 0, "0", "0"},
  };
  for (const auto& c : cases) {
    MemoryLists lists;
    lists.properties = {share("50"), share("100"), share("0"), share("33.33")};
    lists.cash_book = {c.e};
    Declaration d;
    // true asks SOMA_RUR to refill the monthly cells from the sums, which the last two checks
    // depend on.
    ASSERT_TRUE(SOMA_RUR(d, lists, true).is_ok());
    for (int m = 1; m <= 12; ++m) {
      const auto i = static_cast<std::size_t>(m - 1);
      // Every other month must stay at zero, so an entry never spreads beyond its own month.
      const Decimal want_r = m == c.month ? D(c.receipts) : Decimal();
      const Decimal want_d = m == c.month ? D(c.expenses) : Decimal();
      EXPECT_EQ(d.sums.TRECRUR[i], want_r) << c.what << " month " << m;
      EXPECT_EQ(d.sums.TDESRUR[i], want_d) << c.what << " month " << m;
      // The cells take the sums to the cent.
      EXPECT_EQ(d.REND_RURAL.amount(m, Column::kReceipts), want_r.round(2)) << c.what;
      EXPECT_EQ(d.REND_RURAL.amount(m, Column::kExpenses), want_d.round(2)) << c.what;
    }
  }
}

// With false the typed cells stay, but d.sums is still filled. A month is marked '*' when its
// expenses exceed its receipts: month 2 (100.00 against 100.01) and month 12 (0.01 against
// nothing) are marked, month 3 (equal) is not.
TEST(CashBook, RefillOnlyWhenAskedAndLossMonths) {
  MemoryLists lists;
  lists.cash_book = {entry(2, "100.00", 0, 'C'), entry(2, "100.01", 0, 'D'), entry(3, "50.00", 0, 'C'),
                     entry(3, "50.00", 0, 'D'), entry(12, "0.01", 0, 'D')};
  Declaration d;
  d.REND_RURAL.set_amount(1, Column::kReceipts, D("5"));
  ASSERT_TRUE(SOMA_RUR(d, lists, false).is_ok());
  EXPECT_EQ(d.REND_RURAL.amount(1, Column::kReceipts), D("5"));  // typed totals stay
  EXPECT_EQ(d.REND_RURAL.amount(2, Column::kReceipts), Decimal());

  struct Case {
    int month;
    char mark;
  } marks[] = {{1, ' '}, {2, '*'}, {3, ' '}, {11, ' '}, {12, '*'}};
  const LossMonths loss = VE_DESPESAS(d.sums);
  for (const auto& c : marks) EXPECT_EQ(loss.MES_NEG[static_cast<std::size_t>(c.month - 1)], c.mark) << c.month;
  EXPECT_TRUE(loss.any);
  // All-zero sums mark no month and leave any false.
  EXPECT_FALSE(VE_DESPESAS(MonthlySums{}).any);  // before the cash book was summed
  Declaration typed;  // typed totals marked from the table itself
  typed.REND_RURAL.set_amount(2, Column::kExpenses, D("0.01"));
  // sums_of reads the typed table, so typed totals can be checked without a cash book.
  const LossMonths from_table = VE_DESPESAS(sums_of(typed.REND_RURAL));
  EXPECT_EQ(from_table.MES_NEG[1], '*');
  EXPECT_EQ(from_table.MES_NEG[0], ' ');
}

// A list whose table cannot be read: the computation keeps what it had.
class BrokenLists final : public DeclarationLists {
 public:
  // Succeeds without visiting anything, so only the cash book and debts fail.
  runtime::Status each_property(const std::function<void(const Property&)>&) const override {
    return runtime::Status::ok();
  }
  // Hands over one entry before failing, so the test proves a partly read list is not kept.
  runtime::Status each_cash_entry(const std::function<void(const CashEntry&)>& visit) const override {
    visit(entry(1, "10", 0, 'C'));
    return runtime::Status::corrupt("PRA_507.DBF: registro ilegível");
  }
  runtime::Status each_debt(const std::function<void(const Debt&)>&) const override {
    return runtime::Status::corrupt("PRA_407.DBF: registro ilegível");
  }
};

// A failed read leaves the sums, the typed cells and the debt totals as they were, and
// recompute_all reports the failure.
TEST(CashBook, UnreadableListChangesNothing) {
  Declaration d;
  d.REND_RURAL.set_amount(1, Column::kReceipts, D("7"));
  d.debt_totals.NTOTANT = D("1");
  const BrokenLists broken;
  EXPECT_FALSE(SOMA_RUR(d, broken, true).is_ok());
  EXPECT_EQ(d.sums.TRECRUR[0], Decimal());
  EXPECT_EQ(d.REND_RURAL.amount(1, Column::kReceipts), D("7"));
  EXPECT_FALSE(SOMA_DIV(d, broken).is_ok());
  EXPECT_EQ(d.debt_totals.NTOTANT, D("1"));
  EXPECT_FALSE(recompute_all(d, broken).is_ok());
}

// Each column is summed on its own; the empty third debt adds zero.
TEST(Debts, SomaDivTotalsEachColumn) {
  MemoryLists lists;
  lists.debts = {{D("1000.10"), D("200.20"), D("30.30")}, {D("0.01"), D("0.02"), D("0.03")}, {}};
  Declaration d;
  ASSERT_TRUE(SOMA_DIV(d, lists).is_ok());
  EXPECT_EQ(d.debt_totals.NTOTANT, D("1000.11"));
  EXPECT_EQ(d.debt_totals.NTOTBASE, D("200.22"));
  EXPECT_EQ(d.debt_totals.NTOTPAGO, D("30.33"));
}

// With SO_TOTAL set, the typed January total of 10000 drives the lines. Without it, the cells are
// refilled from the cash book: receipts 1500, result 1500 - 500 = 1000.
TEST(Recompute, CashBookModeRefillsTheMonthsTotalsModeKeepsThem) {
  MemoryLists lists;
  lists.cash_book = {entry(4, "1500.00", 0, 'C'), entry(4, "500.00", 0, 'D')};
  for (bool so_total : {false, true}) {
    Declaration d;
    d.SO_TOTAL = so_total;
    d.REND_RURAL.set_amount(1, Column::kReceipts, D("10000"));
    ASSERT_TRUE(recompute_all(d, lists).is_ok());
    EXPECT_EQ(cents(d.I4_01), so_total ? "10000.00" : "1500.00");
    EXPECT_EQ(cents(d.I4_03), so_total ? "10000.00" : "1000.00");
    EXPECT_EQ(d.sums.TRECRUR[3], D("1500"));  // summed either way
  }
}

// Final stock is stock + bought + born - lost - sold, e.g. 100 + 20 + 10 - 30 - 100 = 0 and 4 - 5
// - 5 = -6. Column 4 is refused when losses exceed stock + bought + born, as 11 against 10 is.
// Column 5 is refused when sales exceed what is left after losses: 6 against 10 - 5 is refused, 5
// is accepted.
TEST(Herd, FinalStockAndTheChecksOfColumnsFourAndFive) {
  struct Case {
    int stock, bought, born, lost, sold;
    int column_left;
    bool accepted;
    int final_stock;
  } cases[] = {
      {100, 20, 10, 30, 100, 5, true, 0},
      {10, 0, 0, 11, 0, 4, false, -1},
      {10, 0, 0, 5, 6, 5, false, -1},
      {10, 0, 0, 5, 5, 5, true, 0},
      {4, 0, 0, 5, 5, 1, true, -6},  // columns 1 to 3 are never refused
      {0, 0, 0, 0, 1, 3, true, -1},
      {0, 0, 0, 0, 1, 4, true, -1},  // column 4 looks at the stock before sales
  };
  for (const auto& c : cases) {
    Herd h;
    const int counts[] = {c.stock, c.bought, c.born, c.lost, c.sold};
    // Columns 1 to 5 take stock, bought, born, lost and sold in that order.
    for (int col = 1; col <= 5; ++col) h.at(col, Species::kB) = Decimal::from_int(counts[col - 1]);
    h.at(1, Species::kS) = Decimal::from_int(7);  // another species stays apart
    EXPECT_EQ(final_stock(h, Species::kB), Decimal::from_int(c.final_stock));
    EXPECT_EQ(herd_field_accepted(h, c.column_left, Species::kB), c.accepted) << c.stock << " col " << c.column_left;
    EXPECT_EQ(final_stock(h, Species::kS), Decimal::from_int(7));
  }
}

}  // namespace
}  // namespace zep::compute
