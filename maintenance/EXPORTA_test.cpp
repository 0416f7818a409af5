/*
 * Tests of the text export through the files it leaves in a temporary working folder. The
 * fixture's add opens a table on first use and appends one record at a time, so entry order is the
 * order of the add calls; the tests close every area before exporting, so export_table opens each
 * table afresh. Files are compared byte for byte as read back in binary mode, and the chooser test
 * reads the screen rows from a hook that runs while the program waits for a key.
 */
#include "maintenance/EXPORTA.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/test_context.h"
#include "runtime/table/table.h"
#include "store/ROTIRUR.h"

namespace zep {
namespace {

namespace fs = std::filesystem;
using runtime::Value;
using runtime::table::WorkArea;
using test_support::cp;
using Fields = std::vector<std::pair<const char*, Value>>;

// Binary mode keeps the CR LF and the end-of-file byte as written; a file that does not exist also
// reads as "", so a test of an empty export must check that the file exists as well.
std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class Export : public ::testing::Test {
 protected:
  // Appends a record to the working folder's table; `deleted` marks it.
  void add(Table table, const Fields& fields, bool deleted = false) {
    const int n = number(table);
    if (!engine.area(n).used()) {
      ASSERT_TRUE(ABERTURA(ctx, n));
    }
    WorkArea& a = engine.area(n);
    ASSERT_TRUE(a.append_blank().is_ok());
    for (const auto& [name, value] : fields) ASSERT_TRUE(a.put(name, value).is_ok()) << name;
    if (deleted) {
      ASSERT_TRUE(a.delete_record().is_ok());
    }
    ASSERT_TRUE(a.unlock().is_ok());
  }
  void close_all() { ASSERT_TRUE(engine.close_all().is_ok()); }
  std::string file(const char* name) { return t.folder / name; }

  test_support::FolderContext t{"zep_export"};
  Context& ctx = t.ctx;
  runtime::table::Engine& engine = t.engine;
};

// The fixture of the export files: a quote and a "ç" kept as they are, a
// negative amount, Brazil's blank location and country, a deleted row left
// out, the first index's order (CPF, then entry order), and an empty table.
TEST_F(Export, WritesTheThreeFilesByteForByte) {
  add(Table::kZep209, {{"CPF", std::string("22222222222")},
                       {"ATV_EXTER", std::string("X")},
                       {"I2_01", cp("Sítio \"Boa Vista\"")},
                       {"I2_02", 150.5},
                       {"CODPAIS", std::string("249")},
                       {"RECEXT", -1234.56},
                       {"OPC20RS", 0.01}});
  // A second record under the same CPF, entered after the 222… one, so the expected file puts it
  // first and shows the two 111… records in entry order; its two leading blanks must survive.
  add(Table::kZep209, {{"CPF", std::string("11111111111")}, {"I2_01", std::string("  Fazenda Retiro")},
                       {"I2_05", 1.0}, {"I2_07", 12.0}});
  // Deleted after its fields are written: its CPF would sort first, so any line for it would show
  // that deleted records are not skipped.
  add(Table::kZep209, {{"CPF", std::string("00000000000")}, {"I2_01", std::string("apagada")}}, true);
  add(Table::kZep209, {{"CPF", std::string("11111111111")}, {"I2_01", cp("Chácara São José")}});
  // "Trator Massey 275" is 17 characters, padded with 23 blanks to 40, so the export must strip
  // all of them.
  std::string long_text = "Trator Massey 275" + std::string(40 - 17, ' ');
  add(Table::kZep309, {{"CPF", std::string("11111111111")},
                       {"ITEM", 1.0},
                       {"CODIGO", 21.0},
                       {"I8_1", long_text},
                       {"I8_2", -80000.0},
                       {"I8_3", std::string("105")}});
  close_all();
  // Opened only to create the debts table with no records, which must export as an empty file with
  // no end-of-file byte.
  ASSERT_TRUE(ABERTURA(ctx, number(Table::kZep409)));  // created, no records
  close_all();

  for (const ExportFile& f : kExportFiles) ASSERT_TRUE(export_table(ctx, f)) << f.file;

  const std::string zeros_ext = "\"\",0.00,0.00,0.00,0.00,0.00,0.00";
  EXPECT_EQ(read_file(file("imoveis.txt")),
            "\"11111111111\",\"\",\"  Fazenda Retiro\",0.00,\"\",0.00,1,\"\",12," + zeros_ext + "\r\n" +
                "\"11111111111\",\"\"," + cp("\"Chácara São José\"") + ",0.00,\"\",0.00,0,\"\",0," + zeros_ext +
                "\r\n" + "\"22222222222\",\"X\"," + cp("\"Sítio \"Boa Vista\"\"") +
                ",150.50,\"\",0.00,0,\"\",0,\"249\",-1234.56,0.00,0.00,0.00,0.00,0.01\r\n\x1a");
  EXPECT_EQ(read_file(file("Bensru.txt")),
            "\"11111111111\",\"\",1,21,0,\"Trator Massey 275\",-80000.00,\"105\",0\r\n\x1a");
  EXPECT_TRUE(fs::exists(file("Dividaru.txt")));
  EXPECT_EQ(read_file(file("Dividaru.txt")), "");
  // A leftover ".tmp" entry would show the temporary file not renamed or not removed.
  for (const auto& entry : fs::directory_iterator(t.folder.path()))
    EXPECT_NE(entry.path().extension(), ".tmp") << entry.path();
}

TEST_F(Export, ReplacesItsOwnFileAndLeavesTheOthers) {
  add(Table::kZep409, {{"CPF", std::string("11111111111")}, {"I9_2", 10.0}});
  close_all();
  { std::ofstream(file("Dividaru.txt"), std::ios::binary) << "old contents, much longer than the new one\r\n"; }
  { std::ofstream(file("Bensru.txt"), std::ios::binary) << "assets of yesterday"; }
  ASSERT_TRUE(export_table(ctx, kExportFiles[2]));
  EXPECT_EQ(read_file(file("Dividaru.txt")), "\"11111111111\",\"\",0,0,\"\",10.00,0.00,0.00,0.00\r\n\x1a");
  EXPECT_EQ(read_file(file("Bensru.txt")), "assets of yesterday");
}

// A file that cannot be written is told, and the earlier export stays whole.
TEST_F(Export, AFailedWriteIsToldAndKeepsTheEarlierFile) {
  add(Table::kZep209, {{"CPF", std::string("11111111111")}});
  close_all();
  { std::ofstream(file("imoveis.txt"), std::ios::binary) << "the export of yesterday\r\n\x1a"; }
  // A folder holding a file sits where the temporary file would be written, so creating or
  // replacing it fails and the export has to report it.
  fs::create_directories(file("imoveis.txt.tmp") + "/in the way");  // the temporary name cannot be a file
  bool told = false;
  // The hook looks for the failure message on the screen, then Enter dismisses it so export_table
  // can return.
  t.then([&] {
    told = t.find("Não foi possível gravar o arquivo").first >= 0;
  }).then(runtime::keys::Key::plain(runtime::keys::KeyCode::kEnter));
  EXPECT_FALSE(export_table(ctx, kExportFiles[0]));
  EXPECT_TRUE(told);
  EXPECT_EQ(read_file(file("imoveis.txt")), "the export of yesterday\r\n\x1a");
}

// The menu command: the chooser's three entries, B picks the assets at once,
// Esc writes nothing.
TEST_F(Export, TheChooserPicksByHotLetterAndEscWritesNothing) {
  add(Table::kZep309, {{"CPF", std::string("11111111111")}});
  close_all();
  std::vector<std::string> rows;
  t.then([&] {
    // Rows 12 to 14 from column 36, 18 wide: the chooser's three entries with their padding.
    for (int r = 12; r <= 14; ++r) rows.push_back(t.text(r, 36, 18));
  }).then(runtime::keys::Key::character('b'));
  EXPORTA(ctx);
  EXPECT_EQ(rows, (std::vector<std::string>{" Imoveis rural    ", " declaracao Bens  ", " declaracao Divida"}));
  EXPECT_TRUE(fs::exists(file("Bensru.txt")));
  // The second run is given only Esc, so neither the properties file nor the debts file may
  // appear.
  t.then(runtime::keys::Key::plain(runtime::keys::KeyCode::kEsc));
  EXPORTA(ctx);
  EXPECT_FALSE(fs::exists(file("imoveis.txt")));
  EXPECT_FALSE(fs::exists(file("Dividaru.txt")));
}

}  // namespace
}  // namespace zep
