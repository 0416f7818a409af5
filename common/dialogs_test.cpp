/*
 * Tests script each dialog with t.then steps: keys to read, or callbacks that inspect the screen
 * while the dialog waits for the next key. Each run checks the answer, that every scripted step
 * was used, and that the screen came back. DialogTest snapshots a painted background with the
 * cursor at (7, 9). ChoiceTest builds window 4 with four items together with their OPCOES letters
 * and MENSMENU texts.
 */
#include "common/dialogs.h"

#include <gtest/gtest.h>

#include "common/test_context.h"
#include "common/windows.h"

namespace zep {
namespace {

using test_support::cp;
using test_support::Key;
using test_support::KeyCode;
using test_support::same_cells;
using test_support::Screen;
using test_support::TestContext;

const Key kEnter = Key::plain(KeyCode::kEnter);
const Key kEsc = Key::plain(KeyCode::kEsc);

class DialogTest : public ::testing::Test {
 protected:
  // The snapshot is taken after the cursor is placed, so expect_screen_back compares against that
  // position.
  void SetUp() override {
    t.paint_background();
    t.screen().set_cursor(7, 9);
    before = t.screen();
  }
  // After the dialog: every cell, the cursor and its visibility as before.
  void expect_screen_back() {
    EXPECT_TRUE(same_cells(t.screen(), before));
    EXPECT_EQ(t.screen().cursor_row(), 7);
    EXPECT_EQ(t.screen().cursor_col(), 9);
    EXPECT_TRUE(t.screen().cursor_visible());
  }
  TestContext t;
  Context& ctx = t.ctx;
  Screen before;
};

// 'o' presses "Ok" through its hot letter, matched without regard to case. 'x' names no button and
// is ignored, so the Enter after it presses the current button.
TEST_F(DialogTest, OkDialogAnswersSForOkAndNWhenClosed) {
  struct Case {
    std::vector<Key> keys;
    char answer;
  } cases[] = {{{kEnter}, 'S'}, {{kEsc}, 'N'}, {{Key::character('o')}, 'S'}, {{Key::character('x'), kEnter}, 'S'}};
  for (const auto& c : cases) {
    for (const Key& k : c.keys) t.then(k);
    EXPECT_EQ(AVISOSN(ctx, "Teste", DialogKind::kOk), c.answer);
    // Zero steps left means the dialog read exactly the scripted keys and no more.
    EXPECT_EQ(t.steps_left(), 0u);
    expect_screen_back();
  }
}

// The callback runs while the dialog waits, before Enter. The text starts two rows below the top
// border and three columns right of the frame, hence row - 2 and col - 3. The button sits one row
// above the bottom border.
TEST_F(DialogTest, OkDialogShowsTextButtonFrameAndShadow) {
  t.then([&] {
     const auto [row, col] = t.find("Teste");
     ASSERT_GE(row, 0);
     EXPECT_EQ(t.attr(row, col), ctx.colours.COR_MENS);
     const auto [brow, bcol] = t.find("    Ok    ");
     ASSERT_GT(brow, row);
     EXPECT_EQ(t.attr(brow, bcol), ctx.colours.COR_ESCOL);  // the current button
     // bcol + 4 is the "O" of "Ok", centred four columns into the ten-wide button.
     EXPECT_EQ(t.attr(brow, bcol + 4), 14 + 16 * 4);  // its hot letter: GR+ on its red
     EXPECT_EQ(t.text(row - 2, col - 3, 1), "╔");
     EXPECT_EQ(t.text(brow + 1, col - 3, 1), "╚");
     // The shadow darkens what is right of and below the box, keeping it.
     const Screen& s = t.screen();
     // brow + 2 is the row below the bottom border, and col lies inside its shifted range.
     EXPECT_EQ(s.at(brow + 2, col).attr, 8);
     EXPECT_EQ(s.at(brow + 2, col).ch, before.at(brow + 2, col).ch);
     EXPECT_FALSE(s.cursor_visible());
   }).then(kEnter);
  EXPECT_EQ(AVISOSN(ctx, "Teste", DialogKind::kOk), 'S');
  expect_screen_back();
}

// Two Tabs in a two-button dialog wrap back to "Sim". Left from the first of three wraps to
// "Ignore". Two Shift+Tabs go 0 to 2 to 1, which is "Nao". Without a third button, 'i' is ignored
// until Esc. Kind 7 falls back to two buttons.
TEST_F(DialogTest, YesNoAndIgnoreButtons) {
  struct Case {
    DialogKind kind;
    std::vector<Key> keys;
    char answer;
  } cases[] = {
      {DialogKind::kYesNo, {kEnter}, 'S'},
      {DialogKind::kYesNo, {Key::plain(KeyCode::kRight), kEnter}, 'N'},
      {DialogKind::kYesNo, {Key::plain(KeyCode::kTab), Key::plain(KeyCode::kTab), kEnter}, 'S'},  // wraps
      {DialogKind::kYesNo, {Key::character('n')}, 'N'},
      {DialogKind::kYesNo, {Key::character('S')}, 'S'},
      {DialogKind::kYesNo, {Key::alt('N')}, 'N'},
      {DialogKind::kYesNo, {Key::character('i'), kEsc}, 'N'},  // no third button
      {DialogKind::kYesNoIgnore, {Key::character('i')}, 'I'},
      {DialogKind::kYesNoIgnore, {Key::plain(KeyCode::kLeft), kEnter}, 'I'},
      {DialogKind::kYesNoIgnore, {Key::plain(KeyCode::kShiftTab), Key::plain(KeyCode::kShiftTab), kEnter}, 'N'},
      {static_cast<DialogKind>(7), {Key::plain(KeyCode::kRight), kEnter}, 'N'},
  };
  for (const auto& c : cases) {
    for (const Key& k : c.keys) t.then(k);
    EXPECT_EQ(AVISOSN(ctx, "Deseja gravar?", c.kind), c.answer) << static_cast<int>(c.kind);
    EXPECT_EQ(t.steps_left(), 0u);
    expect_screen_back();
  }
}

// The callback queues two more clicks while the dialog is running. With a one-line message, row -
// 3 is the blank row under the top border, so the first click hits no button.
TEST_F(DialogTest, ButtonsStandInOrderAndAClickPressesOne) {
  t.then([&] {
    const auto [row, col] = t.find("Sim");
    const auto [nrow, ncol] = t.find("Nao");
    const auto [irow, icol] = t.find("Ignore");
    ASSERT_GE(row, 0);
    EXPECT_EQ(nrow, row);
    EXPECT_EQ(irow, row);
    EXPECT_LT(col, ncol);
    EXPECT_LT(ncol, icol);
    // ncol is the "N" of "Nao", its hot letter; ncol + 1 is an ordinary character of the same
    // button.
    EXPECT_EQ(t.attr(nrow, ncol), 15 + 16 * 3);      // hot letter of a button not current: W+/BG
    EXPECT_EQ(t.attr(nrow, ncol + 1), 0 + 16 * 3);   // the rest of it: N/BG
    t.then(Key::mouse(row - 3, ncol));  // not a button: ignored
    t.then(Key::mouse(nrow, ncol + 1));
  });
  EXPECT_EQ(AVISOSN(ctx, "Pergunta", DialogKind::kYesNoIgnore), 'N');
  expect_screen_back();
}

// 60 'x' has no blank, so it is cut hard into 50 and 10. In the third element the last blank
// within 50 is the one after "palavras", so the 49 bytes after it form the next line.
TEST_F(DialogTest, MessageLinesBreakAtSemicolonsAndWrapAtFifty) {
  const auto lines = dialog_lines({"um;dois", std::string(60, 'x'), "palavras " + std::string(45, 'y') + " fim"});
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[0], "um");
  EXPECT_EQ(lines[1], "dois");
  EXPECT_EQ(lines[2], std::string(50, 'x'));
  EXPECT_EQ(lines[3], std::string(10, 'x'));
  EXPECT_EQ(lines[4], "palavras");
  EXPECT_EQ(lines[5], std::string(45, 'y') + " fim");
}

// A ";" of the program's text starts a line; one inside inserted data does not.
TEST_F(DialogTest, SemicolonsInsideInsertedDataStayOnTheirLine) {
  // Only the ";" after "falhou" splits the line; the one in the path was marked by dialog_data.
  const auto lines = dialog_lines({"A pasta " + dialog_data("/dados/a;b") + " falhou;Tente de novo."});
  EXPECT_EQ(lines, (std::vector<std::string>{"A pasta /dados/a;b falhou", "Tente de novo."}));
}

// 'f' presses the default "Fechar", and no "&" shows anywhere on the screen. 'b' presses the third
// caption, and Esc gives 0. The title, in code-page bytes, appears padded with blanks in the top
// border.
TEST_F(DialogTest, AlertReturnsTheButtonNumberAndDefaultsToFechar) {
  t.then([&] {
     EXPECT_GE(t.find("Linha 1").first, 0);
     EXPECT_EQ(t.find("Linha 2").first, t.find("Linha 1").first + 1);
     EXPECT_GE(t.find(" Fechar ").first, 0);
     EXPECT_LT(t.find("&").first, 0);
   }).then(Key::character('f'));
  EXPECT_EQ(ALERT(ctx, "Linha 1;Linha 2"), 1);
  expect_screen_back();

  t.then(Key::character('b'));
  EXPECT_EQ(ALERT(ctx, MessageLines{"x"}, {"&Um", "&Dois", "&Barra"}), 3);
  t.then(kEsc);
  EXPECT_EQ(ALERT(ctx, MessageLines{"x"}, {"&Um", "&Dois"}), 0);
  t.then([&] { EXPECT_GE(t.find(" Título ").first, 0); }).then(kEnter);
  EXPECT_EQ(ALERT(ctx, "x", {"&Um"}, cp("Título")), 1);
  expect_screen_back();
}

// The hot letter is stored upper-cased ("Sa&ir" gives 'I'); "&&" gives a literal "&" and no hot
// letter.
TEST(Captions, HotLetters) {
  EXPECT_EQ(parse_caption("&Fechar").text, "Fechar");
  EXPECT_EQ(parse_caption("&Fechar").hot, 'F');
  EXPECT_EQ(parse_caption("Sa&ir").hot, 'I');
  EXPECT_EQ(parse_caption("Ok").hot, 0);
  EXPECT_EQ(parse_caption("A&&B").text, "A&B");
  EXPECT_EQ(parse_caption("A&&B").hot, 0);
}

class ChoiceTest : public ::testing::Test {
 protected:
  // Four items on rows 1 to 4 of a plain window 12 columns wide at (5, 10).
  void SetUp() override {
    t.screen().clear(7);
    DEFINEJAN(ctx, 4, ctx.colours.COR_TEL1, ctx.colours.COR_TEL2, ctx.colours.COR_TEL3, 5, 10, 8, 21, WindowKind::kPlain);
    ABREJAN(ctx, 4);
    std::string items;
    // Each item is padded or cut to exactly 12 bytes, so the single string fills one 12-column
    // window row per item.
    for (const char* item : {" Gravar", " Terminar", " Calcular", " Fim"}) items += (item + std::string(12, ' ')).substr(0, 12);
    ESCRJAN(ctx, 4, items);
    // The letters line up with the items: G is item 1, T item 2, C item 3, F item 4.
    ctx.choice.OPCOES = "GTCF";
    ctx.choice.MENSMENU = {"Grava", "Termina", "Calcula", "Sai"};
  }
  // Window row item shows on screen row 4 + item; column 11 lies inside the highlighted width.
  int attr_of_item(int item) { return t.attr(4 + item, 11); }
  TestContext t;
  Context& ctx = t.ctx;
};

// 'c' is upper-cased to C, found at index 2, which gives item 3. Window 4 stays open because close
// defaults to 0.
TEST_F(ChoiceTest, LowerCaseHotLetterPicksAtOnce) {
  ctx.choice.POSVER = 1;
  t.then([&] {
     EXPECT_EQ(attr_of_item(1), ctx.colours.COR_ESCOL);
     EXPECT_EQ(attr_of_item(2), ctx.colours.COR_TEL1);
   }).then(Key::character('c'));
  EXPECT_EQ(ESC_OPCAO(ctx, 4, 4, 1, 12), 3);
  EXPECT_EQ(ctx.choice.POSVER, 3);
  EXPECT_EQ(ctx.choice.ULTPOS, 3);
  EXPECT_EQ(attr_of_item(3), ctx.colours.COR_ESCOL);
  EXPECT_EQ(attr_of_item(1), ctx.colours.COR_TEL1);
  EXPECT_TRUE(is_open(ctx, 4));
}

// The second call starts on the POSVER of 4 that the first left behind. Home goes to 1, Up is
// blocked there, and Down goes to 2.
TEST_F(ChoiceTest, ArrowsStopAtTheEnds) {
  ctx.choice.POSVER = 4;
  t.then(Key::plain(KeyCode::kDown)).then([&] { EXPECT_EQ(ctx.choice.POSVER, 4); }).then(kEnter);
  EXPECT_EQ(ESC_OPCAO(ctx, 4, 4, 1, 12), 4);
  t.then(Key::plain(KeyCode::kHome)).then(Key::plain(KeyCode::kUp)).then(Key::plain(KeyCode::kDown)).then(kEnter);
  EXPECT_EQ(ESC_OPCAO(ctx, 4, 4, 1, 12), 2);
  EXPECT_EQ(attr_of_item(2), ctx.colours.COR_ESCOL);
  EXPECT_EQ(attr_of_item(1), ctx.colours.COR_TEL1);
  t.then(Key::plain(KeyCode::kEnd)).then(kEnter);
  EXPECT_EQ(ESC_OPCAO(ctx, 4, 4, 1, 12), 4);
}

// Window 10 is opened first so the test can see ESC_OPCAO close the message slot. ULTPOS keeps
// item 2 while POSVER becomes 0.
TEST_F(ChoiceTest, EscGivesZeroAndClosesTheMessageWindowAndOnRequestTheList) {
  const Screen before = t.screen();
  ctx.choice.POSVER = 2;
  DEFINEJAN(ctx, 10, 30, 31, 31, 15, 10, 17, 30, WindowKind::kFramed);
  ABREJAN(ctx, 10);
  t.then(kEsc);
  EXPECT_EQ(ESC_OPCAO(ctx, 4, 4, 1, 12, 0, 1), 0);
  EXPECT_EQ(ctx.choice.POSVER, 0);
  EXPECT_EQ(ctx.choice.ULTPOS, 2);
  EXPECT_FALSE(is_open(ctx, 10));
  EXPECT_FALSE(is_open(ctx, 4));
  // POSVER 0 from the Esc starts the next list on item 1.
  ABREJAN(ctx, 4);
  t.then(kEnter);
  EXPECT_EQ(ESC_OPCAO(ctx, 4, 4, 1, 12), 1);
}

TEST_F(ChoiceTest, DescriptionsFollowTheCurrentItemCentred) {
  ctx.choice.POSVER = 1;
  // Centred on an 80-column status line: "Grava" has (80 - 5) / 2 = 37 blanks before it and 38
  // after; "Termina" has 36 before and 37 after.
  t.then([&] { EXPECT_EQ(t.row(24), std::string(37, ' ') + "Grava" + std::string(38, ' ')); })
      .then(Key::plain(KeyCode::kDown))
      .then([&] { EXPECT_EQ(t.row(24), std::string(36, ' ') + "Termina" + std::string(37, ' ')); })
      .then(kEnter);
  EXPECT_EQ(ESC_OPCAO(ctx, 4, 4, 1, 12, 0, 0, 1), 2);
}

TEST_F(ChoiceTest, AltAOpensTheCalculator) {
  int opened = 0;
  ctx.services.calculator = [&](Context& c) {
    ++opened;
    EXPECT_EQ(c.choice.QUALHLP, "NADA");
    EXPECT_EQ(c.choice.NADA, " ");
  };
  // POSVER is not set here; ESC_OPCAO still returns item 1 after Alt+A, and the calculator is
  // called exactly once.
  t.then(Key::alt('A')).then(kEnter);
  EXPECT_EQ(ESC_OPCAO(ctx, 4, 4, 1, 12), 1);
  EXPECT_EQ(opened, 1);
}

TEST_F(ChoiceTest, MarkerList) {
  t.then([&] { EXPECT_EQ(t.text(7, 10, 1), "*"); })
      .then(Key::plain(KeyCode::kEnd))
      .then([&] {
        EXPECT_EQ(t.text(7, 10, 1), " ");
        EXPECT_EQ(t.text(8, 10, 1), "*");
        EXPECT_EQ(t.attr(8, 10), ctx.colours.COR_TEL1);  // the window's colours stay
      })
      .then(kEnter);
  // Marker list with last 3, offset 1 and start 2: the "*" starts on screen row 7 and End moves it
  // to row 8. Writing the marker keeps the window's colours.
  EXPECT_EQ(ESC_ITEM(ctx, 4, 3, 1, 1, 2), 3);
  t.then(Key::plain(KeyCode::kDown)).then(Key::plain(KeyCode::kUp)).then(Key::plain(KeyCode::kUp)).then(kEsc);
  EXPECT_EQ(ESC_ITEM(ctx, 4, 3, 1, 1, 2), 0);
  t.then(Key::plain(KeyCode::kHome)).then(Key::plain(KeyCode::kUp)).then(kEnter);
  // The second run goes 2, 3, 2, 1 and ends with Esc, so it returns 0. The third starts on 3, Home
  // goes to 1, and Up is blocked there.
  EXPECT_EQ(ESC_ITEM(ctx, 4, 3, 1, 1, 3), 1);
}

}  // namespace
}  // namespace zep
