/*
 * Tests row bindings against real tables made in a test folder. A main record is stored and loaded
 * back, values that do not fit are refused before anything is written, and a failed load leaves
 * the members unchanged. Dates round-trip, the monthly field names are checked, every program
 * binding is checked against its layout, new settings rows take their start values, and store_row
 * shows a Portuguese dialog when a value does not fit. one_record gives each test a fresh table
 * with one blank record in area 1, and the refusal test deletes that table after each case so it
 * can be created again.
 */
#include "store/binding.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <functional>
#include <string>

#include "common/context.h"
#include "common/test_context.h"
#include "common/utilities.h"
#include "runtime/base/clock.h"
#include "runtime/table/table.h"
#include "store/ROTIRUR.h"
#include "store/rows.h"
#include "store/settings.h"

namespace zep {
namespace {

namespace fs = std::filesystem;
using runtime::Date;
using runtime::Status;
using runtime::StatusCode;
using runtime::Value;
using runtime::table::Engine;
using runtime::table::OpenOptions;
using runtime::table::WorkArea;

// The "@E" picture writes amounts as "1.234,56", right-aligned to 14 characters, as the
// expectations below show.
constexpr const char* kAmount = "@E 999,999,999.99";

// A declaration's main record as the editing pages will hold it.
struct Herd {
  // Lives in a group so that the three-argument FieldBinding (group, then member) is exercised.
  int I7_1A = 0;
};
// Holds one member of each kind a binding takes: a text, a table of amounts, a double, a logical
// and an int inside a group.
struct Declaration {
  std::string CPF = std::string(11, ' ');
  AmountTable<12, 2> REND_RURAL{};
  double I4_01 = 0;
  std::string I7_V1{};
  std::string OPTA{};
  bool SO_TOTAL = false;
  Herd herd{};
};

// 6 plain bindings plus 24 monthly ones; OPTA loads trimmed while I7_V1 keeps its padding, so both
// TextLoad modes are covered.
std::vector<FieldBinding<Declaration>> declaration_fields() {
  std::vector<FieldBinding<Declaration>> f = {
      {"CPF", &Declaration::CPF},           {"I4_01", &Declaration::I4_01},
      {"I7_V1", &Declaration::I7_V1},       {"OPTA", &Declaration::OPTA, TextLoad::kTrimmed},
      {"SO_TOTAL", &Declaration::SO_TOTAL}, {"I7_1A", &Declaration::herd, &Herd::I7_1A},
  };
  for (auto& m : monthly_amounts(&Declaration::REND_RURAL, "I3_", {"OR", "OD"}, kAmount)) f.push_back(std::move(m));
  return f;
}

// Built once and shared by every test, the way the header's example keeps its bindings.
const RowBinding<Declaration>& declaration_binding() {
  static const RowBinding<Declaration> binding(Table::kZep109, declaration_fields());
  return binding;
}

// The cash book's date field, for the D type.
struct CashLine {
  Date DT_LC{};
  std::string DESCR{};
};

class BindingTest : public ::testing::Test {
 protected:
  // The table of `table`'s layout with one blank record, open and current
  // in area 1 and locked.
  WorkArea& one_record(Table table) {
    // Named after the layout's base, which is why the refusal test can delete "ZEP109.dbf" between
    // cases.
    const std::string file = dir_ + "/" + layout_of(table).base + ".dbf";
    EXPECT_TRUE(engine.create_table(file, field_list(layout_of(table))).is_ok());
    WorkArea& area = engine.area(1);
    EXPECT_TRUE(area.use(file, OpenOptions{.exclusive = true, .read_only = false, .alias = {}}).is_ok());
    // The blank record becomes current, and its C fields read as blanks; the refusal test relies
    // on this to see that nothing was written.
    EXPECT_TRUE(area.append_blank().is_ok());
    return area;
  }

