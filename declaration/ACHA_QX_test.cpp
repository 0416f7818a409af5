/*
 * Runs the income-tax folder transfer against copies of two fixture folders, QXA and QXB, and
 * checks the result by reading the tables back with a separate xbase tool. Each test first fills
 * the terminal's folder list through `list`, then drives `prepare_qx_transfer` and
 * `transfer_to_qx`, either directly or through `save`. Dialogs are answered by steps queued on the
 * TestContext before the call; a step is either a lambda that inspects the screen while the dialog
 * is up, or a key. `dump` shells out to the tool and names each field from the engine's own open
 * of the table. Locks and exclusive opens held by another process come from the tool's `hold`
 * command, kept alive through a popen pipe.
 */
#include "declaration/ACHA_QX.h"

#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "common/test_context.h"
#include "common/utilities.h"
#include "entry/compute/computation.h"
#include "runtime/base/test_fixtures.h"
#include "runtime/table/table.h"
#include "store/ROTIRUR.h"
#include "store/access.h"
#include "store/rows.h"
#include "store/tables.h"

namespace zep {
namespace {

namespace fs = std::filesystem;
using runtime::Decimal;
using runtime::Value;
using runtime::keys::Key;
using runtime::keys::KeyCode;
using runtime::table::WorkArea;
using test_support::TestContext;

// Dereferences the parse result unchecked, so only literals known to parse belong here.
Decimal D(const char* text) { return *Decimal::parse(text); }

// Answers every message box that the scripted steps dismiss.
const Key kEnter = Key::plain(KeyCode::kEnter);

// Taxpayers of the fixture folders (register rows 1, 303, 4, 25 of QXA).
constexpr const char* kInBoth = "00001583808";        // QXA and QXB, USAPADRAO "N", IMP0109 row
constexpr const char* kSimplified = "00479891494";    // QXA only, USAPADRAO "S", IMP0109 row
constexpr const char* kWithoutResults = "00006335268";  // QXA, no IMP0109 row
constexpr const char* kDeleted = "00039595030";       // QXA, its register row is deleted
// A CPF that the tests expect in none of the fixture folders.
constexpr const char* kNowhere = "99999999999";

// The parent of the "qx" fixture folder, so both "/qx/QXA" and "/../tools/xbase/xb" are reached
// from it.
std::string fixtures() { return fs::path(runtime::test_support::fixture_folder("qx")).parent_path(); }

// Returns the command's standard output, read in 256-byte chunks. A failed popen gives an empty
// string, and the exit status is ignored. Callers append " 2>&1" so the tool's errors land in the
// same text.
std::string run(const std::string& command) {
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buf[256];
    while (fgets(buf, sizeof buf, p) != nullptr) out += buf;
    pclose(p);
  }
  return out;
}

// A missing file gives no lines. getline drops only the '\n', so a '\r' would stay at the end of
// the line.
std::vector<std::string> lines_of(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Cuts a dumped record at each '|'. getline yields no empty piece after a final bar, so "a|b|"
// gives two parts, not three.
std::vector<std::string> split(const std::string& line) {
  std::vector<std::string> parts;
  std::stringstream s(line);
  for (std::string p; std::getline(s, p, '|');) parts.push_back(p);
  return parts;
}

// Reads the whole file for byte-exact comparisons of .dbf and .cdx files before and after a
// transfer.
std::string bytes_of(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The other engine's reading of a table: each record's fields by name.
struct Dump {
  // Field names in table order, taken from the engine, not from the dump.
  std::vector<std::string> names;
  std::vector<std::string> lines;  // as dumped, one per record
  std::vector<std::string> order;  // the index order, when an index was given
  // Part 0 of a dumped line is taken as the record number and part 1 as the deletion flag, with
  // fields from part 2 on. Returns the first record that is not deleted (flag " ") and whose CPF
  // matches exactly, padding included. It returns an empty map when none matches, so a later `.at`
  // throws.
  std::map<std::string, std::string> row(const std::string& cpf) const {
    for (const std::string& line : lines) {
      const std::vector<std::string> p = split(line);
      std::map<std::string, std::string> r;
      for (std::size_t i = 0; i < names.size() && i + 2 < p.size(); ++i) r[names[i]] = p[i + 2];
      // `r["CPF"]` inserts an empty entry when the layout has no CPF field, which then matches no
      // taxpayer.
      if (r["CPF"] == cpf && p[1] == " ") return r;
    }
    return {};
  }
};

class QxTest : public ::testing::Test {
 protected:
  // Each test gets fresh writable copies of QXA and QXB under a temporary root, plus empty Defs
  // and Work folders that the context points at.
  void SetUp() override {
    ASSERT_FALSE(runtime::test_support::fixture_folder("qx").empty()) << runtime::test_support::kFixturesMissing;
    fs::create_directories(root_ + "/Defs");
    fs::create_directories(root_ + "/Work");
    for (const char* folder : {"QXA", "QXB"}) {
      // Owner write is added to every copied file so the transfer and the tool can write the
      // copies even when the fixture files are read-only.
      fs::copy(fixtures() + "/qx/" + folder, root_ + "/" + folder, fs::copy_options::recursive);
      for (const auto& e : fs::directory_iterator(root_ + "/" + folder))
        fs::permissions(e.path(), fs::perms::owner_write, fs::perm_options::add);
    }
    ctx.folders.NUSU = "07";
    // ARQDEF, LOCARQ and LOCTRAB end in '/', while ROTADEF and ROTATIVID do not. The tests compare
    // against these exact forms.
    ctx.folders.ROTADEF = root_ + "/Defs";
    ctx.folders.ARQDEF = root_ + "/Defs/";
    ctx.folders.ROTATIVID = root_ + "/Work";
    ctx.folders.LOCARQ = root_ + "/Work/";
    ctx.folders.LOCTRAB = root_ + "/Work/";
  }
  // Closes every area so no table stays open when the temporary folder is removed.
  void TearDown() override { (void)engine.close_all(); }

  // No trailing slash; the code under test reports found folders with one.
  std::string qx(const char* folder) const { return root_ + "/" + folder; }

  // The terminal's income-tax folder list holds these folders, in order
  // (none: the definitions folder alone, as a new list).
  void list(std::vector<std::string> folders) {
    // Rewrites the list in place: the first record takes the first folder, every later record is
    // deleted, and the remaining folders are appended. The list order is therefore the search
    // order. The table is assumed to hold at least one record.
    ASSERT_TRUE(open_folder_list(ctx, Table::kDiret, false));
    WorkArea& area = engine.area(number(Table::kDiret));
    engine.select(area.number());
    if (folders.empty()) folders.push_back(ctx.folders.ROTADEF);
    ASSERT_TRUE(area.go_top());
    ASSERT_TRUE(REC_LOCK(ctx, 5));
    ASSERT_TRUE(area.put("DIRETOR", Value(folders[0])));
    // Stops when skip fails or reaches end of file; each deletion needs its own record lock.
    for (auto s = area.skip(1); s && !area.eof(); s = area.skip(1)) {
      ASSERT_TRUE(REC_LOCK(ctx, 5));
      ASSERT_TRUE(area.delete_record());
    }
    for (std::size_t i = 1; i < folders.size(); ++i) {
      ASSERT_TRUE(ADD_REC(ctx, 5));
      ASSERT_TRUE(area.put("DIRETOR", Value(folders[i])));
    }
    ASSERT_TRUE(area.unlock());
  }

  // Writes into a fresh dump folder, so output from an earlier dump cannot be read back. If the
  // tool fails, the text files are missing and the Dump holds no lines. Area 200 opens the table
  // shared and read-only, just to read the field names.
  Dump dump(const char* folder, const char* table, const char* index = nullptr) {
    const std::string out = root_ + "/dump";
    fs::remove_all(out);
    fs::create_directories(out);
    std::string command = xb_ + " dump " + qx(folder) + "/" + table + ".dbf " + out;
    if (index != nullptr) command += " " + qx(folder) + "/" + index + ".cdx";
    run(command + " 2>&1");
    Dump d;
    d.lines = lines_of(out + "/" + table + ".records.txt");
    if (index != nullptr) d.order = lines_of(out + "/" + index + ".order.txt");
    WorkArea& area = engine.area(200);
    EXPECT_TRUE(area.use(qx(folder) + "/" + table + ".dbf", {.exclusive = false, .read_only = true, .alias = ""}));
    for (const auto& f : area.fields()) d.names.push_back(f.name);
    (void)area.close();
    return d;
  }

  // One save's transfer of `d`, answering the dialogs with `keys`.
  QxOutcome save(compute::Declaration& d, std::vector<Key> keys = {}) {
    // Keys are queued before the call so each dialog the transfer raises consumes the next one.
    for (const Key& k : keys) t.then(k);
    // Starting `passed` at the declaration's own time of use adds nothing to the register's
    // TEM_USO. Tests that check the time of use pass their own value instead.
    Decimal passed = d.TEM_USO;
    QxTransfer plan = prepare_qx_transfer(ctx, d);
    return transfer_to_qx(ctx, d, plan, passed);
  }

  test_support::TempFolder folder_{"qxlink"};  // removed after the context let go of its tables
  // Relies on `folder_` being declared, and so built, before `root_`.
  std::string root_ = folder_.path();
  TestContext t;
  Context& ctx = t.ctx;
  runtime::table::Engine& engine = t.engine;
  const std::string xb_ = fixtures() + "/../tools/xbase/xb";
};

// A declaration with only its CPF set; each test fills just the fields it checks.
compute::Declaration declaration(const char* cpf) {
  compute::Declaration d;
  d.CPF = cpf;
  return d;
}

// Each case expects I13_06 to be the sum of the positive TRIB_ values. It expects PREJRUR to be
// the sum, over each negative TRIB_, of its size less its PREJU, floored at zero. First case: 500
// + 0 = 500 and (800 − 300) = 500. Last case: both 400 − 900 and 800 − 900 floor to 0.
TEST_F(QxTest, TransferTableReachesTheMainTable) {
  struct Case {
    const char* trib_ex;
    const char* preju_ex;
    const char* trib_br;
    const char* preju_br;
    const char* i13_06;
    const char* prejrur;
  } cases[] = {
      {"500.00", "0", "-800.00", "300.00", "500.00", "500.00"},  // the annex's own example
      {"500.00", "0", "700.00", "100.00", "1200.00", "0.00"},
      {"-400.00", "100.00", "250.00", "0", "250.00", "300.00"},
      {"-400.00", "100.00", "-800.00", "300.00", "0.00", "800.00"},
      {"-400.00", "900.00", "-800.00", "900.00", "0.00", "0.00"},
  };
  // Only QXA is listed, so the taxpayer is found there although QXB holds it too.
  list({qx("QXA")});
  for (const Case& c : cases) {
    compute::Declaration d = declaration(kInBoth);
    d.reg.TRIB_EX = D(c.trib_ex), d.reg.PREJU_EX = D(c.preju_ex);
    d.reg.TRIB_BR = D(c.trib_br), d.reg.PREJU_BR = D(c.preju_br);
    // Fixed sums checked in every case: I3_11 = 1.25 + 2.50 = 3.75, EMPRUR = 10 + 20.01 = 30.01,
    // AMORUR = 3 + 4 = 7.00.
    d.reg.NTRIB_EX = D("1.25"), d.reg.NTRIB_BR = D("2.50");
    d.reg.DIVAD_EX = D("10"), d.reg.DIVAD_BR = D("20.01");
    d.reg.DIVPG_EX = D("3"), d.reg.DIVPG_BR = D("4");
    // No keys are queued, so the transfer must raise no dialog.
    const QxOutcome out = save(d);
    EXPECT_TRUE(out.transferred) << c.trib_ex << " " << c.trib_br;
    auto row = dump("QXA", "IMP0109").row(kInBoth);
    EXPECT_EQ(row["I13_06"], c.i13_06) << c.trib_ex << " " << c.trib_br;
    EXPECT_EQ(row["PREJRUR"], c.prejrur) << c.trib_ex << " " << c.trib_br;
    EXPECT_EQ(row["I3_11"], "3.75");
    EXPECT_EQ(row["EMPRUR"], "30.01");
    EXPECT_EQ(row["AMORUR"], "7.00");
  }
}

// Every record and field the transfer does not own reads back from the other
// engine exactly as before; the name and status index files are the same
// bytes; a taxpayer without a row in IMP0109 gets one, in its index too.
TEST_F(QxTest, OnlyOurFieldsChangeInBothLayouts) {
  struct Case {
    const char* folder;
    const char* cpf;
    bool appended;
  } cases[] = {{"QXA", kInBoth, false}, {"QXA", kWithoutResults, true}, {"QXB", kInBoth, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.folder) + " " + c.cpf);
    list({qx(c.folder)});
    // Both index files are concatenated so one comparison covers them after the transfer.
    const std::string names = bytes_of(qx(c.folder) + "/IMP0909B.cdx") + bytes_of(qx(c.folder) + "/IMP0909C.cdx");
    const Dump reg_before = dump(c.folder, "IMP0909");
    const Dump main_before = dump(c.folder, "IMP0109");
    compute::Declaration d = declaration(c.cpf);
    d.TEM_USO = D("100");
    d.reg.TRIB_BR = D("1234.56");
    d.reg.NTRIB_BR = D("7.5");
    const std::string use_before = reg_before.row(c.cpf).at("TEM_USO");
    // With TEM_USO 100 and 40 already passed, the register should gain 60 and `passed` should
    // become 100.
    Decimal passed = D("40");
    QxTransfer plan = prepare_qx_transfer(ctx, d);
    ASSERT_EQ(plan.search, QxSearch::kFound);
    EXPECT_EQ(plan.folder, qx(c.folder) + "/");
    EXPECT_EQ(d.reg.DIRDOIR, qx(c.folder) + "/");
    EXPECT_TRUE(transfer_to_qx(ctx, d, plan, passed).transferred);
    EXPECT_EQ(passed, D("100"));

    const Dump reg_after = dump(c.folder, "IMP0909");
    ASSERT_EQ(reg_after.lines.size(), reg_before.lines.size());
    for (std::size_t i = 0; i < reg_before.lines.size(); ++i) {
      const auto before = split(reg_before.lines[i]), after = split(reg_after.lines[i]);
      ASSERT_EQ(before.size(), after.size());
      for (std::size_t f = 0; f < before.size(); ++f) {
        // The first two parts are the record number and deletion flag, so they have no field name.
        const std::string name = f < 2 ? "" : reg_before.names[f - 2];
        // Only the taxpayer's live record may differ, and only in TEM_USO and LOCZEP. Part 2 is
        // taken as CPF, the first field.
        const bool ours = before[2] == c.cpf && before[1] == " " && (name == "TEM_USO" || name == "LOCZEP");
        if (!ours) {
          EXPECT_EQ(after[f], before[f]) << "record " << before[0] << " field " << name;
        }
      }
    }
    const auto reg = reg_after.row(c.cpf);
    EXPECT_EQ(D(reg.at("TEM_USO").c_str()), D(use_before.c_str()) + D("60"));
    // Checked only when the layout has the field.
    if (reg.count("LOCZEP")) {
      // Expects the work folder without its trailing slash.
      EXPECT_EQ(trim(reg.at("LOCZEP")), root_ + "/Work");
    }
    EXPECT_EQ(bytes_of(qx(c.folder) + "/IMP0909B.cdx") + bytes_of(qx(c.folder) + "/IMP0909C.cdx"), names);

    // Dumped with the index so the key order can be checked for the appended row.
    const Dump main_after = dump(c.folder, "IMP0109", "IMP0109");
    ASSERT_EQ(main_after.lines.size(), main_before.lines.size() + (c.appended ? 1 : 0));
    // Compared by position, so an appended row has to come after every existing record.
    for (std::size_t i = 0; i < main_before.lines.size(); ++i)
      if (split(main_before.lines[i])[2] != c.cpf) {
        EXPECT_EQ(main_after.lines[i], main_before.lines[i]);
      }
    const auto row = main_after.row(c.cpf);
    EXPECT_EQ(row.at("I13_06"), "1234.56");
    EXPECT_EQ(row.at("I3_11"), "7.50");
    if (row.count("RENDTRIB") && !c.appended) {
      EXPECT_EQ(row.at("RENDTRIB"), main_before.row(c.cpf).at("RENDTRIB"));
    }
    // Exactly one index entry carries the CPF: an appended row is indexed, and an existing one is
    // not entered twice.
    int in_order = 0;
    for (const std::string& line : main_after.order) in_order += line.find(c.cpf) != std::string::npos;
    EXPECT_EQ(in_order, 1);
  }
}

TEST_F(QxTest, TaxpayerNotFoundTouchesNothingOutsideTheWorkingFolder) {
  struct Case {
    const char* name;
    std::vector<std::string> folders;
    const char* cpf;
  } cases[] = {
      {"no folder listed", {}, kInBoth},
      {"only in a deleted row", {"QXA"}, kDeleted},
      {"in no listed folder", {"QXB", "QXA"}, kNowhere},
      {"listed folder missing", {"Gone"}, kInBoth},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> folders;
    for (const std::string& f : c.folders) folders.push_back(qx(f.c_str()));
    list(folders);
    // QXA's tables must stay byte-identical even in the cases that list QXA.
    const std::string before = bytes_of(qx("QXA") + "/IMP0909.dbf") + bytes_of(qx("QXA") + "/IMP0109.dbf");
    bool told = false;
    // The first step reads the screen while the not-found message is up; Enter then closes it.
    t.then([&] { told = t.find("localizado nos diretórios").first >= 0 && t.find("Atenção! O contribuinte").first >= 0; }).then(kEnter);
    compute::Declaration d = declaration(c.cpf);
    d.I4_04 = D("5");
    const QxOutcome out = save(d);
    EXPECT_TRUE(told);
    EXPECT_FALSE(out.transferred);
    ASSERT_EQ(out.not_transferred.size(), 1u);
    EXPECT_EQ(out.not_transferred[0], kNotTransferred);
    // A taxpayer that is not found leaves I4_04 as it was and sets OPTA_ANT to "S".
    EXPECT_EQ(d.I4_04, D("5"));
    EXPECT_EQ(d.OPTA_ANT, "S");
    EXPECT_EQ(bytes_of(qx("QXA") + "/IMP0909.dbf") + bytes_of(qx("QXA") + "/IMP0109.dbf"), before);
    // Every queued step was used, so no extra dialog went unanswered.
    EXPECT_EQ(t.steps_left(), 0u);
  }
}

TEST_F(QxTest, FoundInTheFirstListedFolderThatHoldsTheTaxpayer) {
  // The search skips the missing folder and QXB, which lacks this taxpayer, and settles on QXA.
  // The second search stops at QXB, the first folder that holds the taxpayer.
  list({qx("Gone"), qx("QXB"), qx("QXA")});
  std::string folder;
  ctx.declaration.CPF = kSimplified;  // QXA only
  EXPECT_EQ(find_taxpayer_in_qx(ctx, folder), QxSearch::kFound);
  EXPECT_EQ(folder, qx("QXA") + "/");
  EXPECT_EQ(ctx.declaration.DIRDOIR, qx("QXA") + "/");
  // The search leaves the income-tax area selected and standing on the taxpayer's row.
  EXPECT_EQ(engine.selected(), kQxArea);
  EXPECT_EQ(field_text(engine.area(kQxArea), "CPF"), kSimplified);
  ctx.declaration.CPF = kInBoth;
  EXPECT_TRUE(ACHA_QX(ctx));
  EXPECT_EQ(ctx.declaration.DIRDOIR, qx("QXB") + "/");
}

// The simplified declaration: the question comes with no lock held; "Sim"
// zeroes the losses and the page is computed again; "Nao" leaves the other
// program's declaration simplified no more.
TEST_F(QxTest, SimplifiedDeclarationQuestion) {
  struct Case {
    const char* cpf;
    const char* loss;
    char answer;  // 0: no question expected
    const char* opta_ant;
    const char* usapadrao;
    const char* novo;
    const char* i4_04;
  } cases[] = {
      {kSimplified, "300.00", 'S', "S", "S", "N", "0.00"},
      {kSimplified, "300.00", 'N', "N", "N", "S", "300.00"},
      {kSimplified, "0", 0, "N", "S", "N", "0.00"},
      {kInBoth, "300.00", 0, "N", "N", "N", "300.00"},  // not simplified: no question, NOVO kept
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.cpf) + " " + c.loss + " " + (c.answer ? c.answer : '-'));
    // Each case gets a fresh QXA, because an earlier answer rewrites USAPADRAO and NOVO.
    fs::remove_all(qx("QXA"));
    fs::copy(fixtures() + "/qx/QXA", qx("QXA"));
    for (const auto& e : fs::directory_iterator(qx("QXA")))
      fs::permissions(e.path(), fs::perms::owner_write, fs::perm_options::add);
    list({qx("QXA")});
    compute::Declaration d = declaration(c.cpf);
    d.I4_01 = D("1000"), d.I4_02 = D("200");
    d.I4_04 = D(c.loss);
    d.OPTA = "N";
    d.OPTA_ANT = "N";
    // Fills the page's derived values before saving, so the check on I4_05 sees them recomputed
    // after the answer.
    compute::compute_page3(d);
    std::string lock;
    // While the question is on screen, the tool tries a record lock on the register row. A
    // "LOCKED" reply shows the transfer holds no lock while it asks.
    if (c.answer) {
      t.then([&] {
        EXPECT_GE(t.find("Para poder compensar o prejuizo").first, 0);
        const int recno = 303;  // kSimplified's register row
        lock = run(xb_ + " hold " + qx("QXA") + "/IMP0909.dbf rlock 0 " + std::to_string(recno) + " 2>&1");
      });
      // 'S' expects the loss zeroed with USAPADRAO kept "S". 'N' expects the loss kept, USAPADRAO
      // "N" and NOVO "S". A zero loss, or a declaration that is not simplified, expects no
      // question.
      t.then(Key::character(static_cast<std::uint8_t>(c.answer)));
    }
    EXPECT_TRUE(save(d).transferred);
    if (c.answer) {
      EXPECT_NE(lock.find("LOCKED"), std::string::npos) << lock;
    }
    EXPECT_EQ(d.OPTA_ANT, c.opta_ant);
    EXPECT_EQ(d.I4_04.to_text(2), c.i4_04);
    EXPECT_EQ(d.I4_05, d.I4_03 - d.I4_04);  // the page follows the answer
    const auto reg = dump("QXA", "IMP0909").row(c.cpf);
    EXPECT_EQ(reg.at("USAPADRAO"), c.usapadrao);
    EXPECT_EQ(reg.at("NOVO"), c.novo);
    EXPECT_EQ(t.steps_left(), 0u);
  }
}

