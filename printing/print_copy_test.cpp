/*
 * Tests INIC_IMPR against a folder seeded with two taxpayers, each having a Brazil and an abroad
 * declaration spread over the six tables. seed opens the tables, appends records interleaved by
 * taxpayer and location through add, then closes every table, so INIC_IMPR has to open them
 * itself. The cases check values and list orders of the printed declaration, the blank result for
 * an unknown CPF, and a file lock held by a second engine. That lock must answer kHeld with no
 * lock left behind, and the read must succeed once it is released.
 */
#include "printing/print_copy.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/test_context.h"
#include "runtime/table/table.h"
#include "store/ROTIRUR.h"
#include "store/tables.h"

namespace zep {
namespace {

using runtime::Value;
using runtime::table::WorkArea;
using test_support::FolderContext;

// The printed taxpayer, and another one whose records must never reach the result.
const std::string kCpf = "11144477735";
const std::string kOther = "52998224725";

using Fields = std::vector<std::pair<const char*, Value>>;

// Appends a blank record to an already open area, sets its key and the given fields, then unlocks.
// An ASSERT in this void helper returns only from add, so the test is marked failed while seed
// goes on.
void add(Context& ctx, Table t, const std::string& cpf, const std::string& location, const Fields& fields) {
  WorkArea& a = ctx.engine.area(number(t));
  ASSERT_TRUE(a.used());
  ASSERT_TRUE(a.append_blank().is_ok());
  ASSERT_TRUE(a.put("CPF", Value{cpf}).is_ok());
  ASSERT_TRUE(a.put("ATV_EXTER", Value{location}).is_ok());
  for (const auto& [name, value] : fields) ASSERT_TRUE(a.put(name, value).is_ok()) << name;
  ASSERT_TRUE(a.unlock().is_ok());
}

// Two taxpayers, each with a Brazil and an abroad declaration; the
// records of the one printed are mixed with the others'.
void seed(Context& ctx) {
  for (Table t : {Table::kZep109, Table::kZep209, Table::kZep309, Table::kZep409, Table::kZep509, Table::kZep609})
    ASSERT_TRUE(ABERTURA(ctx, t));
  // kOther is seeded first, so the printed records follow another taxpayer's in record order and
  // only the key seek can find them.
  for (const std::string& cpf : {kOther, kCpf})
    for (const std::string loc : {"X", " "}) {
      // Every other declaration gets values 1000 times larger, so reading the wrong record would
      // show as 1234500 instead of 1234.5.
      const double k = cpf == kCpf && loc == " " ? 1 : 1000;  // the printed one's values are small
      add(ctx, Table::kZep109, cpf, loc, {{"I3_02OR", Value{1234.5 * k}}, {"I4_07", Value{99.99 * k}},
                                         {"I7_1B", Value{150.0}}, {"OPTA", Value{std::string("N")}}});
      add(ctx, Table::kZep209, cpf, loc, {{"I2_01", Value{std::string("SITIO A")}}, {"I2_04", Value{50.0}}});
      add(ctx, Table::kZep209, cpf, loc, {{"I2_01", Value{std::string("SITIO B")}}, {"I2_04", Value{33.33}}});
      // The asset with I8_0 2 is added before the one with 1, and the later-dated entry before the
      // earlier one, so the expected orders can only come from sorting or the index.
      add(ctx, Table::kZep309, cpf, loc, {{"I8_0", Value{2.0}}, {"I8_1", Value{std::string("SEGUNDO")}}});
      add(ctx, Table::kZep309, cpf, loc, {{"I8_0", Value{1.0}}, {"I8_1", Value{std::string("PRIMEIRO")}},
                                         {"I8_2", Value{10.25 * k}}});
      add(ctx, Table::kZep409, cpf, loc, {{"I9_0", Value{1.0}}, {"I9_1", Value{std::string("DIVIDA")}}});
      add(ctx, Table::kZep509, cpf, loc, {{"DT_LC", Value{runtime::Date::from_ymd(2008, 5, 2)}},
                                         {"DESCR", Value{std::string("MAIO")}}, {"VALOR", Value{1.5 * k}}});
      add(ctx, Table::kZep509, cpf, loc, {{"DT_LC", Value{runtime::Date::from_ymd(2008, 1, 9)}},
                                         {"DESCR", Value{std::string("JANEIRO")}}, {"TIPOCR", Value{std::string("C")}}});
      add(ctx, Table::kZep609, cpf, loc, {{"OBSERV", Value{std::string("NOTA ") + cpf + loc}}});
    }
  // Nothing is left open, so INIC_IMPR's open_sources path is exercised.
  close_all_tables(ctx);
}

TEST(INIC_IMPR, ReadsOneDeclarationWithItsListsInTheirOrders) {
  FolderContext t;
  seed(t.ctx);
  PrintedDeclaration d;
  // A name set before the call must survive, since INIC_IMPR keeps only NOMECONTR from out.
  d.NOMECONTR = std::string(47, 'N');
  StorageResult r = INIC_IMPR(t.ctx, kCpf, " ", d);
  ASSERT_TRUE(r.ok()) << r.why.message();
  EXPECT_EQ(d.CPF, kCpf);
  EXPECT_EQ(d.NOMECONTR, std::string(47, 'N'));  // the register's, given by the run
  EXPECT_EQ(d.main.REND_RURAL.amount(2, compute::Column::kReceipts), *Decimal::parse("1234.5"));
  EXPECT_EQ(d.main.I4_07, *Decimal::parse("99.99"));
  EXPECT_EQ(d.main.OPTA, "N");
  ASSERT_EQ(d.properties.size(), 2u);
  EXPECT_EQ(d.properties[1].I2_04, *Decimal::parse("33.33"));
  // 7 letters plus 53 blanks make the 60-character width of I2_01.
  EXPECT_EQ(d.properties[0].I2_01, "SITIO A" + std::string(53, ' '));
  ASSERT_EQ(d.assets.size(), 2u);
  EXPECT_EQ(d.assets[0].I8_1.substr(0, 8), "PRIMEIRO");  // I8_0 order
  EXPECT_EQ(d.assets[0].I8_2, *Decimal::parse("10.25"));
  ASSERT_EQ(d.entries.size(), 2u);
  EXPECT_EQ(d.entries[0].DESCR.substr(0, 7), "JANEIRO");  // date order
  EXPECT_EQ(d.entries[0].TIPOCR, "C");
  ASSERT_EQ(d.notes.size(), 1u);
  // The note ends with the CPF followed by the blank location, which shows the Brazil declaration
  // was the one read.
  EXPECT_EQ(d.notes[0].substr(0, 17), "NOTA 11144477735 ");
  ASSERT_EQ(d.debts.size(), 1u);
  close_print_sources(t.ctx);
}

TEST(INIC_IMPR, ATaxpayerWithoutADeclarationReadsAsBlanksAndZeros) {
  FolderContext t;
  seed(t.ctx);
  PrintedDeclaration d;
  // A CPF with no records at all, read for the abroad location.
  StorageResult r = INIC_IMPR(t.ctx, "00000000191", "X", d);
  ASSERT_TRUE(r.ok()) << r.why.message();
  EXPECT_TRUE(d.abroad());
  EXPECT_TRUE(d.main.I4_07.is_zero());
  // each_of_key finds no key, so every list stays empty and the main record keeps its reset zeros.
  EXPECT_TRUE(d.properties.empty() && d.assets.empty() && d.debts.empty() && d.entries.empty() && d.notes.empty());
  close_print_sources(t.ctx);
}

TEST(INIC_IMPR, ATableHeldByASaveElsewhereReadsNothing) {
  FolderContext t;
  seed(t.ctx);
  // Another workstation saving: its own engine holds ZEP409's file lock.
  runtime::table::Engine other{runtime::table::posix_files(), t.clock};
  WorkArea& held = other.area(4);
  ASSERT_TRUE(held.use(t.folder / "ZEP409.dbf", {.exclusive = false, .read_only = false, .alias = {}}).is_ok());
  ASSERT_TRUE(*held.lock_file());
  PrintedDeclaration d;
  StorageResult r = INIC_IMPR(t.ctx, kCpf, " ", d);
  EXPECT_EQ(r.outcome, StorageOutcome::kHeld);
  EXPECT_EQ(r.table, "ZEP409");
  EXPECT_TRUE(d.properties.empty());
  // The locks already taken on the first three tables must have been released by lock_sources.
  for (int n = 1; n <= 6; ++n) EXPECT_FALSE(t.engine.area(n).holds_file_lock()) << n;
  ASSERT_TRUE(held.unlock().is_ok());
  // Once the other engine unlocks, the same call succeeds; the tables are still open from the
  // first attempt and open_sources keeps them.
  r = INIC_IMPR(t.ctx, kCpf, " ", d);
  EXPECT_TRUE(r.ok()) << r.why.message();
  EXPECT_EQ(d.debts.size(), 1u);
  ASSERT_TRUE(other.close_all().is_ok());
  close_print_sources(t.ctx);
}

}  // namespace
}  // namespace zep
