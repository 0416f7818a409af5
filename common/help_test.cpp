/*
 * Exercises the help viewer against a real HELPATXT table in a temporary definitions folder. Each
 * test queues keys and screen checks before calling TXT_HELP, MOSTRA_HELP or MOS_HELP, because
 * steps are fed only while the viewer waits for a key. The checks cover the window's rows and
 * frame, scrolling, a screen restored cell for cell, and LTOHELP while a text shows. help_lines is
 * checked on its own.
 */
#include "common/help.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "common/test_context.h"
#include "runtime/table/table.h"
#include "store/rows.h"
#include "store/tables.h"

namespace zep {
namespace {

namespace fs = std::filesystem;
using runtime::Value;
using runtime::keys::Key;
using runtime::keys::KeyCode;
using test_support::TestContext;

// A definitions folder with HELPATXT: a general text of 20 lines, a page
// text of 2 and the help of the field I4_03.
class HelpTest : public ::testing::Test {
 protected:
  // Creates HELPATXT with table 45's layout and appends three records through work area 30. The
  // twenty CR LF lines make the general text longer than the thirteen rows the viewer shows.
  void SetUp() override {
    const std::string path = dir_ + "/HELPATXT.dbf";
    ASSERT_TRUE(engine.create_table(path, field_list(*find_layout(45))));
    runtime::table::WorkArea& area = engine.area(30);
    ASSERT_TRUE(area.use(path, {true, false, ""}));
    std::string general;
    for (int i = 1; i <= 20; ++i) general += "Linha " + std::to_string(i) + " do texto geral\r\n";
    add(area, "GERAL", general);
    add(area, "TELA03", "Apura\x87\x84o do resultado.\r\nSegunda linha");
    add(area, "I4_03", "Resultado I: receitas menos despesas.");
    ASSERT_TRUE(area.close());
  }
  static void add(runtime::table::WorkArea& area, const std::string& key, const std::string& text) {
    ASSERT_TRUE(area.append_blank());
    ASSERT_TRUE(area.put("NOME", Value(key)));
    ASSERT_TRUE(area.put("TEXTO", Value(text)));
  }

  // Declared before engine and dir_, which are initialised from it; its one folder is also the
  // definitions folder, where the viewer looks for HELPATXT.
  test_support::FolderContext t{"help"};
  runtime::table::Engine& engine = t.engine;
  const std::string dir_ = t.folder.path();
};

TEST_F(HelpTest, LongTextOpensThirteenRowsAndScrolls) {
  t.paint_background();
  const runtime::terminal::Screen before = t.screen();
  t.then([this] {
    EXPECT_EQ(t.text(2, 1, 25), "Linha 1 do texto geral   ");
    EXPECT_EQ(t.text(14, 1, 23), "Linha 13 do texto geral");
    EXPECT_EQ(t.text(15, 0, 1), "└");  // 13 rows and the frame: rows 1 to 15
    EXPECT_EQ(t.text(1, 2, 17), "   H E L P       ");
    EXPECT_TRUE(t.ctx.declaration.LTOHELP);
  });
  t.then(Key::plain(KeyCode::kPgDn));
  t.then([this] { EXPECT_EQ(t.text(14, 1, 23), "Linha 20 do texto geral"); });
  t.then(Key::plain(KeyCode::kDown)).then(Key::alt('P'));  // at the end; Alt+P neither prints nor moves
  t.then([this] { EXPECT_EQ(t.text(2, 1, 22), "Linha 8 do texto geral"); });
  t.then(Key::plain(KeyCode::kEsc));
  // The lower-case key still finds GERAL; the queued steps are pulled in order by the viewer's key
  // reads.
  TXT_HELP(t.ctx, "geral");
  EXPECT_EQ(t.steps_left(), 0u);
  EXPECT_TRUE(test_support::same_cells(t.screen(), before));
  EXPECT_FALSE(t.ctx.declaration.LTOHELP);
}

TEST_F(HelpTest, PageAndFieldHelpByTheirKeys) {
  t.then([this] {
    EXPECT_EQ(t.text(2, 1, 24), "Apuração do resultado.  ");
    EXPECT_EQ(t.text(4, 0, 1), "└");  // two lines: rows 1 to 4
  });
  t.then(Key::plain(KeyCode::kEsc));
  // Choice 2 with page 3 looks up TELA03; its two lines put the bottom border on row 4.
  MOSTRA_HELP(t.ctx, 2, 3, "");
  t.then([this] { EXPECT_EQ(t.text(2, 1, 37), "Resultado I: receitas menos despesas."); });
  t.then(Key::plain(KeyCode::kEsc));
  // The leading M-> is dropped, so the key looked up is I4_03.
  MOS_HELP(t.ctx, "M->I4_03");
  EXPECT_EQ(t.steps_left(), 0u);
}

TEST_F(HelpTest, NothingShowsForAMissingKeyOrTableAndHelpStaysAlive) {
  t.paint_background();
  const runtime::terminal::Screen before = t.screen();
  TXT_HELP(t.ctx, "NAOEXISTE");
  EXPECT_TRUE(test_support::same_cells(t.screen(), before));
  EXPECT_FALSE(t.ctx.declaration.LTOHELP);
  // With the memo gone the text cannot be read, so nothing shows, as for an unknown key.
  fs::remove(dir_ + "/HELPATXT.dbt");
  TXT_HELP(t.ctx, "GERAL");
  EXPECT_TRUE(test_support::same_cells(t.screen(), before));
  EXPECT_FALSE(t.ctx.declaration.LTOHELP);  // every way out clears it: later help is not dead
  t.ctx.declaration.LTOHELP = true;         // a help showing: a second request is ignored
  TXT_HELP(t.ctx, "GERAL");
  EXPECT_TRUE(t.ctx.declaration.LTOHELP);
}

TEST(HelpLines, LineEndsAndWrapping) {
  EXPECT_EQ(help_lines("um\r\ndois\x8d\ntres\nquatro"), (std::vector<std::string>{"um", "dois", "tres", "quatro"}));
  const std::string long_line(60, 'x');
  // 60 characters wrap into 52 and 8, and the two empty lines after them add no entries.
  EXPECT_EQ(help_lines(long_line + "\r\n\r\n"), (std::vector<std::string>{std::string(52, 'x'), std::string(8, 'x')}));
  EXPECT_TRUE(help_lines("").empty());
}

}  // namespace
}  // namespace zep