// Each save adds only the time of use since the last one that reached the
// other program.
TEST_F(QxTest, TimeOfUseIsAddedOnce) {
  list({qx("QXA")});
  const Decimal start = D(dump("QXA", "IMP0909").row(kInBoth).at("TEM_USO").c_str());
  compute::Declaration d = declaration(kInBoth);
  Decimal passed = D("40");  // as loaded
  // `passed` follows each transfer: 100 − 40 = 60, then 150 − 100 = 50, then 150 − 150 = 0, for
  // 110 in all.
  for (const char* use : {"100", "150", "150"}) {
    d.TEM_USO = D(use);
    QxTransfer plan = prepare_qx_transfer(ctx, d);
    EXPECT_TRUE(transfer_to_qx(ctx, d, plan, passed).transferred);
  }
  EXPECT_EQ(D(dump("QXA", "IMP0909").row(kInBoth).at("TEM_USO").c_str()), start + D("110"));
}

// What does not fit is not written and is named; what fits still goes.
TEST_F(QxTest, ValuesThatDoNotFitAreNotWritten) {
  list({qx("QXA")});
  const std::string main_before = bytes_of(qx("QXA") + "/IMP0109.dbf");
  // A 70-character folder name makes LOCARQ too long for LOCZEP.
  const std::string long_folder = root_ + "/" + std::string(70, 'w');
  ctx.folders.LOCARQ = long_folder + "/";
  compute::Declaration d = declaration(kInBoth);
  d.TEM_USO = D("50");
  // 99999999999.00 needs 14 characters, one more than the field's 13.
  d.reg.DIVAD_BR = D("99999999999");  // EMPRUR is N 13,2
  std::vector<std::string> told;
  t.then([&] {
    // Captures all 25 screen rows while the message is up, so both field names can be looked for
    // anywhere in it.
    for (int r = 0; r < 25; ++r) told.push_back(t.row(r));
  }).then(kEnter);
  const QxOutcome out = save(d);
  EXPECT_FALSE(out.transferred);
  std::string all;
  for (const std::string& s : told) all += s;
  EXPECT_NE(all.find("LOCZEP"), std::string::npos);
  EXPECT_NE(all.find("EMPRUR"), std::string::npos);
  // The main table is untouched and LOCZEP stays blank.
  EXPECT_EQ(bytes_of(qx("QXA") + "/IMP0109.dbf"), main_before);
  const auto reg = dump("QXA", "IMP0909").row(kInBoth);
  EXPECT_EQ(trim(reg.at("LOCZEP")), "");
}

