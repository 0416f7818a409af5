/*
 * Drives the two folder-list editors and BUSCA_OUTRO against real tables in a throwaway folder
 * tree, with keystrokes and screen checks scripted through TestContext. FolderListTest builds four
 * folders (Defs, Work, Other, Bare), makes Work the working folder of terminal "07" and gives
 * CONFIG that terminal's row. Its helpers write the working-folder list, plant taxpayers in
 * registers and read back the marks and the stored working folder. Each test queues its steps with
 * t.then before calling the routine under test, and ends by checking that steps_left is zero, so
 * every queued step was actually reached.
 */
#include "declaration/folder_lists.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/test_context.h"
#include "common/utilities.h"
#include "runtime/codepage/cp860.h"
#include "runtime/table/table.h"
#include "store/ROTIRUR.h"
#include "store/access.h"
#include "store/rows.h"
#include "store/tables.h"

namespace zep {
namespace {

namespace fs = std::filesystem;
using runtime::Value;
using runtime::keys::Key;
using runtime::keys::KeyCode;
using runtime::table::WorkArea;
using test_support::TestContext;

const Key kEnter = Key::plain(KeyCode::kEnter);
const Key kEsc = Key::plain(KeyCode::kEsc);
const Key kDown = Key::plain(KeyCode::kDown);
const Key kRight = Key::plain(KeyCode::kRight);

// Wraps one typed character as a key; the cast to an unsigned byte keeps characters above 127 from
// becoming negative codes.
Key ch(char c) { return Key::character(static_cast<std::uint8_t>(c)); }

class FolderListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the XXXXXX in place, so tmpl names the created folder afterwards; a null
    // result stops the fixture before any path is used.
    char tmpl[] = "/tmp/folderlistXXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    root_ = tmpl;
    for (const char* f : {"Defs", "Work", "Other", "Bare"}) fs::create_directories(root_ + "/" + f);
    // The terminal number "07" is also the key stored_working_folder seeks in CONFIG, so the two
    // must match.
    ctx.folders.NUSU = "07";
    ctx.folders.ROTADEF = root_ + "/Defs";
    ctx.folders.ARQDEF = root_ + "/Defs/";
    // ROTATIVID is set without the trailing "/" and LOCARQ with it; the tests check that both move
    // together when the working folder changes.
    ctx.folders.ROTATIVID = root_ + "/Work";
    ctx.folders.LOCARQ = root_ + "/Work/";
    ctx.folders.LOCTRAB = root_ + "/Work/";
    // CONFIG needs this terminal's row before any test runs, since TROCASIM writes ROTATIVID into
    // it; append_default_row adds it to the area just selected.
    ASSERT_TRUE(ABERTURA(ctx, Table::kConfig));
    engine.select(number(Table::kConfig));
    ASSERT_TRUE(append_default_row(ctx, layout_of(Table::kConfig), row_context(ctx)));
  }
  void TearDown() override {
    (void)engine.close_all();
    std::error_code ec;
    fs::remove_all(root_, ec);
  }

  std::string at(const char* folder) const { return root_ + "/" + folder; }

