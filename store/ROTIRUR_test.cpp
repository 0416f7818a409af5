/*
 * Drives ABERTURA, ABREARQ, CORRECAO, NTX and FECHA_PROV against real files in a fresh temporary
 * folder, with a fixed clock and a headless terminal. RecordingBackend keeps every shown screen as
 * text, so shown can find notes that a closed window has since wiped. Waits for a key take their
 * answers from a queue filled by answer; a wait with nothing queued records a failure, which is
 * how a test proves that a path shows no dialog. Files the code wrote are then handed to the zepdb
 * check command to confirm they are consistent.
 */
#include "store/ROTIRUR.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/context.h"
#include "common/test_context.h"
#include "store/access.h"
#include "store/tables.h"
#include "runtime/base/clock.h"
#include "runtime/codepage/cp860.h"
#include "runtime/keys/key.h"
#include "runtime/table/key_expr.h"
#include "runtime/table/table.h"
#include "runtime/terminal/backend.h"
#include "runtime/terminal/console.h"
#include "runtime/terminal/headless_backend.h"
#include "tools/zepdb/zepdb.h"

namespace zep {
namespace {

namespace fs = std::filesystem;
using runtime::Date;
using runtime::Status;
using runtime::Value;
using runtime::keys::Key;
using runtime::keys::KeyCode;
using runtime::table::Engine;
using runtime::table::FieldDesc;
using runtime::table::FieldType;
using runtime::table::OpenOptions;
using runtime::table::WorkArea;

// Shows go to a headless back-end and each shown screen is kept as text, so
// that a progress note that is gone by the end can still be found.
class RecordingBackend final : public runtime::terminal::Backend {
 public:
  // inner does the real headless work; this class only adds the screen log.
  explicit RecordingBackend(runtime::Clock* clock) : inner(clock) {}
  void show(const runtime::terminal::Screen& screen) override {
    inner.show(screen);
    // One snapshot per show call, taken after inner has shown it, so screens grows until a test
    // clears it.
    screens.push_back(screen.snapshot());
  }
  std::optional<Key> read_key(int timeout_ms) override { return inner.read_key(timeout_ms); }
  void bell() override { inner.bell(); }

  runtime::terminal::HeadlessBackend inner;
  std::vector<std::string> screens;
};

// Builds field descriptions for tables created through the engine directly; length and decimals
// narrow to 16 and 8 bits, so values must fit those.
FieldDesc field(const char* name, FieldType type, int length, int decimals = 0) {
  FieldDesc f;
  f.name = name;
  f.type = type;
  f.length = static_cast<std::uint16_t>(length);
  f.decimals = static_cast<std::uint8_t>(decimals);
  return f;
}

class RotirurTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = folder_.path();
    // Mixed case: folders keep theirs.
    def_ = root_ + "/Defs";
    work_ = root_ + "/Work";
    fs::create_directories(def_);
    fs::create_directories(work_);
    // Terminal 07 shows up in the folder-list names DIRAR07 and DIRET07.
    ctx.folders.NUSU = "07";
    ctx.folders.ROTADEF = def_;
    // ARQDEF, LOCARQ and LOCTRAB end in "/" because the code joins base names straight onto them;
    // ROTADEF has no trailing slash.
    ctx.folders.ARQDEF = def_ + "/";
    ctx.folders.LOCARQ = work_ + "/";
    // The working and scratch folders are the same here, so PRA_107 lands beside the declaration
    // tables.
    ctx.folders.LOCTRAB = work_ + "/";
    // The headless back-end calls this when it has no key left; one queued key is handed over per
    // wait, in the order queued.
    backend.inner.on_empty([this](runtime::terminal::HeadlessBackend& b) {
      if (keys_.empty()) {  // nothing to answer: ScriptExhausted
        ADD_FAILURE() << "unexpected wait on:\n" << b.shown().snapshot();
        return;
      }
      b.add(keys_.front());
      keys_.pop_front();
    });
  }
  // Closing every area at the end also catches a test that leaves a table whose close fails.
  void TearDown() override { EXPECT_TRUE(engine.close_all().is_ok()); }

  // A key to answer the next wait with.
  void answer(Key key) { keys_.push_back(key); }
  // Searches every recorded screen, not only the current one, so a note overwritten later still
  // counts.
  bool shown(std::string_view utf8) const {
    for (const auto& s : backend.screens)
      if (s.find(utf8) != std::string::npos) return true;
    return false;
  }
  std::string work(std::string_view file) const { return work_ + "/" + std::string(file); }
  std::string def(std::string_view file) const { return def_ + "/" + std::string(file); }