  test_support::FolderContext t{"binding"};
  Engine& engine = t.engine;
  std::string dir_ = t.folder.path();
};

TEST_F(BindingTest, AMainRecordGoesIntoTheTableAndComesBackAsItWas) {
  WorkArea& area = one_record(Table::kZep109);
  Declaration d;
  d.CPF = "11144477735";
  // Leading blanks and the "." separator are dropped on the way in, so the field holds 1234.56.
  d.REND_RURAL[0][0] = "    1.234,56";
  d.REND_RURAL[11][1] = "999.999.999,99";
  // Goes in as -12.5 and comes back formatted with the picture's two decimals, "-12,50".
  d.REND_RURAL[5][1] = "-12,5";
  d.I4_01 = 1.005;  // stored rounded to the field's two decimals
  d.I7_V1 = "Caprinos";
  d.OPTA = "S";
  d.SO_TOTAL = true;
  d.herd.I7_1A = 120;
  ASSERT_TRUE(declaration_binding().store(d, area).is_ok());
  ASSERT_TRUE(area.commit().is_ok());
  // The text amounts were written as numbers, not as texts.
  EXPECT_EQ(std::get<double>(*area.get("I3_01OR")), 1234.56);
  EXPECT_EQ(std::get<double>(*area.get("I3_06OD")), -12.5);

  Declaration back;
  ASSERT_TRUE(declaration_binding().load(area, back).is_ok());
  EXPECT_EQ(back.CPF, "11144477735");
  EXPECT_EQ(back.REND_RURAL[0][0], "      1.234,56");  // as "@E 999,999,999.99" shows it
  EXPECT_EQ(back.REND_RURAL[11][1], "999.999.999,99");
  EXPECT_EQ(back.REND_RURAL[5][1], "        -12,50");
  // A cell never set was "" in d, was stored as 0, and comes back formatted.
  EXPECT_EQ(back.REND_RURAL[3][0], "          0,00");
  EXPECT_DOUBLE_EQ(back.I4_01, 1.01);
  EXPECT_EQ(back.I7_V1, "Caprinos" + std::string(14, ' '));  // as stored: the field's width
  EXPECT_EQ(back.OPTA, "S");                                 // trimmed
  EXPECT_TRUE(back.SO_TOTAL);
  EXPECT_EQ(back.herd.I7_1A, 120);
}

// Each value is one that the field cannot hold: the store is refused, the
// reason names the field, and nothing of the row is written.
TEST_F(BindingTest, AValueThatDoesNotFitIsRefusedAndNothingIsWritten) {
  // Each case spoils a single member while every other one fits, so misfit must name exactly that
  // field.
  const struct {
    const char* field;
    std::function<void(Declaration&)> spoil;
  } cases[] = {
      {"I7_V1", [](Declaration& d) { d.I7_V1 = std::string(23, 'x'); }},              // C 22
      {"I7_1A", [](Declaration& d) { d.herd.I7_1A = 1234567; }},                      // N 6
      {"I4_01", [](Declaration& d) { d.I4_01 = 1e10; }},                              // N 12,2
      {"I4_01", [](Declaration& d) { d.I4_01 = -1e9; }},                              // the sign too
      {"I3_02OR", [](Declaration& d) { d.REND_RURAL[1][0] = "12a,00"; }},             // not an amount
      {"I3_12OD", [](Declaration& d) { d.REND_RURAL[11][1] = "1.000.000.000,00"; }},  // N 12,2
      {"CPF", [](Declaration& d) { d.CPF = "111444777350"; }},                        // C 11
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.field);
    WorkArea& area = one_record(Table::kZep109);
    Declaration d;
    // Both values fit, so if they appeared in the record it would show a partial write; the checks
    // on OPTA and I7_V1 below expect blanks.
    d.OPTA = "N";
    d.I7_V1 = "fica em branco";
    c.spoil(d);
    EXPECT_EQ(declaration_binding().misfit(d), c.field);
    const Status s = declaration_binding().store(d, area);
    EXPECT_EQ(s.code(), StatusCode::kInvalid);
    EXPECT_NE(s.message().find(c.field), std::string::npos) << s.message();
    EXPECT_EQ(std::get<std::string>(*area.get("OPTA")), " ");
    EXPECT_EQ(std::get<std::string>(*area.get("I7_V1")), std::string(22, ' '));
    // Closed before the delete, so the file is free and the next one_record can create it again.
    ASSERT_TRUE(engine.close_all().is_ok());
    fs::remove(dir_ + "/ZEP109.dbf");
  }
}

// With the default Absent::kFails the read fails on I7_1A. Because load reads every field before
// setting any, OPTA stays "N" even though the record holds "S".
TEST_F(BindingTest, ALoadThatFailsLeavesTheMembersAsTheyWere) {
  // An older table without the herd's first column.
  const std::string file = dir_ + "/OLD.dbf";
  auto fields = field_list(layout_of(Table::kZep109));
  std::erase_if(fields, [](const auto& f) { return f.name == "I7_1A"; });
  ASSERT_TRUE(engine.create_table(file, fields).is_ok());
  WorkArea& area = engine.area(1);
  ASSERT_TRUE(area.use(file, {}).is_ok());
  ASSERT_TRUE(area.append_blank().is_ok());
  ASSERT_TRUE(area.put("OPTA", Value{std::string("S")}).is_ok());
  Declaration d;
  d.OPTA = "N";
  d.herd.I7_1A = 7;
  const Status s = declaration_binding().load(area, d);
  EXPECT_FALSE(s.is_ok());
  EXPECT_NE(s.message().find("I7_1A"), std::string::npos) << s.message();
  EXPECT_EQ(d.OPTA, "N");
  EXPECT_EQ(d.herd.I7_1A, 7);
}

TEST_F(BindingTest, DatesGoBothWays) {
  // An ad hoc binding on the cash book's table, covering the D field type.
  const RowBinding<CashLine> binding(Table::kZep509, {{"DT_LC", &CashLine::DT_LC}, {"DESCR", &CashLine::DESCR}});
  WorkArea& area = one_record(Table::kZep509);
  CashLine line{Date::from_ymd(2008, 12, 31), "Venda de gado"};
  ASSERT_TRUE(binding.store(line, area).is_ok());
  CashLine back;
  ASSERT_TRUE(binding.load(area, back).is_ok());
  EXPECT_EQ(back.DT_LC, Date::from_ymd(2008, 12, 31));
}

// Index = month × 2 + column, so fields[18] is month 10, column 0, which is "I3_10OR".
TEST(MonthlyAmounts, NameTheTwentyFourFieldsMonthByMonth) {
  const auto fields = monthly_amounts(&Declaration::REND_RURAL, "I3_", {"OR", "OD"}, kAmount);
  ASSERT_EQ(fields.size(), 24u);
  EXPECT_EQ(fields[0].field(), "I3_01OR");
  EXPECT_EQ(fields[1].field(), "I3_01OD");
  EXPECT_EQ(fields[18].field(), "I3_10OR");
  EXPECT_EQ(fields[23].field(), "I3_12OD");
}

template <class S>
void expect_sound(const RowBinding<S>& b) {
  SCOPED_TRACE(b.layout().base);
  // The message says which field failed the check.
  EXPECT_TRUE(b.check().is_ok()) << b.check().message();
}

TEST(Bindings, EveryFieldBoundIsInItsLayoutOnce) {
  expect_sound(declaration_binding());
  expect_sound(config_binding());
  expect_sound(config_exit_binding());
  expect_sound(working_folder_binding());
  expect_sound(colours_binding());
  expect_sound(printer_binding());
  expect_sound(default_printer_binding());
  expect_sound(printer_port_binding());
  expect_sound(printer_model_binding());
  expect_sound(define_binding());
  expect_sound(dollar_binding());
  // I9_99 is not a field of the layout; the test only needs check() to refuse it.
  const RowBinding<Declaration> wrong(Table::kZep109, {{"I4_01", &Declaration::I4_01}, {"I9_99", &Declaration::I4_01}});
  EXPECT_FALSE(wrong.check().is_ok());
  const RowBinding<Declaration> twice(Table::kZep109, {{"OPTA", &Declaration::OPTA}, {"opta", &Declaration::OPTA}});
  EXPECT_FALSE(twice.check().is_ok());
}

// Every default-row field that takes a start value has a member bound to
// it, and a row written for a new terminal holds the groups' start values.
TEST(Bindings, NewSettingsRowsTakeTheGroupsStartValues) {
  // Every layout's kStartValue fields must have a start value from the groups' defaults, and every
  // default row must resolve.
  test_support::TestContext t;
  const RowContext values = row_context(t.ctx);
  for (const TableLayout& layout : all_table_layouts()) {
    for (const DefaultValue& v : layout.default_row.values) {
      if (v.source == DefaultSource::kStartValue) {
        EXPECT_TRUE(values.start_values.contains(v.field)) << layout.base << "." << v.field;
      }
    }
    EXPECT_TRUE(resolve_default_row(layout, values).is_ok()) << layout.base;
  }
  EXPECT_EQ(values.start_values.at("COR_MENS"), std::to_string(Colours{}.COR_MENS));
  EXPECT_EQ(values.start_values.at("VAL_DOLAR"), Installation{}.CVALDOLAR);
  EXPECT_EQ(values.start_values.at("ULT_CPF"), "");  // blanks: a blank field
  EXPECT_EQ(values.start_values.at("NOMEIMP"), "Impressora padr");
}

// A settings row that cannot take a value is not written at all, and the
// user reads, in Portuguese, what was not saved and which field was too
// small; the engine's wording goes to the diagnostics list only.
TEST(SettingsRows, AValueThatDoesNotFitIsToldAndNothingOfTheRowIsWritten) {
  // The record is added and then unlocked, so store_row takes the record lock itself.
  test_support::FolderContext t{"settings"};
  Context& ctx = t.ctx;
  ASSERT_TRUE(ABERTURA(ctx, Table::kConfig));
  t.engine.select(number(Table::kConfig));
  ASSERT_TRUE(ADD_REC(ctx, 0));
  ASSERT_TRUE(t.engine.current().unlock().is_ok());
  // AQUEIMP fits; AQUEMOD has two digits for an N 1 field.
  ctx.printing.AQUEIMP = 3;
  ctx.printing.AQUEMOD = 12;  // N 1
  std::string dialog;
  // The queued steps capture the screen while the dialog is up and then press Enter to dismiss it.
  t.then([&] { dialog = t.screen().snapshot(); }).then(test_support::Key::plain(test_support::KeyCode::kEnter));
  EXPECT_FALSE(store_row(ctx, config_exit_binding(), ctx, test_support::cp("A configuração do terminal não foi gravada.")));
  EXPECT_NE(dialog.find("A configuração do terminal não foi gravada."), std::string::npos) << dialog;
  EXPECT_NE(dialog.find("O valor de AQUEMOD não cabe em CONFIG (N 1)."), std::string::npos) << dialog;
  // The engine's English wording must stay off the screen; it is expected only in
  // ctx.diagnostics.failures.
  EXPECT_EQ(dialog.find("does not fit"), std::string::npos) << dialog;
  ASSERT_FALSE(ctx.diagnostics.failures.empty());
  EXPECT_NE(ctx.diagnostics.failures.back().find("AQUEMOD"), std::string::npos);
  // The whole row was refused, so even the value that fitted was not written.
  EXPECT_EQ(std::get<double>(*t.engine.current().get("AQUEIMP")), 0);  // not written either

  // Once every value fits, the row is written and AQUEIMP reads back 3.
  ctx.printing.AQUEMOD = 2;
  EXPECT_TRUE(store_row(ctx, config_exit_binding(), ctx, "x"));
  EXPECT_EQ(std::get<double>(*t.engine.current().get("AQUEIMP")), 3);
}

}  // namespace
}  // namespace zep
