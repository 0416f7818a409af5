#include "entry/compute/conversion.h"

#include <gtest/gtest.h>

namespace zep::compute {
namespace {

Decimal D(const char* text) { return *Decimal::parse(text); }

TEST(DollarConversion, WindowKeepsAmountsUnrounded) {
  struct Case {
    const char* amount;
    Currency from;
    int month;
    const char* converted;  // twelve decimals
  } cases[] = {
      {"10.00", Currency::kDollars, 10, "21.551000000000"},
      {"100.00", Currency::kReais, 1, "57.306590257880"},
      {"1.7450", Currency::kReais, 1, "1.000000000000"},
      {"2262", Currency::kDollars, 12, "5115.739200000000"},
      {"100.00", Currency::kReais, 13, "0.000000000000"},  // no rate: division by 0
      {"100.00", Currency::kDollars, 0, "0.000000000000"},
  };
  for (const auto& c : cases) {
    const Decimal v = c.from == Currency::kReais ? reais_to_dollars(D(c.amount), c.month)
                                                 : dollars_to_reais(D(c.amount), c.month);
    EXPECT_EQ(v.to_text(12), c.converted) << c.amount << " month " << c.month;
  }
  EXPECT_EQ(dollar_rate(7), D("1.5910"));
  EXPECT_EQ(month_name(3), "Marco    ");
  EXPECT_EQ(month_name(2), "Fevereiro");
  EXPECT_EQ(month_name(13), "         ");
}

TEST(DollarConversion, MonthlyTableRoundsToFourThenCutsToTwo) {
  struct Case {
    int row;
    Currency typed;
    const char* amount;
    const char* other;  // the other column of that row, as shown
  } cases[] = {
      {1, Currency::kReais, "100.00", "         57,30"},   // 57.3066 cut: not 57,31
      {6, Currency::kReais, "0.18", "          0,11"},    // 0.10997 -> 0.1100 -> 0.11
      {1, Currency::kDollars, "0.01", "          0,01"},  // 0.01745 -> 0.0175 -> 0.01, not 0.02
      {10, Currency::kDollars, "10.00", "         21,55"},
  };
  for (const auto& c : cases) {
    MonthlyConversion t;
    t.begin_use();
    t.enter(c.row, c.typed, D(c.amount));
    const Currency other = c.typed == Currency::kReais ? Currency::kDollars : Currency::kReais;
    EXPECT_EQ(t.text(c.row, other), c.other) << c.amount;
    EXPECT_EQ(t.text(13, other), c.other) << c.amount;  // the only month with an amount
  }
}

TEST(DollarConversion, MonthlyTableTotalsAndWhatItHandsBack) {
  MonthlyConversion t;
  EXPECT_EQ(t.label(1), "01-Jan ");
  EXPECT_EQ(t.label(3), "03-Mar ");
  EXPECT_EQ(t.label(13), "TOTAIS......");
  EXPECT_EQ(t.text(2, Currency::kReais), std::string(14, ' '));

  t.begin_use();
  EXPECT_FALSE(t.handed_back());  // nothing entered
  t.enter(1, Currency::kReais, D("100.00"));
  t.enter(2, Currency::kReais, D("175.41"));
  EXPECT_EQ(t.text(2, Currency::kDollars), "        100,00");
  EXPECT_EQ(t.text(3, Currency::kReais), std::string(14, ' '));  // never typed: stays blank
  EXPECT_EQ(t.text(3, Currency::kDollars), "          0,00");
  EXPECT_EQ(t.amount(13, Currency::kReais), D("275.41"));
  EXPECT_EQ(t.amount(13, Currency::kDollars), D("157.30"));
  EXPECT_EQ(t.handed_back(), D("275.41"));

  t.enter(13, Currency::kReais, D("1"));  // the totals row is not entered
  EXPECT_EQ(t.amount(13, Currency::kReais), D("275.41"));

  t.begin_use();  // a later opening that changes nothing hands nothing back
  EXPECT_FALSE(t.handed_back());
  EXPECT_EQ(t.amount(13, Currency::kReais), D("275.41"));  // though the totals still show

  t.enter(1, Currency::kReais, D("0"));
  t.enter(2, Currency::kReais, D("0"));
  EXPECT_FALSE(t.handed_back());  // a total of 0 leaves the field as it was

  // Typed in dollars: the reais follow, the dollars are kept as typed.
  t.enter(10, Currency::kDollars, D("10"));
  EXPECT_EQ(t.amount(10, Currency::kReais), D("21.55"));
  EXPECT_EQ(t.amount(1, Currency::kReais), D("0"));
  EXPECT_EQ(t.handed_back(), D("21.55"));
}

}  // namespace
}  // namespace zep::compute