  ::testing::AssertionResult passes_check(std::vector<std::string> args) {
    // Runs the zepdb check command in-process over the given files; on a non-zero result its
    // output becomes the failure message.
    args.insert(args.begin(), "check");
    std::istringstream in;
    std::ostringstream out, err;
    const int rc = tools::zepdb::run(args, in, out, err, runtime::table::posix_files(), clock);
    if (rc == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "zepdb check: " << out.str() << err.str();
  }

  // A value of the wrong type gives -1 here and "?" below, so a failed read also shows as a wrong
  // value in the comparison that follows.
  double number(WorkArea& area, const char* name) {
    auto v = area.get(name);
    EXPECT_TRUE(v.is_ok()) << name;
    return v && runtime::is_number(*v) ? std::get<double>(*v) : -1;
  }
  std::string text(WorkArea& area, const char* name) {
    auto v = area.get(name);
    EXPECT_TRUE(v.is_ok()) << name;
    return v && runtime::is_text(*v) ? std::get<std::string>(*v) : "?";
  }

  // A fixed clock: any wait that let time pass would show in clock.seconds(), as the
  // held-elsewhere test checks.
  runtime::FixedClock clock{Date::from_ymd(2009, 4, 30), 10 * 3600.0};
  RecordingBackend backend{&clock};
  runtime::terminal::Console console{backend, clock};
  Engine engine{runtime::table::posix_files(), clock};
  // ctx joins console, clock and engine, so the routines under test work on this engine's areas.
  Context ctx{console, clock, engine};
  test_support::TempFolder folder_{"rotirur"};
  std::string root_, def_, work_;

 private:
  std::deque<Key> keys_;
};

// --- Creation of the declaration tables ----------------------------------------

struct DeclarationCase {
  // One row per declaration table: its number, base name, creation note, expected first key and
  // extra index files.
  int number;
  const char* base;
  const char* message;
  const char* key;
  std::vector<const char*> extra_indexes;
};

TEST_F(RotirurTest, EmptyWorkingFolderCreatesEachDeclarationTableWithItsMessageAndIndexes) {
  const DeclarationCase cases[] = {
      {1, "ZEP109", "Criando banco dos Contribuintes (ZEP109.DBF)", "CPF+ATV_EXTER", {}},
      {2, "ZEP209", "Criando banco dos Imoveis (ZEP2.DBF)", "CPF+ATV_EXTER", {}},
      {3, "ZEP309", "Criando banco dos Bens (ZEP3.DBF)", "CPF+ATV_EXTER", {}},
      {4, "ZEP409", "Criando banco das Dividas (ZEP4.DBF)", "CPF+ATV_EXTER", {}},
      {5, "ZEP509", "Criando banco do Livro Caixa (ZEP5.DBF)", "CPF+ATV_EXTER+DTOS(DT_LC)", {}},
      {6, "ZEP609", "Criando o banco de observacoes(ZEP6.DBF)", "CPF+ATV_EXTER", {}},
      {9, "ZEP909", "Criando banco dos Contribuintes (ZEP9.DBF)", "CPF", {"ZEP909B", "ZEP909C"}},
  };
  // With progress on, the checking note and the index-build note show as well as the creation
  // message.
  ctx.folders.MOS_MENS = true;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.base);
    // Cleared for each table so its notes are checked on their own.
    backend.screens.clear();
    ASSERT_TRUE(ABERTURA(ctx, c.number));
    EXPECT_TRUE(shown("Verificando o Arquivo "));
    EXPECT_TRUE(shown(c.message));
    EXPECT_TRUE(shown(std::string(c.base) + ".dbf não localizado está sendo criado "));
    // The index note names the working folder as given, mixed case kept.
    EXPECT_TRUE(shown(std::string("Criando o indice ") + work_ + "/" + c.base + ".cdx"));
    WorkArea& area = engine.area(c.number);
    ASSERT_TRUE(area.used());
    EXPECT_EQ(area.alias(), c.base);
    // After opening, order 1 is active; ZEP909 has three orders and the others one.
    EXPECT_EQ(area.order(), 1);
    EXPECT_EQ(area.order_key(), c.key);
    EXPECT_EQ(area.order_count(), 1 + static_cast<int>(c.extra_indexes.size()));
    std::vector<std::string> check = {work(std::string(c.base) + ".dbf"), work(std::string(c.base) + ".cdx")};
    for (const char* extra : c.extra_indexes) check.push_back(work(std::string(extra) + ".cdx"));
    // Closed before zepdb reads the files, so every change is on disk.
    ASSERT_TRUE(area.close().is_ok());
    EXPECT_TRUE(passes_check(check));
  }
  // Our own files: upper-case base names, lower-case extensions.
  std::vector<std::string> names;
  // Exactly these sixteen files: nothing else is created in the working folder and no name appears
  // twice in another case.
  for (const auto& e : fs::directory_iterator(work_)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"ZEP109.cdx", "ZEP109.dbf", "ZEP209.cdx", "ZEP209.dbf", "ZEP309.cdx",
                                             "ZEP309.dbf", "ZEP409.cdx", "ZEP409.dbf", "ZEP509.cdx", "ZEP509.dbf",
                                             "ZEP609.cdx", "ZEP609.dbf", "ZEP909.cdx", "ZEP909.dbf", "ZEP909B.cdx",
                                             "ZEP909C.cdx"}));
}

