#include "runtime/picture/picture.h"

#include <gtest/gtest.h>

#include <limits>

#include "runtime/codepage/cp860.h"

namespace runtime::picture {
namespace {

using codepage::cp860;

TEST(PictureParse, FunctionsAndTemplate) {
  struct Case {
    const char* text;
    bool e, r, z, upper, date, clear;
    int scroll;
    const char* tmpl;
  } cases[] = {
      {"@E 999,999,999.99", true, false, false, false, false, false, 0, "999,999,999.99"},
      {"@ZE 999.99", true, false, true, false, false, false, 0, "999.99"},
      {"@ez 99", true, false, true, false, false, false, 0, "99"},
      {"@r 9999999.9", false, true, false, false, false, false, 0, "9999999.9"},
      {"@S44", false, false, false, false, false, false, 44, ""},
      {"@s60", false, false, false, false, false, false, 60, ""},
      {"@KS", false, false, false, false, false, true, 0, ""},
      {"@!", false, false, false, true, false, false, 0, ""},
      {"@D", false, false, false, false, true, false, 0, ""},
      {"@ 99", false, false, false, false, false, false, 0, "99"},
      {"9", false, false, false, false, false, false, 0, "9"},
      {"!", false, false, false, false, false, false, 0, "!"},
      {"", false, false, false, false, false, false, 0, ""},
  };
  for (const auto& c : cases) {
    Picture p = Picture::parse(c.text);
    EXPECT_EQ(p.e, c.e) << c.text;
    EXPECT_EQ(p.r, c.r) << c.text;
    EXPECT_EQ(p.z, c.z) << c.text;
    EXPECT_EQ(p.upper, c.upper) << c.text;
    EXPECT_EQ(p.date, c.date) << c.text;
    EXPECT_EQ(p.clear, c.clear) << c.text;
    EXPECT_EQ(p.scroll, c.scroll) << c.text;
    EXPECT_EQ(p.tmpl, c.tmpl) << c.text;
  }
}

TEST(PictureFormat, Numbers) {
  struct Case {
    const char* picture;
    double value;
    const char* shown;
  } cases[] = {
      // Brazilian separators.
      {"@E 999,999,999.99", 1234567.89, "  1.234.567,89"},
      {"@E 999,999,999.99", 1234.5, "      1.234,50"},
      {"@E 999,999,999.99", 0, "          0,00"},
      {"@E 999,999,999.99", 21.551, "         21,55"},
      {"@E 999,999.99", 150, "    150,00"},
      {"@E 99,999,999.99", 99999999.99, "99.999.999,99"},
      {"@E 999,999", 1234, "  1.234"},
      {"@E 99,999,999,999", 12345678901.0, "12.345.678.901"},
      {"@E 99,999,999,999.9999", 1234.5, "         1.234,5000"},
      {"@E 99,999,999,999.9999", 12345678901.2345, "12.345.678.901,2345"},
      {"999,999.99", 1234.5, "  1,234.50"},
      // Z: zero shows blanks.
      {"@ZE 999.99", 50, " 50,00"},
      {"@ZE 999.99", 0, "      "},
      {"@ZE 999,999.9", 1234.5, "  1.234,5"},
      {"@ZE 999,999.9", 0, "         "},
      {"@ez 99", 0, "  "},
      {"@ez 99", 7, " 7"},
      {"@EZ 9999", 0, "    "},
      {"@EZ 9999", 1234, "1234"},
      {"@z 9.9999", 2.3362, "2.3362"},
      {"@z 9.9999", 0, "      "},
      {"@Z 999.99", 0.004, "      "},  // shows as zero, so blanks
      {"@Z 999.99", 12.5, " 12.50"},
      {"@z 99", 12, "12"},
      {"@Z 9", 3, "3"},
      {"@ 99", 5, " 5"},
      {"9", 3, "3"},
      {".99", 0.5, ".50"},
      // Half away from zero on the decimal form.
      {"999.99", 2.675, "  2.68"},
      {"999.99", 1.005, "  1.01"},
      {"999.99", -2.675, " -2.68"},
      {"999.99", 0.125, "  0.13"},
      {"999.99", -0.004, "  0.00"},  // no "-0.00"
      {"9.9999", 57.3065900001 / 10, "5.7307"},
      // Negative numbers: the sign just left of the first digit.
      {"999.99", -5, " -5.00"},
      {"@E 999,999,999.99", -1234.5, "     -1.234,50"},
      {"999,999", -123, "   -123"},
      {"999,999", -1234, " -1,234"},
      // Too wide: asterisks over the whole width.
      {"999.99", -123.45, "******"},
      {"@ez 99", 123, "**"},
      {"99.9", 99.96, "****"},
      {"@E 999,999", -123456, "*******"},
      {".99", -0.5, "***"},
  };
  for (const auto& c : cases) EXPECT_EQ(format(c.value, c.picture), c.shown) << c.picture << " " << c.value;
}

TEST(PictureFormat, NumberWithoutTemplateTakesTheCallersWidth) {
  EXPECT_EQ(format(7.0, "", Options{.width = 2}), " 7");
  EXPECT_EQ(format(1234.5, "", Options{.width = 10, .decimals = 2}), "   1234.50");
  EXPECT_EQ(format(1234.5, "@E", Options{.width = 10, .decimals = 2}), "   1234,50");
  EXPECT_EQ(format(0.0, "@Z", Options{.width = 5, .decimals = 1}), "     ");
  EXPECT_EQ(format(123.0, "", Options{.width = 2}), "**");
  EXPECT_EQ(format(42.0, ""), "        42");  // 10 wide by default
}

TEST(PictureFormat, Texts) {
  struct Case {
    const char* picture;
    const char* value;  // UTF-8, compared in code page 860
    const char* shown;
  } cases[] = {
      {"@R 999.999.999-99", "11144477735", "111.444.777-35"},
      {"@r 999.999.999-99", "", "   .   .   -  "},
      {"@R 9999999.9", "12345678", "1234567.8"},
      {"@r 9999999.9", "123", "123    . "},
      {"@!", "São joão", "SÃO JOÃO"},
      {"!", "s", "S"},
      {"@S5", "abcdefgh", "abcde"},
      {"@s6", "abc", "abc   "},
      {"@KS", "text ", "text "},
      {"", "as is  ", "as is  "},
      {"@S3!", "ção", "ÇÃO"},
      {"XX-XX", "abcde", "ab-de"},  // without R a literal takes a character's place
  };
  for (const auto& c : cases)
    EXPECT_EQ(format(Value(cp860(c.value)), c.picture), cp860(c.shown)) << c.picture << " " << c.value;
}

TEST(PictureFormat, DatesAndLogicals) {
  Date d = Date::from_ymd(2008, 3, 5);
  EXPECT_EQ(format(d, "@D"), "05/03/2008");
  EXPECT_EQ(format(d, ""), "05/03/2008");
  EXPECT_EQ(format(d, "@D", Options{.two_digit_year = true}), "05/03/08");
  EXPECT_EQ(format(Date(), "@D"), "  /  /    ");
  EXPECT_EQ(format(true, ""), "T");
  EXPECT_EQ(format(false, "L"), "F");
  EXPECT_EQ(format(true, "Y"), "Y");
  EXPECT_EQ(format(false, "@Y"), "N");
}

TEST(PictureRound, HalfAwayFromZeroOnTheDecimalForm) {
  struct Case {
    double value;
    int decimals;
    double rounded;
  } cases[] = {
      {2.675, 2, 2.68},   {1.005, 2, 1.01},     {-1.005, 2, -1.01},  {1.23456, 4, 1.2346},
      {57.30659, 4, 57.3066}, {0.5, 0, 1},      {-0.5, 0, -1},       {2.5, 0, 3},
      {1234567.125, 2, 1234567.13}, {0.1 + 0.2, 2, 0.3}, {99.995, 2, 100.0}, {0, 2, 0},
  };
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(round_to(c.value, c.decimals), c.rounded) << c.value;
}

TEST(PictureRound, DecimalTextOfLargeAndOddValues) {
  DecimalText big = decimal_text(1e20, 2);
  EXPECT_EQ(big.int_digits, "100000000000000000000");
  EXPECT_EQ(big.frac_digits, "00");
  DecimalText tiny = decimal_text(-1e-20, 2);
  EXPECT_EQ(tiny.int_digits, "0");
  EXPECT_FALSE(tiny.negative);
  EXPECT_TRUE(decimal_text(std::numeric_limits<double>::quiet_NaN(), 2).int_digits.empty());
  EXPECT_TRUE(decimal_text(1e30, 2).int_digits.empty());
  EXPECT_EQ(round_to(-1e30, 2), -1e30);
  EXPECT_EQ(format(1e30, "@E 999,999,999.99"), "**************");
  EXPECT_EQ(format(std::numeric_limits<double>::infinity(), "999.99"), "******");
}

TEST(PictureFormat, ExactAmounts) {
  struct Case {
    const char* value;
    const char* picture;
    const char* shown;
  } cases[] = {
      {"21.551", "@E 999,999,999.99", "         21,55"},
      {"-30000", "@E 999,999,999.99", "    -30.000,00"},
      {"999999999.99", "@E 999,999,999.99", "999.999.999,99"},
      {"1000000000", "@E 999,999,999.99", "**************"},  // too wide: asterisks
      {"999999999.995", "@E 999,999,999.99", "**************"},
      {"3.5", "@E 99,999,999,999.9999", "             3,5000"},
      {"16", "@E 99,999,999,999", "            16"},
      {"0", "@Z 999.99", "      "},
      {"2.675", "999.99", "  2.68"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(format(*Decimal::parse(c.value), c.picture), c.shown) << c.value << " " << c.picture;
}

TEST(PictureRead, ShownAmountsReadBackAndAsterisksDoNot) {
  const Picture e = Picture::parse("@E 999,999,999.99");
  struct Case {
    const char* shown;
    const char* value;  // nullptr: no value
  } cases[] = {
      {"999.999.999,99", "999999999.99"},
      {"    -30.000,00", "-30000"},
      {"         21,55", "21.55"},
      {"              ", "0"},
      {"**************", nullptr},
      {"   12,3x", nullptr},
  };
  for (const auto& c : cases) {
    const std::optional<Decimal> d = read_number(c.shown, e);
    if (c.value == nullptr) {
      EXPECT_FALSE(d) << c.shown;
    } else {
      ASSERT_TRUE(d) << c.shown;
      EXPECT_EQ(*d, *Decimal::parse(c.value)) << c.shown;
    }
  }
  EXPECT_EQ(read_number("1,234.50", Picture::parse("999,999.99")), Decimal::parse("1234.5"));
}

}  // namespace
}  // namespace runtime::picture