  // The working-folder list: (SELEC, DIRETOR) rows in order.
  void list(const std::vector<std::pair<std::string, std::string>>& rows) {
    ASSERT_TRUE(open_folder_list(ctx, Table::kDirar, false));
    WorkArea& area = engine.area(number(Table::kDirar));
    engine.select(area.number());
    // The first row is overwritten in place and every later one deleted, so after the appends the
    // list holds exactly `rows` in order; rows must not be empty, since rows[0] is read
    // unconditionally.
    ASSERT_TRUE(area.go_top());
    // Each write is made under a record lock taken with a 5-second wait.
    ASSERT_TRUE(REC_LOCK(ctx, 5));
    ASSERT_TRUE(area.put("SELEC", Value(rows[0].first)));
    ASSERT_TRUE(area.put("DIRETOR", Value(rows[0].second)));
    for (auto s = area.skip(1); s && !area.eof(); s = area.skip(1)) {
      ASSERT_TRUE(REC_LOCK(ctx, 5));
      ASSERT_TRUE(area.delete_record());
    }
    for (std::size_t i = 1; i < rows.size(); ++i) {
      ASSERT_TRUE(ADD_REC(ctx, 5));
      ASSERT_TRUE(area.put("SELEC", Value(rows[i].first)));
      ASSERT_TRUE(area.put("DIRETOR", Value(rows[i].second)));
    }
    // Releases the lock left on the last row written, so the editor under test can lock it.
    ASSERT_TRUE(area.unlock());
  }
  std::vector<std::string> marks() {
    std::vector<std::string> out;
    WorkArea& area = engine.area(number(Table::kDirar));
    // Walks the list in record order, e.g. {"S:<root>/Work", "N:<root>/Other"}; a blank SELEC
    // gives ":<folder>".
    for (auto s = area.go_top(); s && !area.eof(); s = area.skip(1))
      out.push_back(trim(field_text(area, "SELEC")) + ":" + trim(field_text(area, "DIRETOR")));
    return out;
  }
  std::string stored_working_folder() {
    WorkArea& config = engine.area(number(Table::kConfig));
    // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a value.
    EXPECT_TRUE(config.seek(Value(std::string("07"))));
    return trim(field_text(config, "ROTATIVID"));
  }
  // A register in `folder` holding this taxpayer.
  void taxpayer(const std::string& folder, const std::string& cpf, const std::string& name) {
    // ABERTURA opens the register in the folder LOCARQ names, so LOCARQ points at `folder` only
    // for the open and is restored before anything else reads it.
    const std::string working = ctx.folders.LOCARQ;
    ctx.folders.LOCARQ = folder + "/";
    ASSERT_TRUE(ABERTURA(ctx, Table::kZep909));
    ctx.folders.LOCARQ = working;
    engine.select(number(Table::kZep909));
    ASSERT_TRUE(ADD_REC(ctx, 5));
    WorkArea& reg = engine.area(number(Table::kZep909));
    ASSERT_TRUE(reg.put("CPF", Value(cpf)));
    ASSERT_TRUE(reg.put("NOMECONTR", Value(name)));
    ASSERT_TRUE(reg.unlock());
    // Closing frees work area 9, so a test must open the working folder's register itself
    // (MUDADIR) before calling BUSCA_OUTRO.
    ASSERT_TRUE(reg.close());
  }

  TestContext t;
  Context& ctx = t.ctx;
  runtime::table::Engine& engine = t.engine;
  std::string root_;
};

TEST_F(FolderListTest, MarkingAnotherRowMakesItTheWorkingFolder) {
  list({{"S", at("Work")}, {"N", at("Other")}});
  bool heading = false;
  std::string shown;
  t.then([&] {
     // Checked in the first step, before any key, so it is the editor's opening screen that is
     // compared.
     heading = t.find("Escreva a lista dos diretórios onde poderá ter") == std::pair{8, 19} &&
               t.find("Drive e diretório").first == 12;
   })
      .then(kDown)
      .then(ch('s'))
      .then([&] {
        // After "s" on the second row, column 19 of rows 14 and 15 shows both rows' marks, and row
        // 8 column 65 must still show the frame's right edge after the redraw.
        shown = t.text(14, 19, 4) + t.text(15, 19, 4) + t.text(8, 65, 1);
      })
      .then(kEsc);
  MOS_DIR(ctx);
  EXPECT_TRUE(heading);
  EXPECT_EQ(shown, "N   S   │");  // the list shows the new marks; the frame stays whole
  EXPECT_EQ(marks(), (std::vector<std::string>{"N:" + at("Work"), "S:" + at("Other")}));
  // The switch must reach ROTATIVID, LOCARQ, the CONFIG row and the register in work area 9, which
  // now lives in Other.
  EXPECT_EQ(ctx.folders.ROTATIVID, at("Other"));
  EXPECT_EQ(ctx.folders.LOCARQ, at("Other") + "/");
  EXPECT_EQ(stored_working_folder(), at("Other"));
  WorkArea& reg = engine.area(number(Table::kZep909));
  ASSERT_TRUE(reg.used());
  EXPECT_EQ(fs::path(reg.path()).parent_path(), fs::path(at("Other")));
  EXPECT_EQ(t.steps_left(), 0u);
}