TEST_F(RotirurTest, WithoutProgressOnlyTheCreationMessageShows) {
  // MOS_MENS is off by default; only CRIA's creation message appears, not the checking or
  // index-build notes.
  ASSERT_TRUE(ABERTURA(ctx, 2));
  EXPECT_TRUE(shown("Criando banco dos Imoveis (ZEP2.DBF)"));
  EXPECT_FALSE(shown("Verificando"));
  EXPECT_FALSE(shown("Criando o indice"));
  // CRIA closes its window: nothing of it stays on the screen.
  EXPECT_EQ(console.screen().snapshot().find("Criando"), std::string::npos);
}

// --- Index files -------------------------------------------------------------------

TEST_F(RotirurTest, MissingCashBookIndexIsRebuiltWithTheDateKeyAfterPacking) {
  // The first opening creates ZEP509; it is exclusive so the reopening below can show that the
  // mode asked for then is taken anew.
  ASSERT_TRUE(ABERTURA(ctx, 5, true));
  WorkArea& area = engine.area(5);
  // Out of date order on purpose; the third one, 2008-06-30, is deleted below and must vanish when
  // the table is packed before indexing.
  const Date dates[] = {Date::from_ymd(2008, 12, 1), Date::from_ymd(2008, 1, 15), Date::from_ymd(2008, 6, 30)};
  for (const Date& d : dates) {
    ASSERT_TRUE(area.append_blank().is_ok());
    ASSERT_TRUE(area.put("CPF", Value(std::string("12345678909"))).is_ok());
    ASSERT_TRUE(area.put("DT_LC", Value(d)).is_ok());
  }
  ASSERT_TRUE(area.go_to(3).is_ok());
  ASSERT_TRUE(area.delete_record().is_ok());
  ASSERT_TRUE(area.close().is_ok());
  // Removing the index sends the next opening down the build path, which packs first.
  fs::remove(work("ZEP509.cdx"));

  ctx.folders.MOS_MENS = true;
  ASSERT_TRUE(ABERTURA(ctx, 5));
  EXPECT_TRUE(shown("Criando o indice " + work("ZEP509.cdx")));
  EXPECT_FALSE(area.exclusive());  // reopened in the mode asked for
  // Two records remain: all CPFs are equal, so the date part of the key sorts 2008-01-15 before
  // 2008-12-01.
  ASSERT_EQ(*area.reccount(), 2u);  // packed
  EXPECT_EQ(area.order_key(), "CPF+ATV_EXTER+DTOS(DT_LC)");
  std::vector<std::string> order;
  for (Status s = area.go_top(); !area.eof(); s = area.skip(1)) {
    ASSERT_TRUE(s.is_ok());
    order.push_back(std::get<Date>(*area.get("DT_LC")).dtos());
  }
  EXPECT_EQ(order, (std::vector<std::string>{"20080115", "20081201"}));
  ASSERT_TRUE(area.close().is_ok());
  EXPECT_TRUE(passes_check({work("ZEP509.dbf"), work("ZEP509.cdx")}));
}

TEST_F(RotirurTest, AnExistingFirstIndexKeepsItsKey) {
  ASSERT_TRUE(ABERTURA(ctx, 1));
  // ABREARQ asks for key ATV_EXTER, but ZEP109.cdx already exists, so the key stored in it wins.
  ASSERT_TRUE(ABREARQ(ctx, 1, false, ctx.folders.LOCARQ + "ZEP109", "ATV_EXTER"));
  EXPECT_EQ(engine.area(1).order_key(), "CPF+ATV_EXTER");
}

TEST_F(RotirurTest, RegisterNameAndStatusIndexesAreRebuiltAtEveryOpening) {
  ASSERT_TRUE(ABERTURA(ctx, 9));
  ASSERT_TRUE(engine.area(9).close().is_ok());
  // Another program adds a taxpayer keeping only the first index current.
  WorkArea& other = engine.area(100);
  // A plain engine open in area 100 picks up only ZEP909.cdx, as order_count confirms, so ZEP909B
  // and ZEP909C miss the new row.
  ASSERT_TRUE(other.use(work("ZEP909.dbf"), OpenOptions{}).is_ok());
  ASSERT_EQ(other.order_count(), 1);
  ASSERT_TRUE(other.append_blank().is_ok());
  ASSERT_TRUE(other.put("CPF", Value(std::string("11144477735"))).is_ok());
  ASSERT_TRUE(other.put("NOMECONTR", Value(std::string("maria da silva"))).is_ok());
  ASSERT_TRUE(other.put("ESTATUS", Value(2.0)).is_ok());
  ASSERT_TRUE(other.close().is_ok());

  // The reopening rebuilds ZEP909B and ZEP909C, so the row is found by its upper-cased name and by
  // its status.
  ASSERT_TRUE(ABERTURA(ctx, 9));
  WorkArea& area = engine.area(9);
  ASSERT_TRUE(area.set_order(2).is_ok());
  EXPECT_EQ(area.order_key(), "UPPER(NOMECONTR)");
  // "maria da silva" is found under UPPER(NOMECONTR) by the leading "MARIA".
  EXPECT_TRUE(*area.seek(Value(std::string("MARIA"))));
  ASSERT_TRUE(area.set_order(3).is_ok());
  EXPECT_EQ(area.order_key(), "ESTATUS");
  EXPECT_TRUE(*area.seek(Value(2.0)));
  ASSERT_TRUE(area.close().is_ok());
  EXPECT_TRUE(passes_check({work("ZEP909.dbf"), work("ZEP909.cdx"), work("ZEP909B.cdx"), work("ZEP909C.cdx")}));
}

