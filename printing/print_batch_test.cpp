/*
 * Runs the whole print run in a temporary folder. PrintFolder fills the register with ANA (marked)
 * and BRUNO (unmarked), gives ANA a declaration, then closes everything and reopens only the
 * register, as SELECIONA leaves it. Each test sets AQUECON or AQUEIMP, calls FAZIMP, closes the
 * target and reads RELATOR.TXT back as sheets of rows through sheets_of. Together they check fresh
 * sheets per taxpayer, a run that prints nobody, copies, a taxpayer held by another engine's lock,
 * and that the scratch tables are untouched.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/test_context.h"
#include "declaration/PRINCRUR.h"
#include "declaration/storage.h"
#include "printing/COMUMIMP.h"
#include "printing/IMPRUR.h"
#include "printing/print_copy.h"
#include "printing/printout_fixtures.h"
#include "runtime/table/table.h"
#include "shell/startup.h"
#include "store/ROTIRUR.h"
#include "store/rows.h"
#include "store/tables.h"

namespace zep {
namespace {

namespace fs = std::filesystem;
using runtime::Value;
using runtime::keys::Key;
using runtime::keys::KeyCode;
using runtime::table::WorkArea;
using test_support::FolderContext;
using test_support::sheets_of;

// Both CPFs are 11 digits; the screens and bands show kAna as 111.444.777-35.
const std::string kAna = "11144477735";
const std::string kBruno = "52998224725";

// Reads the whole file; a missing file reads as empty.
std::string bytes_of(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// Fatal assertions here return only from add, not from the calling test; the fields are put on the
// blank record before it is unlocked.
void add(Context& ctx, int area, const std::vector<std::pair<const char*, Value>>& fields) {
  WorkArea& a = ctx.engine.area(area);
  ASSERT_TRUE(a.used());
  ASSERT_TRUE(a.append_blank().is_ok());
  for (const auto& [name, value] : fields) ASSERT_TRUE(a.put(name, value).is_ok()) << name;
  ASSERT_TRUE(a.unlock().is_ok());
}

// A working folder with two taxpayers: ANA, marked, with a Brazil
// declaration of two properties, a cash book and a note; BRUNO, not marked,
// without any declaration. The terminal prints to RELATOR.TXT.
struct PrintFolder : FolderContext {
  PrintFolder() {
    // The terminal number: the scratch files compared in the last test are named PRA_n07.dbf from
    // it.
    ctx.folders.NUSU = "07";
    set_print_lists(ctx);
    Printing& p = ctx.printing;
    p.NROLPT = 0;
    p.NROCOM = 0;
    p.SAIDAPR = "";
    p.NOMEIMP = "Impressora padr";
    // The normal and condensed pitch sequences, the same bytes the PDF layout switches pitch on.
    p.STRING0 = "\x12";
    p.STRING1 = "\x0f";
    for (Table t : {Table::kZep109, Table::kZep209, Table::kZep309, Table::kZep409, Table::kZep509, Table::kZep609,
                    Table::kZep909})
      EXPECT_TRUE(ABERTURA(ctx, t));
    add(ctx, 9, {{"CPF", Value{kAna}}, {"NOMECONTR", Value{std::string("ANA")}}, {"IMPRE", Value{std::string("S")}}});
    add(ctx, 9, {{"CPF", Value{kBruno}}, {"NOMECONTR", Value{std::string("BRUNO")}}, {"IMPRE", Value{std::string("N")}}});
    // Every declaration row carries ANA's CPF and a blank ATV_EXTER; with prepends them to each
    // row's own fields.
    const std::vector<std::pair<const char*, Value>> key = {{"CPF", Value{kAna}}, {"ATV_EXTER", Value{std::string(" ")}}};
    auto with = [&](std::vector<std::pair<const char*, Value>> more) {
      more.insert(more.begin(), key.begin(), key.end());
      return more;
    };
    add(ctx, 1, with({{"I3_01OR", Value{1000.0}}, {"I4_01", Value{1000.0}}}));
    // Two properties in area 2, which the first test expects on ANA's annex at row 9.
    add(ctx, 2, with({{"I2_01", Value{std::string("SITIO A")}}, {"I2_04", Value{50.0}}}));
    add(ctx, 2, with({{"I2_01", Value{std::string("SITIO B")}}, {"I2_04", Value{100.0}}}));
    add(ctx, 5, with({{"DT_LC", Value{runtime::Date::from_ymd(2008, 3, 2)}}, {"DESCR", Value{std::string("VENDA")}},
                      {"VALOR", Value{200.0}}, {"NROIMO", Value{1.0}}, {"TIPOCR", Value{std::string("C")}}}));
    add(ctx, 6, with({{"OBSERV", Value{std::string("UMA NOTA")}}}));
    // Everything is closed and only the register reopened and selected, the state FAZIMP is called
    // from.
    close_all_tables(ctx);
    EXPECT_TRUE(ABERTURA(ctx, Table::kZep909));
    engine.select(9);
    open_selection_window(ctx);
  }
  std::string report() const { return folder / "RELATOR.TXT"; }
  Editing e;
};

TEST(PrintRun, AllTaxpayersPrintTheirAnnexesOnFreshSheets) {
  PrintFolder t;
  // AQUECON 3 prints every taxpayer, so the unmarked BRUNO is printed too.
  t.ctx.printing.AQUECON = 3;
  FAZIMP(t.ctx, t.e, "");
  EXPECT_FALSE(t.ctx.printing.CAN_IMP);
  EXPECT_TRUE(close_print_target(t.ctx));
  const std::string bytes = bytes_of(t.report());
  const auto sheets = sheets_of(bytes);
  ASSERT_GE(sheets.size(), 3u);
  EXPECT_EQ(sheets[0][1].substr(0, 9), "Nome: ANA");
  EXPECT_EQ(sheets[0][9].substr(42, 7), "SITIO A");
  // BRUNO has no declaration: his annex prints with blanks and zeros.
  int bruno = -1;
  // Finds BRUNO's first sheet by the name on its second row; it must come after ANA's sheets,
  // hence greater than 0.
  for (std::size_t s = 0; s < sheets.size(); ++s)
    if (bruno < 0 && sheets[s].size() > 1 && sheets[s][1].rfind("Nome: BRUNO", 0) == 0) bruno = static_cast<int>(s);
  ASSERT_GT(bruno, 0);
  EXPECT_EQ(sheets[static_cast<std::size_t>(bruno)][9], std::string(79, '-'));  // no property
  // The run's final page break.
  EXPECT_EQ(bytes.substr(bytes.size() - 2), "\f\r");
  EXPECT_TRUE(fs::exists(t.folder / "RELATOR.pdf"));
}

TEST(PrintRun, SeveralWithNothingMarkedOpensNothing) {
  PrintFolder t;
  t.ctx.printing.AQUECON = 2;
  WorkArea& reg = t.engine.area(9);
  ASSERT_TRUE(reg.go_top().is_ok());
  // Clears the mark of the record go_top reaches, leaving nobody marked.
  ASSERT_TRUE(*reg.lock_record());
  ASSERT_TRUE(reg.put("IMPRE", Value{std::string("N")}).is_ok());
  ASSERT_TRUE(reg.unlock().is_ok());
  t.ctx.printing.NOMEIMP = "NAO DOS";
  int handed = 0;
  // Counts any program the run would start; none should be.
  t.ctx.system.run_program = [&](const std::vector<std::string>&) { return ++handed, 0; };
  FAZIMP(t.ctx, t.e, "");
  EXPECT_TRUE(close_print_target(t.ctx));
  EXPECT_FALSE(fs::exists(t.report()));
  EXPECT_FALSE(fs::exists(t.folder / "NAO-DOS.TXT"));
  EXPECT_EQ(handed, 0);
}

TEST(PrintRun, CopiesEachStartOnANewSheetAndTheMarkedOneAlonePrints) {
  PrintFolder t;
  t.ctx.printing.AQUECON = 2;
  // AQUEIMP 3 selects the notes, FOLHA's n 4.
  t.ctx.printing.AQUEIMP = 3;  // the notes: one band per copy
  t.ctx.printing.NRO_VIAS = 2;
  FAZIMP(t.ctx, t.e, "");
  EXPECT_TRUE(close_print_target(t.ctx));
  const auto sheets = sheets_of(bytes_of(t.report()));
  ASSERT_EQ(sheets.size(), 2u);  // the notes continue the sheet; the run's final break
  int bands = 0;
  // Counts rows with ANA's CPF and name on the first sheet: one band for each of the two copies.
  for (const std::string& row : sheets[0]) bands += row.find("111.444.777-35    ANA") != std::string::npos;
  EXPECT_EQ(bands, 2);
}

TEST(PrintRun, ATaxpayerHeldByASaveElsewhereIsSkippedAndNamed) {
  PrintFolder t;
  t.ctx.printing.AQUECON = 3;
  // A second engine on the same folder holds the cash-book table's file lock, so reading ANA's
  // declaration finds it held.
  runtime::table::Engine other{runtime::table::posix_files(), t.clock};
  WorkArea& held = other.area(5);
  ASSERT_TRUE(held.use(t.folder / "ZEP509.dbf", {.exclusive = false, .read_only = false, .alias = {}}).is_ok());
  ASSERT_TRUE(*held.lock_file());
  std::string first, told;
  // The script answers the retry-or-skip alert by skipping, confirms the "not printed" message,
  // then frees the lock before BRUNO's turn.
  t.then([&] { first = t.screen().snapshot(); })
      .then(Key::alt('P'))  // "&Pular este contribuinte"
      .then([&] { told = t.screen().snapshot(); })
      .then(Key::plain(KeyCode::kEnter))
      .then([&] { ASSERT_TRUE(held.unlock().is_ok()); })  // BRUNO's turn: the tables are free again
      .then(Key::plain(KeyCode::kEnter));
  FAZIMP(t.ctx, t.e, "");
  EXPECT_TRUE(close_print_target(t.ctx));
  // The alert names the taxpayer as read_declaration builds it, name then formatted CPF.
  EXPECT_NE(first.find("ANA (111.444.777-35)"), std::string::npos) << first;
  EXPECT_NE(told.find("não foi impresso."), std::string::npos) << told;
  const auto sheets = sheets_of(bytes_of(t.report()));
  ASSERT_GE(sheets.size(), 1u);
  EXPECT_EQ(sheets[0][1].substr(0, 11), "Nome: BRUNO");  // ANA is not printed at all
  ASSERT_TRUE(other.close_all().is_ok());
}

TEST(PrintRun, PrintingLeavesTheInterruptedDeclarationAlone) {
  PrintFolder t;
  // An interrupted declaration of BRUNO in this terminal's scratch tables.
  ASSERT_TRUE(open_scratch_tables(t.ctx).ok());
  // Areas 11 and 16 are this terminal's scratch tables, holding BRUNO's unsaved work.
  add(t.ctx, 11, {{"CPF", Value{kBruno}}, {"ATV_EXTER", Value{std::string(" ")}}, {"I4_01", Value{77.0}}});
  add(t.ctx, 16, {{"CPF", Value{kBruno}}, {"ATV_EXTER", Value{std::string(" ")}},
                  {"OBSERV", Value{std::string("TRABALHO NAO SALVO")}}});
  close_all_tables(t.ctx);
  std::vector<std::string> before;
  // Bytes of the six scratch files before printing, compared byte for byte afterwards.
  for (int n = 1; n <= 6; ++n) before.push_back(bytes_of(t.folder / ("PRA_" + std::to_string(n) + "07.dbf")));
  ASSERT_TRUE(ABERTURA(t.ctx, Table::kZep909));
  t.engine.select(9);
  t.ctx.printing.AQUECON = 3;
  t.ctx.printing.AQUEIMP = 3;
  FAZIMP(t.ctx, t.e, "");
  close_print_sources(t.ctx);
  EXPECT_TRUE(close_print_target(t.ctx));
  for (int n = 1; n <= 6; ++n)
    EXPECT_EQ(bytes_of(t.folder / ("PRA_" + std::to_string(n) + "07.dbf")), before[static_cast<std::size_t>(n - 1)])
        << n;
  // F4 still finds BRUNO's interrupted declaration.
  EXPECT_EQ(last_interrupted_cpf(t.ctx, " ").value_or(""), kBruno);
}

}  // namespace
}  // namespace zep
