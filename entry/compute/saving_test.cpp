/*
 * Tests the save's derived values. Only the saved location's five register results change, with
 * debt totals taken from the lists. The income-tax figures follow the four gain and loss
 * combinations.
 */
#include "entry/compute/saving.h"

#include <gtest/gtest.h>

namespace zep::compute {
namespace {

Decimal D(const char* text) { return *Decimal::parse(text); }

TEST(RegisterResults, OnlyTheLocationSavedChanges) {
  MemoryLists lists;
  // The I9_3 values add up to 101.00 (100.10 + 0.90) for DIVAD, and the I9_4 values to 20.10
  // (20.02 + 0.08) for DIVPG. I9_2 plays no part.
  lists.debts = {{D("5"), D("100.10"), D("20.02")}, {D("5"), D("0.90"), D("0.08")}};
  for (const char* location : {" ", "X"}) {
    Declaration d;
    d.ATV_EXTER = location;
    d.I6_10 = D("1.11");
    d.I4_07 = D("-2.22");
    d.I4_04 = D("3.33");
    TaxpayerRegister& r = d.reg;
    // Presetting 9 abroad and 8 in Brazil shows that the location not saved keeps its loaded
    // values.
    r.TRIB_EX = r.NTRIB_EX = r.PREJU_EX = r.DIVAD_EX = r.DIVPG_EX = D("9");
    r.TRIB_BR = r.NTRIB_BR = r.PREJU_BR = r.DIVAD_BR = r.DIVPG_BR = D("8");
    ASSERT_TRUE(set_register_results(d, lists).is_ok());
    const bool abroad = d.abroad();
    const Decimal saved[] = {abroad ? r.NTRIB_EX : r.NTRIB_BR, abroad ? r.TRIB_EX : r.TRIB_BR,
                             abroad ? r.PREJU_EX : r.PREJU_BR, abroad ? r.DIVAD_EX : r.DIVAD_BR,
                             abroad ? r.DIVPG_EX : r.DIVPG_BR};
    const Decimal want[] = {D("1.11"), D("-2.22"), D("3.33"), D("101.00"), D("20.10")};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(saved[i], want[i]) << location << " " << i;
    const Decimal kept[] = {abroad ? r.NTRIB_BR : r.NTRIB_EX, abroad ? r.TRIB_BR : r.TRIB_EX,
                            abroad ? r.PREJU_BR : r.PREJU_EX, abroad ? r.DIVAD_BR : r.DIVAD_EX,
                            abroad ? r.DIVPG_BR : r.DIVPG_EX};
    for (const Decimal& k : kept) EXPECT_EQ(k, D(abroad ? "8" : "9")) << location;
  }
}

TEST(TransferFigures, TaxableTotalAndLossFromBothLocations) {
  struct Case {
    const char* trib_ex;
    const char* preju_ex;
    const char* trib_br;
    const char* preju_br;
    const char* i13_06;
    const char* prejrur;
  } cases[] = {
      {"500.00", "0", "-800.00", "300.00", "500.00", "500.00"},
      {"500.00", "0", "700.00", "100.00", "1200.00", "0.00"},
      {"0", "0", "0", "0", "0.00", "0.00"},
      {"-400.00", "100.00", "250.00", "0", "250.00", "300.00"},
      {"-400.00", "500.00", "250.00", "0", "250.00", "0.00"},  // earlier loss larger: max(.., 0)
      {"-400.00", "100.00", "-800.00", "300.00", "0.00", "800.00"},
      {"-400.00", "900.00", "-800.00", "300.00", "0.00", "500.00"},
  };
  for (const auto& c : cases) {
    TaxpayerRegister r;
    r.TRIB_EX = D(c.trib_ex), r.PREJU_EX = D(c.preju_ex);
    r.TRIB_BR = D(c.trib_br), r.PREJU_BR = D(c.preju_br);
    const TransferFigures t = transfer_figures(r);
    // Comparing as text with two decimals makes a zero result read "0.00".
    EXPECT_EQ(t.I13_06.to_text(2), c.i13_06) << c.trib_ex << " " << c.trib_br;
    EXPECT_EQ(t.PREJRUR.to_text(2), c.prejrur) << c.trib_ex << " " << c.trib_br;
  }
  TaxpayerRegister r;
  r.NTRIB_EX = D("1.5"), r.NTRIB_BR = D("2.25");
  r.DIVAD_EX = D("10"), r.DIVAD_BR = D("20");
  r.DIVPG_EX = D("0.01"), r.DIVPG_BR = D("0.02");
  const TransferFigures t = transfer_figures(r);
  EXPECT_EQ(t.I3_11, D("3.75"));
  EXPECT_EQ(t.EMPRUR, D("30"));
  EXPECT_EQ(t.AMORUR, D("0.03"));
}

}  // namespace
}  // namespace zep::compute