TEST_F(RotirurTest, NtxDeletesOnlyEmptyIndexFiles) {
  const struct {
    const char* name;
    std::string content;
    bool kept;
  } files[] = {
      {"ZEP909B.cdx", "", false}, {"ZEP109.CDX", "", false}, {"ZEP209.cdx", "x", true}, {"NOTAS.txt", "", true},
  };
  // A temporary ofstream creates each file holding just its content.
  for (const auto& f : files) std::ofstream(work(f.name)) << f.content;
  NTX(ctx);
  for (const auto& f : files) EXPECT_EQ(fs::exists(work(f.name)), f.kept) << f.name;
}

TEST_F(RotirurTest, AnEmptyFirstIndexLeftByACutBuildIsBuiltAgain) {
  ASSERT_TRUE(ABERTURA(ctx, 4));
  ASSERT_TRUE(engine.area(4).close().is_ok());
  // Truncating to 0 bytes mimics an interrupted build, which the next opening treats as missing.
  std::ofstream(work("ZEP409.cdx"), std::ios::trunc).close();
  ASSERT_TRUE(ABERTURA(ctx, 4));
  EXPECT_EQ(engine.area(4).order_key(), "CPF+ATV_EXTER");
  ASSERT_TRUE(engine.area(4).close().is_ok());
  EXPECT_TRUE(passes_check({work("ZEP409.dbf"), work("ZEP409.cdx")}));
}

TEST_F(RotirurTest, TablesWrittenInAnotherCaseAreFoundNotCreatedAgain) {
  ASSERT_TRUE(ABERTURA(ctx, 6));
  ASSERT_TRUE(engine.area(6).close().is_ok());
  // Renamed into other cases; the reopening must use these files and not create upper-case ones
  // beside them.
  fs::rename(work("ZEP609.dbf"), work("zep609.DBF"));
  fs::rename(work("ZEP609.cdx"), work("Zep609.CDX"));
  backend.screens.clear();
  ASSERT_TRUE(ABERTURA(ctx, 6));
  EXPECT_FALSE(shown("Criando"));
  EXPECT_EQ(engine.area(6).order_key(), "CPF+ATV_EXTER");
  EXPECT_FALSE(fs::exists(work("ZEP609.dbf")));
  EXPECT_FALSE(fs::exists(work("ZEP609.cdx")));
  // existing_file answers with the name as it is on disk.
  EXPECT_EQ(existing_file(ctx.folders.LOCARQ + "ZEP609.dbf"), ctx.folders.LOCARQ + "zep609.DBF");
}

TEST_F(RotirurTest, ProgressNotesOfALongFolderFitTheScreen) {
  // Two 40-character folders push the path past a screen row, so the notes are cut at the front
  // with "..." and keep the end of the path.
  const std::string deep = work_ + "/" + std::string(40, 'p') + "/" + std::string(40, 'q');
  fs::create_directories(deep);
  ctx.folders.LOCARQ = deep + "/";
  ctx.folders.MOS_MENS = true;
  ASSERT_TRUE(ABERTURA(ctx, 1));
  EXPECT_TRUE(shown("Verificando o Arquivo ..."));
  EXPECT_TRUE(shown("qqq/ZEP109.dbf não localizado está sendo criado "));
  EXPECT_TRUE(shown("qqq/ZEP109.cdx"));
  // The note stays whole inside the screen, on the message window's row.
  const std::string row = console.screen().row_utf8(20);
  EXPECT_EQ(row.rfind("│Criando o indice ...", 0), 0u) << console.screen().snapshot();
  EXPECT_NE(row.find("/ZEP109.cdx │"), std::string::npos) << console.screen().snapshot();
}

// --- Structure repair of ZEP309 -------------------------------------------------