// An index file of IMP0109 with an order we do not keep: no row is appended
// (the order would miss it); an existing row is still written.
TEST_F(QxTest, NoAppendUnderAnIndexWithOrdersWeDoNotKeep) {
  list({qx("QXA")});
  {
    // Opens the table exclusively in a spare area and closes its own index before building a
    // single CPF order. The new file is renamed over IMP0109.cdx only after the table is closed.
    WorkArea& area = engine.area(201);
    ASSERT_TRUE(area.use(qx("QXA") + "/IMP0109.dbf", {.exclusive = true, .read_only = false, .alias = ""}));
    ASSERT_TRUE(area.close_indexes());
    ASSERT_TRUE(area.index_on("CPF", qx("QXA") + "/OTHER.cdx"));
    ASSERT_TRUE(area.close());
    fs::rename(qx("QXA") + "/OTHER.cdx", qx("QXA") + "/IMP0109.cdx");
  }
  const std::string before = bytes_of(qx("QXA") + "/IMP0109.dbf");
  compute::Declaration d = declaration(kWithoutResults);
  d.reg.TRIB_BR = D("10");
  bool told = false;
  t.then([&] { told = t.find("IMP0109.cdx tem ordens").first >= 0; }).then(kEnter);
  EXPECT_FALSE(save(d).transferred);
  EXPECT_TRUE(told);
  EXPECT_EQ(bytes_of(qx("QXA") + "/IMP0109.dbf"), before);
  // The same index still lets an existing row be rewritten.
  d = declaration(kInBoth);
  d.reg.TRIB_BR = D("10");
  EXPECT_TRUE(save(d).transferred);
  EXPECT_EQ(dump("QXA", "IMP0109").row(kInBoth).at("I13_06"), "10.00");
}