// "SEL." takes "S", "N" or a blank; another letter is refused and the cell
// stays open; "S" on the append row, which has no folder yet, too.
TEST_F(FolderListTest, SelectionCellRefusesOtherLetters) {
  struct Case {
    const char* name;
    std::vector<Key> keys;
    const char* message;
  } cases[] = {
      {"another letter", {ch('x')}, "Digite (S)im ou (N)ão "},
      {"S on the append row", {kDown, kDown, ch('s')}, "E necessário preencher o nome do diretório"},
  };
  // Each case rebuilds the list, so one case's input cannot carry into the next.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    list({{"S", at("Work")}, {"N", at("Other")}});
    for (const Key& k : c.keys) t.then(k);
    bool told = false;
    // The refusal must be on screen when this step runs; Enter then dismisses it.
    t.then([&] { told = t.find(c.message).first >= 0; }).then(kEnter);
    bool still_open = false;
    // still_open is set only if the editor asks for another key after the message, that is, if the
    // cell stayed open; the two Escs then leave.
    t.then([&] { still_open = true; }).then(kEsc).then(kEsc);
    MOS_DIR(ctx);
    EXPECT_TRUE(told);
    EXPECT_TRUE(still_open);
    // Nothing was written: the marks and ROTATIVID are still those of the list as built.
    EXPECT_EQ(marks(), (std::vector<std::string>{"S:" + at("Work"), "N:" + at("Other")}));
    EXPECT_EQ(ctx.folders.ROTATIVID, at("Work"));
    EXPECT_EQ(t.steps_left(), 0u);
  }
}

// A folder cell keeps its case, must be absolute and, when missing, is
// created with its parents after the question.
TEST_F(FolderListTest, FolderCellTakesAbsolutePathsAndCreatesThem) {
  list({{"S", at("Work")}});
  const std::string fresh = at("New/Deeper");
  std::vector<std::string> asked;
  // Right moves to the folder column and Down to the append row, where a relative path is typed.
  t.then(kRight).then(kDown).type("relative/Path").then(kEnter);
  t.then([&] { asked.push_back(t.find("Especifique a pasta completa").first >= 0 ? "absolute" : ""); }).then(kEnter);
  t.then(Key::plain(KeyCode::kHome)).then(Key::ctrl('Y'));  // blanks the entry
  // The parent New does not exist either, so creating the folder must also create its parents.
  t.type(fresh).then(kEnter);
  t.then([&] { asked.push_back(t.find("Diretório novo para ZEP2009? Cria-o ?").first >= 0 ? "create" : ""); })
      .then(ch('s'))
      .then(kEsc);
  MOS_DIR(ctx);
  EXPECT_EQ(asked, (std::vector<std::string>{"absolute", "create"}));
  EXPECT_TRUE(fs::is_directory(fresh));
  // The new row keeps a blank SEL., hence the ":" before its folder.
  EXPECT_EQ(marks(), (std::vector<std::string>{"S:" + at("Work"), ":" + fresh}));
  EXPECT_EQ(t.steps_left(), 0u);
}

TEST_F(FolderListTest, IncomeTaxFoldersMustFitWithTheirSlash) {
  // Opened here directly, because the list helper writes only the working-folder list.
  ASSERT_TRUE(open_folder_list(ctx, Table::kDiret, false));
  // One slash and 39 letters make 40 characters, one more than an income-tax folder may hold once
  // DIRDOIR adds its "/".
  const std::string long_path = "/" + std::string(39, 'q');  // 40 characters
  bool heading = false, told = false;
  t.then([&] { heading = t.find("Drive e diretório do QX2009").first == 13; });
  const Key kHome = Key::plain(KeyCode::kHome);
  // The fortieth character fills the cell and leaves it.
  t.then(kEnter).then(kHome).then(Key::ctrl('Y')).type(long_path);
  // The refusal must show before Enter dismisses it; the entry is then blanked and a short path
  // typed that is accepted.
  t.then([&] { told = t.find("longa demais").first >= 0; }).then(kEnter);
  t.then(kHome).then(Key::ctrl('Y')).type("/Qx/Folder").then(kEnter).then(kEsc);
  edit_qx_folders(ctx);
  EXPECT_TRUE(heading);
  EXPECT_TRUE(told);
  WorkArea& area = engine.area(number(Table::kDiret));
  ASSERT_TRUE(area.go_top());
  // Only the accepted path reached the list's first row; the refused one was never stored.
  EXPECT_EQ(trim(field_text(area, "DIRETOR")), "/Qx/Folder");
  EXPECT_EQ(t.steps_left(), 0u);
}