TEST_F(RotirurTest, OldAssetsTableIsConvertedKeepingItsDataAndGetsAMatchingIndex) {
  // The older layout: everything but I8_4.
  ASSERT_TRUE(engine
                  .create_table(work("ZEP309.dbf"),
                                {field("CPF", FieldType::kChar, 11), field("ATV_EXTER", FieldType::kChar, 1),
                                 field("ITEM", FieldType::kNumeric, 3), field("CODIGO", FieldType::kNumeric, 3),
                                 field("I8_0", FieldType::kNumeric, 4), field("I8_1", FieldType::kChar, 512),
                                 field("I8_2", FieldType::kNumeric, 12, 2), field("I8_3", FieldType::kChar, 3)})
                  .is_ok());
  // Area 100 keeps this hand-built table apart from the numbered areas the routines use.
  WorkArea& old = engine.area(100);
  ASSERT_TRUE(old.use(work("ZEP309.dbf"), OpenOptions{true, false, ""}).is_ok());
  const struct {
    const char* cpf;
    double item;
    const char* text;
    double value;
  } rows[] = {
      {"22233344405", 1, "Trator adquirido em 2005", 85000.5},
      {"11144477735", 2, "Galpao", 12000},
      {"99988877766", 3, "apagado", 1},
  };
  // Three rows; the last one is deleted below, so two should survive the conversion.
  for (const auto& r : rows) {
    ASSERT_TRUE(old.append_blank().is_ok());
    ASSERT_TRUE(old.put("CPF", Value(std::string(r.cpf))).is_ok());
    ASSERT_TRUE(old.put("ITEM", Value(r.item)).is_ok());
    // 24 characters, 480 blanks and "fim" make 507 in a 512-character field, so "fim" sits at
    // offset 504, where it is read back below.
    ASSERT_TRUE(old.put("I8_1", Value(std::string(r.text) + std::string(480, ' ') + "fim"))
                    .is_ok());  // beyond 255
    ASSERT_TRUE(old.put("I8_2", Value(r.value)).is_ok());
  }
  // Marks the current record, the third row just appended.
  ASSERT_TRUE(old.delete_record().is_ok());
  // An index over the old layout, which the conversion must replace.
  ASSERT_TRUE(old.index_on("CPF+ATV_EXTER", work("ZEP309.cdx")).is_ok());
  ASSERT_TRUE(old.close().is_ok());

  // Set on so the test can see CORRECAO put it back.
  ctx.folders.MOS_MENS = true;
  CORRECAO(ctx);
  EXPECT_TRUE(ctx.folders.MOS_MENS);  // switched off only while it runs
  // Neither the scratch copy nor an open ZEP309 is left behind.
  EXPECT_FALSE(fs::exists(work("ACERTO.dbf")));
  EXPECT_FALSE(engine.area(3).used());

  WorkArea& area = engine.area(3);
  ASSERT_TRUE(ABERTURA(ctx, 3));
  const int i = area.field_index("I8_4");
  ASSERT_GE(i, 0);
  EXPECT_EQ(area.fields()[static_cast<std::size_t>(i)].type, FieldType::kNumeric);
  // Two rows in CPF order, 11144477735 before 22233344405, each with I8_4 at 0 and its other
  // values kept.
  ASSERT_EQ(*area.reccount(), 2u);
  // Index order: by CPF.
  ASSERT_TRUE(area.go_top().is_ok());
  EXPECT_EQ(text(area, "CPF"), "11144477735");
  EXPECT_EQ(number(area, "I8_2"), 12000);
  EXPECT_EQ(number(area, "I8_4"), 0);
  ASSERT_TRUE(area.skip(1).is_ok());
  EXPECT_EQ(text(area, "CPF"), "22233344405");
  EXPECT_EQ(number(area, "ITEM"), 1);
  EXPECT_EQ(number(area, "I8_2"), 85000.5);
  EXPECT_EQ(number(area, "I8_4"), 0);
  const std::string memo = text(area, "I8_1");
  EXPECT_EQ(memo.substr(0, 24), "Trator adquirido em 2005");
  EXPECT_EQ(memo.substr(504, 3), "fim");
  ASSERT_TRUE(area.close().is_ok());
  EXPECT_TRUE(passes_check({work("ZEP309.dbf"), work("ZEP309.cdx")}));
}

TEST_F(RotirurTest, CurrentAssetsTableIsLeftAlone) {
  ASSERT_TRUE(ABERTURA(ctx, 3));
  ASSERT_TRUE(engine.area(3).close().is_ok());
  // Unchanged size and write time prove that a table with a numeric I8_4 is opened and closed but
  // never rewritten.
  const auto before = fs::last_write_time(work("ZEP309.dbf"));
  const auto size = fs::file_size(work("ZEP309.dbf"));
  CORRECAO(ctx);
  EXPECT_EQ(fs::file_size(work("ZEP309.dbf")), size);
  EXPECT_EQ(fs::last_write_time(work("ZEP309.dbf")), before);
  EXPECT_FALSE(engine.area(3).used());
}

// --- The definitions folder -------------------------------------------------------

TEST_F(RotirurTest, HelpIsOpenedOnlyWithItsMemoFile) {
  // Built through the engine directly; its memo field makes the engine write HELPATXT.dbt beside
  // it.
  ASSERT_TRUE(engine
                  .create_table(def("HELPATXT.dbf"),
                                {field("NOME", FieldType::kChar, 10), field("TEXTO", FieldType::kMemo, 10)})
                  .is_ok());
  ASSERT_TRUE(fs::exists(def("HELPATXT.dbt")));
  // With the memo file moved away, open_help returns before any store call, so no screen is shown
  // at all.
  fs::rename(def("HELPATXT.dbt"), root_ + "/HELPATXT.dbt");
  const std::string before = console.screen().snapshot();
  EXPECT_FALSE(ABERTURA(ctx, 45));
  EXPECT_FALSE(engine.area(45).used());
  EXPECT_EQ(console.screen().snapshot(), before);
  EXPECT_TRUE(backend.screens.empty());

  fs::rename(root_ + "/HELPATXT.dbt", def("HELPATXT.dbt"));
  ASSERT_TRUE(ABERTURA(ctx, 45));
  // With both files back, the help table opens with its index on UPPER(NOME).
  EXPECT_EQ(engine.area(45).order_key(), "UPPER(NOME)");
}