// A table the other program holds alone is busy, never "not found": the
// user may wait or give up, and giving up writes nothing there. The
// register held during the search stops the whole transfer; the main table
// held after the register was written stops only its own part.
TEST_F(QxTest, BusyTableAsksToWaitAndCanBeGivenUp) {
  struct Case {
    const char* table;
    const char* told;  // in the final message
  } cases[] = {{"IMP0909", kNotTransferred}, {"IMP0109", "IMP0109"}};
  list({qx("QXA")});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.table);
    const std::string path = qx("QXA") + "/" + c.table + ".dbf";
    // The first line the tool prints confirms it holds the table exclusively before the save
    // starts. The pipe stays open until pclose, which lets the table go.
    FILE* holder = popen((xb_ + " hold " + path + " exclusive 1 2>&1").c_str(), "r");
    ASSERT_NE(holder, nullptr);
    char line[128] = {};
    ASSERT_NE(fgets(line, sizeof line, holder), nullptr);
    ASSERT_NE(std::string(line).find("OPENED"), std::string::npos) << line;
    const std::string before = bytes_of(path);
    int waits = 0;
    bool told = false;
    // After the first wait notice, 'o' leads to a second wait notice and 'd' ends the waiting. The
    // final message must name `c.told` and must not be the not-found message.
    t.then([&] { waits += t.find("Aguardando outro Terminal").first >= 0; })
        .then(Key::character('o'))
        .then([&] { waits += t.find("Aguardando outro Terminal").first >= 0; })
        .then(Key::character('d'))
        .then([&] { told = t.find(c.told).first >= 0 && t.find("localizado").first < 0; })
        .then(kEnter);
    compute::Declaration d = declaration(kInBoth);
    d.TEM_USO = D("10");
    const QxOutcome out = save(d);
    pclose(holder);
    EXPECT_EQ(waits, 2);
    EXPECT_TRUE(told);
    EXPECT_FALSE(out.transferred);
    // Giving up leaves the held table byte-identical.
    EXPECT_EQ(bytes_of(path), before);
    EXPECT_EQ(t.steps_left(), 0u);
  }
}