TEST_F(FolderListTest, TaxpayerOfAnotherFolderSwitchesThere) {
  // Bare lies between Work and Other and has no register, so the search must pass over it without
  // creating one, which is checked after the loop.
  list({{"S", at("Work")}, {"N", at("Bare")}, {"N", at("Other")}});
  taxpayer(at("Work"), "11111111111", "NA PASTA ATUAL");
  taxpayer(at("Other"), "22222222222", "EM OUTRA PASTA");
  // BUSCA_OUTRO needs the working folder's register open in area 9, which taxpayer left closed.
  ASSERT_TRUE(MUDADIR(ctx, ctx.folders.LOCARQ));
  struct Case {
    const char* cpf;
    bool found;
    const char* folder;
  } cases[] = {
      {"11111111111", false, "Work"},  // only in the working folder, which is skipped
      {"33333333333", false, "Work"},
      {"22222222222", true, "Other"},
  };
  // Cases run in order on shared state: both misses come first, because the hit makes Other the
  // working folder, which would change what later cases skip.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cpf);
    EXPECT_EQ(BUSCA_OUTRO(ctx, c.cpf) == Elsewhere::kFound, c.found);
    EXPECT_EQ(ctx.folders.LOCARQ, at(c.folder) + "/");
    WorkArea& reg = engine.area(number(Table::kZep909));
    EXPECT_EQ(fs::path(reg.path()).parent_path(), fs::path(at(c.folder)));
    // The register is left in order 1 after every answer, hit or miss.
    EXPECT_EQ(reg.order(), 1);
    if (c.found) {
      EXPECT_EQ(trim(ctx.declaration.NOMECONTR), "EM OUTRA PASTA");
      EXPECT_EQ(field_text(reg, "CPF"), c.cpf);
      EXPECT_EQ(stored_working_folder(), at(c.folder));
    } else {
      EXPECT_EQ(ctx.declaration.NOMECONTR, std::string(47, ' '));
    }
  }
  EXPECT_FALSE(fs::exists(at("Bare") + "/ZEP909.dbf"));
  // Only the hit moved the mark: Work lost its "S" and Other gained it.
  EXPECT_EQ(marks(), (std::vector<std::string>{"N:" + at("Work"), "N:" + at("Bare"), "S:" + at("Other")}));
}

// The other folder's row of the list held by another program: the taxpayer
// is there, so the answer is not "not found"; the user is told which folder,
// and the list, the working folder and the CPF asked stay as they were.
TEST_F(FolderListTest, TaxpayerOfAFolderWhoseRowIsHeldIsToldAndNothingChanges) {
  list({{"S", at("Work")}, {"N", at("Other")}});
  taxpayer(at("Other"), "22222222222", "EM OUTRA PASTA");
  ASSERT_TRUE(MUDADIR(ctx, ctx.folders.LOCARQ));
  // A second engine opens the same list file shared and locks record 2, Other's row, so the switch
  // cannot obtain that row's lock.
  runtime::table::Engine other(runtime::table::posix_files(), t.clock);
  WorkArea& held = other.area(1);
  ASSERT_TRUE(held.use(engine.area(number(Table::kDirar)).path(), {.exclusive = false, .read_only = false, .alias = {}}));
  ASSERT_TRUE(held.go_to(2));
  runtime::Result<bool> locked = held.lock_record();
  ASSERT_TRUE(locked && *locked);
  std::pair<int, int> named{-1, -1};
  // The message must name the busy folder; Enter dismisses it.
  t.then([&] { named = t.find(at("Other")); }).then(kEnter);
  ctx.declaration.CPF = "22222222222";
  EXPECT_EQ(BUSCA_OUTRO(ctx, "22222222222"), Elsewhere::kFolderBusy);
  EXPECT_GE(named.first, 0);
  EXPECT_EQ(t.steps_left(), 0u);
  EXPECT_EQ(ctx.folders.LOCARQ, at("Work") + "/");
  EXPECT_EQ(ctx.declaration.CPF, "22222222222");
  EXPECT_EQ(ctx.declaration.NOMECONTR, std::string(47, ' '));
  WorkArea& reg = engine.area(number(Table::kZep909));
  EXPECT_EQ(fs::path(reg.path()).parent_path(), fs::path(at("Work")));
  // The list's marks are unchanged because the busy row was never written.
  EXPECT_EQ(marks(), (std::vector<std::string>{"S:" + at("Work"), "N:" + at("Other")}));
  (void)held.close();
}