TEST_F(RotirurTest, FolderListOnAFreshInstallationHoldsTheDefinitionsFolderSelected) {
  ASSERT_TRUE(ABERTURA(ctx, 26));
  EXPECT_TRUE(shown("Criando o banco dos Diretórios (DIRETOR.DBF)"));
  WorkArea& area = engine.area(26);
  // The list's alias carries the terminal number.
  EXPECT_EQ(area.alias(), "DIRAR07");
  ASSERT_EQ(*area.reccount(), 1u);
  ASSERT_TRUE(area.go_top().is_ok());
  EXPECT_EQ(text(area, "SELEC"), "S");
  // DIRETOR is a 40-character field, so the folder comes back padded with blanks to 40.
  EXPECT_EQ(text(area, "DIRETOR"), def_ + std::string(40 - def_.size(), ' '));  // case kept
  // A list that has rows is left as it is.
  ASSERT_TRUE(ABERTURA(ctx, 26));
  EXPECT_EQ(*area.reccount(), 1u);
  ASSERT_TRUE(area.close().is_ok());
  EXPECT_TRUE(passes_check({def("DIRAR07.dbf")}));
}

TEST_F(RotirurTest, ADefinitionsFolderTooLongForTheFolderListSaysSo) {
  // ARQDEF plus a 30-character folder is longer than the 40 characters of DIRETOR, so the row is
  // refused rather than cut; Enter closes the dialog.
  const std::string deep = def_ + "/" + std::string(30, 'd');
  fs::create_directories(deep);
  ctx.folders.ROTADEF = deep;
  ctx.folders.ARQDEF = deep + "/";
  answer(Key::plain(KeyCode::kEnter));
  EXPECT_FALSE(ABERTURA(ctx, 26));
  EXPECT_TRUE(shown("tem mais de 40 caracteres"));
  WorkArea& area = engine.area(26);
  // The list itself opened but stays empty.
  ASSERT_TRUE(area.used());
  EXPECT_EQ(*area.reccount(), 0u);  // nothing cut and stored
}