// The taxpayer's register row locked by the other program past the wait:
// its time of use is not added (and stays owed), the main table still gets
// the results, and the user is told.
TEST_F(QxTest, RegisterRowHeldElsewhereIsNotWritten) {
  list({qx("QXA")});
  const std::string use_before = dump("QXA", "IMP0909").row(kInBoth).at("TEM_USO");
  // The tool must report "LOCKED" before the save, so the row is held for the whole transfer.
  FILE* holder = popen((xb_ + " hold " + qx("QXA") + "/IMP0909.dbf rlock 2 1 2>&1").c_str(), "r");
  ASSERT_NE(holder, nullptr);
  char line[128] = {};
  ASSERT_NE(fgets(line, sizeof line, holder), nullptr);
  ASSERT_NE(std::string(line).find("LOCKED"), std::string::npos) << line;
  bool told = false;
  t.then([&] { told = t.find("sendo usado no QX2009").first >= 0; }).then(kEnter);
  compute::Declaration d = declaration(kInBoth);
  d.TEM_USO = D("70");
  d.reg.TRIB_BR = D("5");
  Decimal passed = D("20");
  QxTransfer plan = prepare_qx_transfer(ctx, d);
  const QxOutcome out = transfer_to_qx(ctx, d, plan, passed);
  pclose(holder);
  EXPECT_FALSE(out.transferred);
  EXPECT_TRUE(told);
  // `passed` keeps 20, so the 50 not added is still owed to a later save.
  EXPECT_EQ(passed, D("20"));
  EXPECT_EQ(dump("QXA", "IMP0909").row(kInBoth).at("TEM_USO"), use_before);
  // The main table is still written even though the register row was held.
  EXPECT_EQ(dump("QXA", "IMP0109").row(kInBoth).at("I13_06"), "5.00");
  EXPECT_EQ(t.steps_left(), 0u);
}

}  // namespace
}  // namespace zep
