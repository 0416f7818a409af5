#include "runtime/base/decimal.h"

#include <gtest/gtest.h>

namespace runtime {
namespace {

Decimal D(const char* text) {
  const std::optional<Decimal> d = Decimal::parse(text);
  EXPECT_TRUE(d) << text;
  return d.value_or(Decimal());
}

TEST(Decimal, ParsesPlainNumbersAndRefusesTheRest) {
  struct Case {
    const char* text;
    const char* as_text;  // to_text(12), or nullptr when refused
  } cases[] = {
      {"0", "0.000000000000"},
      {"-1234.5", "-1234.500000000000"},
      {"  12  ", "12.000000000000"},
      {".5", "0.500000000000"},
      {"+7.", "7.000000000000"},
      {"-   3.25", "-3.250000000000"},  // a right-aligned negative field
      {"0.0000000000005", "0.000000000001"},   // the thirteenth decimal rounds
      {"-0.0000000000004999", "0.000000000000"},
      {"", nullptr},
      {"   ", nullptr},
      {"-", nullptr},
      {"**************", nullptr},
      {"1.2.3", nullptr},
      {"12a", nullptr},
      {"1,5", nullptr},
      {"999999999999999999999999999999", nullptr},  // beyond the limit
  };
  for (const auto& c : cases) {
    const std::optional<Decimal> d = Decimal::parse(c.text);
    if (c.as_text == nullptr) {
      EXPECT_FALSE(d) << c.text;
    } else {
      ASSERT_TRUE(d) << c.text;
      EXPECT_EQ(d->to_text(12), c.as_text) << c.text;
    }
  }
}

TEST(Decimal, RoundsHalfAwayFromZeroAndCuts) {
  struct Case {
    const char* value;
    int decimals;
    const char* rounded;
    const char* cut;
  } cases[] = {
      {"2.675", 2, "2.68", "2.67"},
      {"-2.675", 2, "-2.68", "-2.67"},
      {"1.005", 2, "1.01", "1.00"},
      {"21.551", 2, "21.55", "21.55"},
      {"57.30659", 4, "57.3066", "57.3065"},
      {"0.004", 2, "0.00", "0.00"},
      {"-0.004", 2, "0.00", "0.00"},  // no negative zero
      {"999999999.995", 2, "1000000000.00", "999999999.99"},
      {"12.5", 0, "13", "12"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(D(c.value).to_text(c.decimals), c.rounded) << c.value;
    EXPECT_EQ(D(c.value).round(c.decimals), D(c.rounded)) << c.value;
    EXPECT_EQ(D(c.value).truncate(c.decimals), D(c.cut)) << c.value;
  }
}

TEST(Decimal, ArithmeticIsExactToTheTwelfthDecimal) {
  struct Case {
    const char* a;
    char op;
    const char* b;
    const char* result;  // to_text(12)
  } cases[] = {
      {"0.1", '+', "0.2", "0.300000000000"},
      {"100000.00", '-', "60000.00", "40000.000000000000"},
      {"1000.00", '*', "0.5", "500.000000000000"},
      {"100", '/', "1.7450", "57.306590257880"},
      {"10", '*', "2.1551", "21.551000000000"},
      {"1", '/', "3", "0.333333333333"},
      {"2", '/', "3", "0.666666666667"},
      {"-2", '/', "3", "-0.666666666667"},
      {"7", '/', "0", "0.000000000000"},  // division by zero gives 0
      {"0", '/', "0", "0.000000000000"},
      {"-1.5", '*', "-1.5", "2.250000000000"},
      {"0.000001", '*', "0.0000005", "0.000000000001"},  // rounded at the twelfth
      // Operands wider than 64 bits raw: the product goes through 256 bits.
      {"99999999999.99", '*', "99999999999.99", "9999999999998000000000.000100000000"},
      {"9999999999998000000000.0001", '/', "99999999999.99", "99999999999.990000000000"},
  };
  for (const auto& c : cases) {
    const Decimal a = D(c.a), b = D(c.b);
    Decimal r;
    switch (c.op) {
      case '+': r = a + b; break;
      case '-': r = a - b; break;
      case '*': r = a * b; break;
      default: r = a / b; break;
    }
    EXPECT_EQ(r.to_text(12), c.result) << c.a << c.op << c.b;
  }
}

TEST(Decimal, ManySmallEntriesAddUpExactly) {
  Decimal sum;
  for (int i = 0; i < 10000; ++i) sum += D("0.01");
  EXPECT_EQ(sum, D("100"));
  double binary = 0;
  for (int i = 0; i < 10000; ++i) binary += 0.01;
  EXPECT_NE(binary, 100.0);  // the fault this type exists to avoid
}

TEST(Decimal, SaturatesInsteadOfWrapping) {
  Decimal big = D("100000000000000000000000000");  // 1e26
  EXPECT_FALSE(big.saturated());
  EXPECT_TRUE((big + big).saturated());
  EXPECT_TRUE((big * big).saturated());
  EXPECT_TRUE((-big * big).saturated());
  EXPECT_TRUE((-big * big).is_negative());
  EXPECT_TRUE((big / D("0.001")).saturated());
  EXPECT_FALSE((big - big).saturated());
}

TEST(Decimal, DoublesComeInByTheirDecimalForm) {
  EXPECT_EQ(Decimal::from_double(0.1), D("0.1"));
  EXPECT_EQ(Decimal::from_double(-1234567.89), D("-1234567.89"));
  EXPECT_EQ(Decimal::from_double(2.675).to_text(2), "2.68");
  EXPECT_EQ(Decimal::from_double(1e-13), Decimal());
  EXPECT_EQ(Decimal::from_double(0.0), Decimal());
  EXPECT_EQ(D("2.3362").to_double(), 2.3362);
  EXPECT_EQ(Decimal::from_units(12345, 2), D("123.45"));
  EXPECT_EQ(Decimal::from_int(-7), D("-7"));
}

TEST(Decimal, FitsANumericField) {
  struct Case {
    const char* value;
    int width, decimals;
    bool fits;
  } cases[] = {
      {"999999999.99", 12, 2, true},
      {"999999999.994", 12, 2, true},   // stored rounded: 999999999.99
      {"999999999.995", 12, 2, false},  // rounds to 1000000000.00
      {"1000000000", 12, 2, false},
      {"-99999999.99", 12, 2, true},
      {"-100000000", 12, 2, false},
      {"99999999999.99", 14, 2, true},   // VALOR N 14,2
      {"9999.99", 7, 2, true},           // VALUSE N 7,2
      {"99999.99", 7, 2, false},         // accepted by "@E 99,999.99", not by N 7,2
      {"999999", 6, 0, true},
      {"-99999", 6, 0, true},
      {"-100000", 6, 0, false},
      {"100", 6, 2, true},
      {"1000", 6, 2, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(D(c.value).fits(c.width, c.decimals), c.fits) << c.value << " N " << c.width << "," << c.decimals;
}

}  // namespace
}  // namespace runtime