TEST_F(RotirurTest, AMissingInstallationTableIsReportedAndCountsAsOpened) {
  const struct {
    int number;
    const char* file;
  } cases[] = {{44, "STATUS.dbf"}, {60, "TABPAIS.dbf"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    backend.screens.clear();
    // Counted as a difference because earlier cases in the loop beep too.
    const int bells = backend.inner.bells();
    // Any key closes the not-found message.
    answer(Key::character('x'));
    EXPECT_TRUE(ABERTURA(ctx, c.number));
    EXPECT_TRUE(shown("Arquivo " + def(c.file) + " não localizado!"));
    EXPECT_EQ(backend.inner.bells() - bells, 4);  // the error beep: four tones
    // The table is neither opened nor created.
    EXPECT_FALSE(engine.area(c.number).used());
    EXPECT_FALSE(fs::exists(def(c.file)));
    // The message window is gone.
    EXPECT_EQ(console.screen().snapshot().find("localizado"), std::string::npos);
  }
}

TEST_F(RotirurTest, DefineIsCreatedWithItsRowAndNoMessage) {
  // DEFINE is created silently with its single default row, and the locks taken while adding that
  // row are released.
  ASSERT_TRUE(ABERTURA(ctx, 43));
  EXPECT_FALSE(shown("Criando"));
  WorkArea& area = engine.area(43);
  ASSERT_EQ(*area.reccount(), 1u);
  ASSERT_TRUE(area.go_top().is_ok());
  EXPECT_EQ(number(area, "VAL_DOLAR"), 2.3362);
  EXPECT_EQ(number(area, "TEMP_SAL"), 15);
  EXPECT_EQ(number(area, "COMO_SAL"), 2);
  EXPECT_EQ(number(area, "VAL_CPMF"), 0.0038);
  EXPECT_EQ(std::get<Date>(*area.get("VCTO8")), Date::from_ymd(2009, 11, 30));
  EXPECT_FALSE(area.holds_file_lock());
  EXPECT_FALSE(area.holds_record_lock(1));
  ASSERT_TRUE(area.close().is_ok());
  EXPECT_TRUE(passes_check({def("DEFINE.dbf")}));
}

// The engine's field list of a layout (C fields above 255 keep their high
// byte in decimals).
std::vector<FieldDesc> fields_of(const TableLayout& layout) {
  std::vector<FieldDesc> out;
  for (const FieldSpec& f : layout.fields) {
    // Types convert by a plain cast, so FieldSpec types must share the engine's numbering.
    FieldDesc d = field(f.name, static_cast<FieldType>(f.type), f.length, f.decimals);
    out.push_back(d);
  }
  return out;
}

TEST_F(RotirurTest, OpeningTheGeneralTablesCreatesWhatIsMissingAndReportsWhatCannotBe) {
  {
    // Skips rather than fails when the engine cannot compile AUXABENS's index key.
    const TableLayout& aux = *find_layout(22);
    auto key = runtime::table::KeyExpr::compile(aux.indexes[0].key, fields_of(aux));
    if (!key) GTEST_SKIP() << "the engine cannot index AUXABENS yet: " << key.status().message();
  }
  // One key only: CODABENS is the one dialog expected on this path.
  answer(Key::plain(KeyCode::kEnter));  // for "CODABENS ... não localizado!"
  ctx.folders.MOS_MENS = true;
  ASSERT_TRUE(ABERTURA(ctx, 0));
  EXPECT_TRUE(shown("Arquivo " + def("CODABENS.dbf") + " não localizado!"));
  // One beep sequence since the start means no other error dialog appeared.
  EXPECT_EQ(backend.inner.bells(), 4);  // one error beep: four tones
  EXPECT_TRUE(shown("Criando o banco auxiliar de Bens "));
  EXPECT_TRUE(shown("Criando o banco auxiliar do Caixa"));
  EXPECT_TRUE(shown("Verificando o Arquivo " + def("DIRET07")));
  // CODABENS's area stays empty, yet the chain goes on and the other four open.
  EXPECT_FALSE(engine.area(21).used());
  for (int n : {22, 23, 26, 36}) EXPECT_TRUE(engine.area(n).used()) << n;
  EXPECT_EQ(engine.area(22).order_key(), find_layout(22)->indexes[0].key);
  EXPECT_EQ(engine.area(23).order_key(), "DESCR");
  // DIRET gets the folder but no selection.
  WorkArea& diret = engine.area(36);
  ASSERT_EQ(*diret.reccount(), 1u);
  EXPECT_EQ(text(diret, "SELEC"), " ");
  EXPECT_TRUE(engine.hide_deleted());
  // The message window is closed.
  EXPECT_EQ(console.screen().snapshot().find("Criando"), std::string::npos);
  EXPECT_EQ(console.screen().snapshot().find("Verificando"), std::string::npos);
  // The working folder's assets table was checked (and so created).
  EXPECT_TRUE(fs::exists(work("ZEP309.dbf")));
  // Closed before zepdb reads the files, so everything is written.
  ASSERT_TRUE(engine.close_all().is_ok());
  EXPECT_TRUE(passes_check({def("AUXABENS.dbf"), def("AUXABENS.cdx")}));
  EXPECT_TRUE(passes_check({def("AUXCAIXA.dbf"), def("AUXCAIXA.cdx")}));
  EXPECT_TRUE(passes_check({def("DIRET07.dbf")}));
}

TEST_F(RotirurTest, TheGeneralTablesStopAtTheFirstThatFails) {
  // Filler bytes that form no valid table, put in AUXABENS's place.
  const std::string garbage(300, '\x55');
  std::ofstream(def("AUXABENS.dbf"), std::ios::binary) << garbage;
  answer(Key::plain(KeyCode::kEnter));  // "CODABENS ... não localizado!"
  answer(Key::plain(KeyCode::kEnter));  // AUXABENS damaged
  EXPECT_FALSE(ABERTURA(ctx, 0));
  EXPECT_TRUE(shown("AUXABENS.dbf"));
  // ABERTURA 0 closes everything first and stops at AUXABENS, so none of the set is open.
  for (int n : {21, 22, 23, 26, 36}) EXPECT_FALSE(engine.area(n).used()) << n;
  // AUXCAIXA comes after the failure and is never created.
  EXPECT_FALSE(fs::exists(def("AUXCAIXA.dbf")));
  std::ifstream in(def("AUXABENS.dbf"), std::ios::binary);
  // The damaged file is unchanged, byte for byte.
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), garbage);
}

TEST_F(RotirurTest, FechaProvClosesOnlyTheScratchAreas) {
  // Area 11 is the first scratch area; any table open there will do.
  ASSERT_TRUE(ABREARQ(ctx, 11, true, ctx.folders.LOCTRAB + "PRA_107", "cpf"));
  ASSERT_TRUE(ABERTURA(ctx, 9));
  FECHA_PROV(ctx);
  EXPECT_FALSE(engine.area(11).used());
  EXPECT_TRUE(engine.area(9).used());
}

// --- Faults ---------------------------------------------------------------------

TEST_F(RotirurTest, ATableHeldExclusivelyElsewhereFailsAtOnceWithoutAMessage) {
  ASSERT_TRUE(ABERTURA(ctx, 1));
  ASSERT_TRUE(engine.area(1).close().is_ok());
  // A second engine on the same files stands in for the other workstation.
  Engine other(runtime::table::posix_files(), clock);
  ASSERT_TRUE(other.area(1).use(work("ZEP109.dbf"), OpenOptions{true, false, ""}).is_ok());
  const double start = clock.seconds();
  EXPECT_FALSE(ABERTURA(ctx, 1));  // a dialog would have thrown: no key to answer it
  // No time passed: the failure is immediate, with no wait loop.
  EXPECT_EQ(clock.seconds(), start);
  EXPECT_FALSE(engine.area(1).used());
}