// By name: only a whole name counts, in any case; without switching, the
// taxpayer is named but the working folder stays.
TEST_F(FolderListTest, NameOfAnotherFolderIsFoundWhole) {
  list({{"S", at("Work")}, {"N", at("Bare")}, {"N", at("Other")}});
  taxpayer(at("Work"), "11111111111", "NA PASTA ATUAL");
  taxpayer(at("Other"), "22222222222", "EM OUTRA PASTA");
  taxpayer(at("Other"), "44444444444", "EM OUTRA PASTA TAMBEM");
  struct Case {
    const char* name;
    bool switch_folder;
    const char* cpf;  // found, or "" when not
    const char* folder;
  } cases[] = {
      {"NA PASTA ATUAL", true, "", "Work"},  // only in the working folder, which is skipped
      {"EM OUTRA", true, "", "Work"},        // a part of a name
      {"EM OUTRA PASTA", false, "22222222222", "Work"},
      {"  em outra pasta tambem ", true, "44444444444", "Other"},
  };
  // "EM OUTRA" sorts just before "EM OUTRA PASTA" in name order, but that row's name is not the
  // one asked, so it misses; the last case's blanks and lowercase are dropped, so it finds the
  // longer name rather than the shorter one beside it.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case restores Work as the working folder and reopens its register, so every case starts
    // from the same place.
    ctx.folders.ROTATIVID = at("Work");
    ctx.folders.LOCARQ = at("Work") + "/";
    ASSERT_TRUE(MUDADIR(ctx, ctx.folders.LOCARQ));
    // CPF is blanked so a miss can be told from a hit, which sets it to the taxpayer's CPF.
    ctx.declaration.CPF = std::string(11, ' ');
    const bool found = *c.cpf != '\0';
    EXPECT_EQ(BUSCA_OUTRO(ctx, c.name, SearchBy::kName, c.switch_folder) == Elsewhere::kFound, found);
    EXPECT_EQ(ctx.folders.LOCARQ, at(c.folder) + "/");
    WorkArea& reg = engine.area(number(Table::kZep909));
    EXPECT_EQ(fs::path(reg.path()).parent_path(), fs::path(at(c.folder)));
    EXPECT_EQ(reg.order(), 1);
    if (found) {
      EXPECT_EQ(ctx.declaration.CPF, c.cpf);
      // The found name comes back in capitals without outer blanks, e.g. "  em outra pasta tambem
      // " gives "EM OUTRA PASTA TAMBEM".
      EXPECT_EQ(trim(ctx.declaration.NOMECONTR), runtime::codepage::upper(trim(c.name)));
    } else {
      EXPECT_EQ(ctx.declaration.CPF, std::string(11, ' '));
      EXPECT_EQ(ctx.declaration.NOMECONTR, std::string(47, ' '));
    }
  }
  // Only the last case switched, so CONFIG ends on Other; the third case found its taxpayer
  // without writing a working folder.
  EXPECT_EQ(stored_working_folder(), at("Other"));
}

}  // namespace
}  // namespace zep
