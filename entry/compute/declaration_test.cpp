/*
 * Checks the declaration's field table against the stored table layouts, that every field reads
 * back what it was given and moves only its own value, that unknown names and wrong types are
 * refused, that monthly cells keep amounts too wide for their picture, and the fit rule both for
 * single typed values and for the save. The tests reach the layouts through store/tables.h and one
 * derived total through compute_page2.
 */
#include "entry/compute/declaration.h"

#include <gtest/gtest.h>

#include "entry/compute/computation.h"
#include "store/tables.h"

namespace zep::compute {
namespace {

// Dereferences the parse without a check, so it only takes literal amounts that parse.
Decimal D(const char* text) { return *Decimal::parse(text); }

// Table 1 pairs with the main record and table 9 with the register. Fields are compared position
// by position, so the file order of declaration_fields matters as much as each name, type, width
// and decimals.
TEST(DeclarationFields, MatchTheTableLayoutsFieldByField) {
  struct Case {
    int table;
    Record record;
  } cases[] = {{1, Record::kMain}, {9, Record::kRegister}};
  for (const auto& c : cases) {
    const TableLayout* layout = find_layout(c.table);
    ASSERT_NE(layout, nullptr);
    std::vector<const FieldInfo*> ours;
    for (const FieldInfo& f : declaration_fields())
      if (f.record == c.record) ours.push_back(&f);
    // Comparing the counts first keeps ours[i] and layout->fields[i] in range in the loop below.
    ASSERT_EQ(ours.size(), layout->fields.size()) << layout->base;
    for (std::size_t i = 0; i < ours.size(); ++i) {
      const FieldSpec& s = layout->fields[i];
      EXPECT_STREQ(ours[i]->name, s.name);
      EXPECT_EQ(ours[i]->type, s.type) << s.name;
      EXPECT_EQ(ours[i]->width, s.length) << s.name;
      EXPECT_EQ(ours[i]->decimals, s.decimals) << s.name;
    }
  }
  // The list amounts too.
  struct ListCase {
    int table;
    Record record;
    const char* name;
  } amounts[] = {{2, Record::kProperties, "I2_04"},  {2, Record::kProperties, "VALUSE"},
                 {2, Record::kProperties, "RESUS"},  {2, Record::kProperties, "OPC20RS"},
                 {3, Record::kAssets, "I8_2"},       {4, Record::kDebts, "I9_3"},
                 {4, Record::kDebts, "I9_5"},        {5, Record::kCashBook, "VALOR"}};
  for (const auto& c : amounts) {
    const FieldInfo* ours = find_field(c.record, c.name);
    // The zep:: qualifier is needed: inside zep::compute, an unqualified find_field finds
    // compute::find_field and name lookup stops there.
    const FieldSpec* theirs = zep::find_field(*find_layout(c.table), c.name);
    ASSERT_TRUE(ours && theirs) << c.name;
    EXPECT_EQ(ours->width, theirs->length) << c.name;
    EXPECT_EQ(ours->decimals, theirs->decimals) << c.name;
  }
}

// Each field gets a fresh Declaration and a value that differs from its default: "Z" matches no
// default string, and a bool is negated.
TEST(DeclarationFields, EveryFieldReadsAndWritesItsOwnValue) {
  for (const FieldInfo& f : declaration_fields()) {
    Declaration d;
    const std::optional<FieldValue> before = get_field(d, f.record, f.name);
    ASSERT_TRUE(before) << f.name;
    FieldValue v;
    switch (f.type) {
      case 'C': v = std::string("Z"); break;
      case 'L': v = !std::get<bool>(*before); break;
      default: v = D("7.25"); break;
    }
    ASSERT_TRUE(set_field(d, f.record, f.name, v).is_ok()) << f.name;
    const FieldValue after = *get_field(d, f.record, f.name);
    EXPECT_EQ(after, v) << f.name;
    // No other field of the record moved, save the shared ones.
    int changed = 0;
    for (const FieldInfo& g : declaration_fields())
      if (*get_field(d, g.record, g.name) != *get_field(Declaration{}, g.record, g.name)) ++changed;
    const std::string_view name = f.name;
    // A shared field shows as changed under both records: setting CPF through the main record also
    // changes the register's CPF, giving 2.
    const int shared = name == "CPF" || name == "SO_TOTAL" || name == "I5_09" || name == "I6_10" ? 2 : 1;
    EXPECT_EQ(changed, shared) << f.name;
  }
}

TEST(DeclarationFields, UnknownNamesAndWrongTypesAreRefused) {
  Declaration d;
  // NOMECONTR exists only in the register, so the main record has no such name.
  EXPECT_FALSE(get_field(d, Record::kMain, "NOMECONTR"));  // a register field
  EXPECT_FALSE(get_field(d, Record::kRegister, "I4_01"));
  EXPECT_FALSE(get_field(d, Record::kMain, "I3_13OR"));
  EXPECT_FALSE(set_field(d, Record::kMain, "I4_01", std::string("1")).is_ok());
  EXPECT_FALSE(set_field(d, Record::kMain, "OPTA", D("1")).is_ok());
  // VALUSE is listed for the fit rule only. The Declaration holds no list values, so setting it
  // fails even with a Decimal.
  EXPECT_FALSE(set_field(d, Record::kProperties, "VALUSE", D("1")).is_ok());
  // The cell is rounded to cents: 12.345 is stored as 12.35.
  EXPECT_TRUE(set_field(d, Record::kMain, "i3_02od", D("12.345")).is_ok());  // case is free
  EXPECT_EQ(d.REND_RURAL.amount(2, Column::kExpenses), D("12.35"));        // a cell holds cents
  EXPECT_TRUE(set_field(d, Record::kMain, "I7_3V1", D("12")).is_ok());
  EXPECT_EQ(d.herd.at(3, Species::kV1), D("12"));
  EXPECT_TRUE(set_field(d, Record::kRegister, "ATV_EXTER", std::string("X")).is_ok());
  // A name that both records share is resolved by the record given. Setting through the register
  // changes reg.ATV_EXTER, not the declaration's activity location.
  EXPECT_EQ(d.ATV_EXTER, " ");  // the register's own value
}

TEST(MonthlyTable, CellsShowTheirAmountAndNeverReadAsterisksBack) {
  MonthlyTable t;
  t.set_amount(1, Column::kReceipts, D("21.551"));
  // The picture pads to 14 characters and uses a comma before the cents: 21.551 shows as "21,55".
  EXPECT_EQ(t.text(1, Column::kReceipts), "         21,55");
  // This amount has ten integer digits, and the picture holds nine.
  t.set_amount(12, Column::kExpenses, D("1234567890.12"));  // wider than the picture
  EXPECT_EQ(t.text(12, Column::kExpenses), "**************");
  EXPECT_EQ(t.amount(12, Column::kExpenses), D("1234567890.12"));  // kept, not 0

  struct Case {
    const char* shown;
    bool taken;
    const char* amount;
  } cases[] = {
      {"    -30.000,00", true, "-30000"},
      {"999.999.999,99", true, "999999999.99"},
      {"              ", true, "0"},
      {"**************", false, "5"},
      {"abc", false, "5"},
  };
  for (const auto& c : cases) {
    // Setting the cell to 5 before each case shows whether a refused text left the cell as it was.
    t.set_amount(2, Column::kReceipts, D("5"));
    EXPECT_EQ(t.set_text(2, Column::kReceipts, c.shown).is_ok(), c.taken) << c.shown;
    EXPECT_EQ(t.amount(2, Column::kReceipts), D(c.amount)) << c.shown;
  }
}

// Widths count the sign and the point. For I4_04 (12,2), 999999999.99 fits, but a negative value
// fits only up to -99999999.99.
TEST(Fit, TypedValuesAgainstTheirFields) {
  struct Case {
    Record record;
    const char* field;
    const char* value;
    bool fits;
  } cases[] = {
      {Record::kMain, "I4_04", "999999999.99", true},
      {Record::kMain, "I4_04", "1000000000.00", false},
      {Record::kMain, "I4_04", "-99999999.99", true},
      {Record::kMain, "I4_04", "-100000000.00", false},
      {Record::kProperties, "VALUSE", "9999.99", true},
      {Record::kProperties, "VALUSE", "99999.99", false},  // "@E 99,999.99" accepts it
      {Record::kCashBook, "VALOR", "99999999999.99", true},
      {Record::kCashBook, "VALOR", "100000000000.00", false},
      {Record::kMain, "I7_1B", "999999", true},
      {Record::kMain, "I7_1B", "1000000", false},
  };
  for (const auto& c : cases) {
    const FieldInfo* f = find_field(c.record, c.field);
    ASSERT_NE(f, nullptr) << c.field;
    EXPECT_EQ(check_fit(*f, D(c.value)).is_ok(), c.fits) << c.field << " " << c.value;
  }
  const runtime::Status st = check_fit(*find_field(Record::kProperties, "VALUSE"), D("99999.99"));
  // The negative bound is one digit shorter because the sign takes a position.
  EXPECT_EQ(st.message(), "Valor US$: valor fora do que o campo comporta (-999,99 a 9.999,99)");
}

TEST(Fit, TheSaveIsRefusedNamingTheLineThatDoesNotFit) {
  Declaration d;
  // Twelve months at the picture's maximum add up to 11,999,999,999.88, which is far beyond what
  // the receipts total on page two can hold.
  for (int m = 1; m <= 12; ++m) d.REND_RURAL.set_amount(m, Column::kReceipts, D("999999999.99"));
  compute_page2(d);
  EXPECT_TRUE(check_fits(d).size() >= 1);
  const runtime::Status st = check_before_save(d);
  ASSERT_FALSE(st.is_ok());
  // rfind at position 0 is a prefix test, because the message may go on to count further problems.
  EXPECT_EQ(st.message().rfind("Declaração não gravada. Linha 01 - Receita Bruta Total: valor fora do que o campo "
                               "comporta (-99.999.999,99 a 999.999.999,99)", 0), 0u)
      << st.message();

  // The widest values that fit pass; one cent more on any line is named.
  Declaration widest;
  // Each of these is the widest value its 12,2 or 6,0 field holds, negatives included.
  widest.I4_04 = widest.I5_09 = widest.I6_10 = D("999999999.99");
  widest.reg.TRIB_BR = D("-99999999.99");
  widest.herd.at(5, Species::kV2) = D("999999");
  EXPECT_TRUE(check_before_save(widest).is_ok());
  // The value is rounded to 1000000000.00 before the width test, so the half cent tips it past the
  // width.
  widest.reg.DIVAD_EX = D("999999999.995");  // stored rounded: one cent too many
  const std::vector<FitProblem> problems = check_fits(widest);
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_STREQ(problems[0].field->name, "DIVAD_EX");
  // With its sign, -100000 needs seven positions, one more than the count field's six.
  widest.herd.at(5, Species::kV2) = D("-100000");
  EXPECT_EQ(check_fits(widest).size(), 2u);
}

}  // namespace
}  // namespace zep::compute