// The mechanism under ABERTURA answers why, and shows nothing: the caller
// that needs the reason asks it instead of opening the table a second time.
TEST_F(RotirurTest, TheMechanismAnswersWhatHappenedAndShowsNothing) {
  ASSERT_TRUE(ABERTURA(ctx, Table::kZep109));
  ASSERT_TRUE(engine.area(1).close().is_ok());
  Engine other(runtime::table::posix_files(), clock);
  ASSERT_TRUE(other.area(1).use(work("ZEP109.dbf"), OpenOptions{true, false, ""}).is_ok());
  backend.screens.clear();
  // Called directly, the mechanism reports the hold as kOpen with kLocked and shows nothing.
  const StoreStatus held = open_layout(ctx, layout_of(Table::kZep109), false);
  EXPECT_TRUE(held.held_elsewhere());
  EXPECT_EQ(held.action(), StoreAction::kOpen);
  EXPECT_EQ(held.why().code(), runtime::StatusCode::kLocked);

  // STATUS has no layout: kNoLayout, and no file is written.
  const StoreStatus none = create_table(ctx, zep::number(Table::kStatus), def("STATUS.dbf"));
  EXPECT_EQ(none.action(), StoreAction::kNoLayout);
  EXPECT_FALSE(fs::exists(def("STATUS.dbf")));

  const std::string garbage(300, '\x55');
  // Filler bytes in ZEP209.dbf give kCorrupt, with the file named in the status.
  std::ofstream(work("ZEP209.dbf"), std::ios::binary) << garbage;
  const StoreStatus damaged = open_layout(ctx, layout_of(Table::kZep209), false);
  EXPECT_EQ(damaged.action(), StoreAction::kOpen);
  EXPECT_EQ(damaged.why().code(), runtime::StatusCode::kCorrupt);
  EXPECT_NE(damaged.file().find("ZEP209"), std::string::npos) << damaged.file();
  // No recorded screen carries a failure dialog's wording.
  for (const auto& screen : backend.screens) {
    EXPECT_EQ(screen.find("Não foi possível"), std::string::npos);
    EXPECT_EQ(screen.find("danificado"), std::string::npos);
  }
}

TEST_F(RotirurTest, AMissingIndexCannotBeBuiltWhileOthersUseTheTable) {
  ASSERT_TRUE(ABERTURA(ctx, 2));
  ASSERT_TRUE(engine.area(2).close().is_ok());
  fs::remove(work("ZEP209.cdx"));
  Engine other(runtime::table::posix_files(), clock);
  // While another engine holds the table shared, the missing index is not built, and no empty .cdx
  // is left behind.
  ASSERT_TRUE(other.area(2).use(work("ZEP209.dbf"), OpenOptions{}).is_ok());
  EXPECT_FALSE(ABERTURA(ctx, 2));
  EXPECT_FALSE(fs::exists(work("ZEP209.cdx")));
}

struct DamageCase {
  const char* file;   // the file spoiled
  const char* words;  // what the dialog says
};

TEST_F(RotirurTest, ADamagedFileGivesItsMessageAndIsLeftAsItWas) {
  // One case spoils the table and one its index; each dialog names the file and its own remedy.
  const DamageCase cases[] = {
      {"ZEP209.dbf", "cópia de segurança"},
      {"ZEP209.cdx", "Reindexar Dados"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    // Each case starts from a freshly created ZEP209.
    ASSERT_TRUE(ABERTURA(ctx, 2));
    ASSERT_TRUE(engine.area(2).close().is_ok());
    const std::string garbage(700, '\x55');
    std::ofstream(work(c.file), std::ios::binary | std::ios::trunc) << garbage;
    backend.screens.clear();
    answer(Key::plain(KeyCode::kEnter));
    EXPECT_FALSE(ABERTURA(ctx, 2));
    EXPECT_TRUE(shown(c.file));
    EXPECT_TRUE(shown(c.words)) << (backend.screens.empty() ? "" : backend.screens.back());
    std::ifstream in(work(c.file), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), garbage);
    // Both files are removed so the next case creates them anew.
    fs::remove(work("ZEP209.dbf"));
    fs::remove(work("ZEP209.cdx"));
  }
}

TEST_F(RotirurTest, ADefinitionsFolderThatCannotBeWrittenSaysSo) {
  // A plain file where the definitions folder should be makes DEFINE's creation fail; the dialog
  // says so, and Enter closes it.
  std::ofstream(root_ + "/plain") << "not a folder";
  ctx.folders.ARQDEF = root_ + "/plain/";
  answer(Key::plain(KeyCode::kEnter));
  EXPECT_FALSE(ABERTURA(ctx, 43));
  EXPECT_TRUE(shown("Não foi possível criar o arquivo"));
  EXPECT_TRUE(shown("pode ser gravada"));
}

}  // namespace
}  // namespace zep
