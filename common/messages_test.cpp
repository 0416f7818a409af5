/*
 * Drives MENS through each mode on a headless screen. Keys and mid-dialog screen checks are queued
 * before each call, because they are fed only when MENS waits. The tests check geometry derived
 * from the sizing rule, frame and text colours, and reuse of an open progress window. The closing
 * modes must leave the screen under the window exactly as it was. Most cases use code 13 (framed,
 * left open) and close slot 10 by hand.
 */
#include "common/messages.h"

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

class MensTest : public ::testing::Test {
 protected:
  TestContext t;
  Context& ctx = t.ctx;
};

TEST_F(MensTest, ProgressNoteStandsRightAlignedInAFrame) {
  t.screen().clear(7);
  // Seven characters give W = 9 and left = 75 - 9 = 66. The framed text row is W - 1 = 8 wide, so
  // one blank pads it.
  MENS(ctx, 13, "Aguarde");
  // W = 9: columns 66 to 75, the frame one column left of the text.
  EXPECT_EQ(t.text(19, 65, 10), "┌────────┐");
  EXPECT_EQ(t.text(20, 65, 10), "│Aguarde │");
  EXPECT_EQ(t.text(21, 65, 10), "└────────┘");
  EXPECT_EQ(t.attr(19, 65), ctx.colours.COR_TEL2);
  EXPECT_EQ(t.attr(20, 66), ctx.colours.COR_TEL1);
  EXPECT_EQ(t.attr(20, 73), ctx.colours.COR_TEL1);  // the padding covers the area
  EXPECT_TRUE(is_open(ctx, 10));
  EXPECT_EQ(ctx.windows.TAM_OLD, 9);
  EXPECT_EQ(ctx.windows.NL_OLD, 1);
  EXPECT_EQ(ctx.windows.CONT_OLD, WindowKind::kFramed);
}

TEST_F(MensTest, ProgressNoteOfTheSameSizeIsWrittenIntoTheOpenWindow) {
  t.paint_background();
  const Screen before = t.screen();
  MENS(ctx, 13, "Lendo 1");
  // Same width, lines and kind while the window is still open, so the second note is written in
  // place; only one screen is saved.
  MENS(ctx, 13, "Lendo 2");
  EXPECT_EQ(t.text(20, 66, 8), "Lendo 2 ");
  ASSERT_EQ(ctx.windows.saved_screens.size(), 1u);
  FECHAJAN(ctx, 10);
  EXPECT_EQ(ctx.windows.TAM_OLD, 0);
  EXPECT_TRUE(same_cells(t.screen(), before));
  // Closed: the same call opens it again (and closing restores again).
  MENS(ctx, 13, "Lendo 3");
  EXPECT_TRUE(is_open(ctx, 10));
  EXPECT_EQ(t.text(20, 65, 10), "│Lendo 3 │");
  FECHAJAN(ctx, 10);
  EXPECT_TRUE(same_cells(t.screen(), before));
}

TEST_F(MensTest, ALongerNoteReplacesTheOpenWindow) {
  t.paint_background();
  const Screen before = t.screen();
  MENS(ctx, 13, "Curto");
  // The longer note gives W = 19 and left 56, and the window is opened anew. Still only one saved
  // screen remains, and closing brings back the original background.
  MENS(ctx, 13, "Bem mais comprido");
  EXPECT_EQ(t.text(20, 55, 19), "│Bem mais comprido ");
  EXPECT_EQ(ctx.windows.saved_screens.size(), 1u);
  FECHAJAN(ctx, 10);
  EXPECT_TRUE(same_cells(t.screen(), before));
}

TEST_F(MensTest, SevenLinesOf139CharactersGetA21ColumnWindow) {
  std::string text;
  for (int i = 0; i < 139; ++i) text += static_cast<char>('A' + i % 26);
  // W = 141; with 7 lines, 141 / 7 + 1 = 21. Rows of 20 hold 140 characters, so 139 needs no extra
  // column. The pad is 147 - 139 = 8, which exceeds 7, so it drops to 0. The slot spans rows 5 to
  // 5 + 7 + 1.
  MENS(ctx, 13, text, {.row = 5, .column = 10, .lines = 7});
  const WindowSlot* w = find_slot(ctx, 10);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->right - w->left, 21);
  EXPECT_EQ(w->top, 5);
  EXPECT_EQ(w->bottom, 13);
  // Rows of 20 characters inside a frame 22 columns wide.
  EXPECT_EQ(t.text(4, 9, 22), "┌────────────────────┐");
  EXPECT_EQ(t.text(5, 10, 20), "ABCDEFGHIJKLMNOPQRST");
  EXPECT_EQ(t.text(6, 10, 20), "UVWXYZABCDEFGHIJKLMN");
  EXPECT_EQ(t.text(11, 10, 20), text.substr(120, 19) + " ");
  EXPECT_EQ(t.text(12, 9, 22), "└────────────────────┘");
}

// Texts the sizing rule fits badly: a row's worth of blanks past the rows, or
// a text longer than its rows. The frame stays whole and the text is shown
// to its last character.
TEST_F(MensTest, SeveralLinesNeverSpillOntoTheFrame) {
  struct Case {
    int length, lines;
  } cases[] = {{140, 7}, {144, 7}, {61, 3}, {20, 2}};
  for (const auto& c : cases) {
    std::string text;
    for (int i = 0; i < c.length; ++i) text += static_cast<char>('A' + i % 26);
    MENS(ctx, 13, text, {.row = 5, .column = 10, .lines = c.lines});
    const WindowSlot* w = find_slot(ctx, 10);
    ASSERT_NE(w, nullptr);
    const int inner = w->right - w->left - 1;
    std::string bottom = "└";
    for (int i = 0; i < inner; ++i) bottom += "─";
    bottom += "┘";
    EXPECT_EQ(t.text(w->bottom - 1, w->left - 1, inner + 2), bottom) << c.length << "/" << c.lines;
    std::string shown;
    for (int r = w->top; r < w->bottom - 1; ++r) shown += t.text(r, w->left, inner);
    EXPECT_EQ(shown.substr(0, text.size()), text) << c.length << "/" << c.lines;
    FECHAJAN(ctx, 10);
  }
}

TEST_F(MensTest, ColumnRules) {
  struct Case {
    std::variant<std::monostate, int, std::string> column;
    int left;
  } cases[] = {{{}, 66}, {std::string("C"), 35}, {std::string("E"), 2}, {12, 12}, {std::string("x"), 66}};
  for (const auto& c : cases) {
    MENS(ctx, 13, "Aguarde", {.column = c.column});
    EXPECT_EQ(find_slot(ctx, 10)->left, c.left);
    FECHAJAN(ctx, 10);
  }
}

TEST_F(MensTest, ErrorMessageBeepsWaitsForAnyKeyAndCloses) {
  t.paint_background();
  const Screen before = t.screen();
  bool seen = false;
  t.then([&] {
     seen = true;
     // Fourteen characters give W = 16, left 59, frame from 58; any key, here F5, closes.
     EXPECT_EQ(t.text(20, 58, 17), "│Valor inválido │");
   }).then(Key::plain(KeyCode::kF5));
  EXPECT_EQ(std::get<std::string>(MENS(ctx, 11, cp("Valor inválido"))), "");
  EXPECT_TRUE(seen);
  // One error beep is four tones.
  EXPECT_EQ(t.backend.bells(), 4);
  EXPECT_TRUE(same_cells(t.screen(), before));
  EXPECT_TRUE(t.screen().cursor_visible());
}

TEST_F(MensTest, LetterMessageIgnoresOtherKeysAndAcceptsLowerCase) {
  t.paint_background();
  const Screen before = t.screen();
  // The x is not accepted and Enter and Esc are not characters, so all are skipped. The lower-case
  // s matches and comes back as S, as the accepted letters write it.
  t.then(Key::character('x')).then(Key::plain(KeyCode::kEnter)).then(Key::plain(KeyCode::kEsc)).then(Key::character('s'));
  const auto v = MENS(ctx, 12, "Confirma (S/N)?", {.accepted = "SN"});
  EXPECT_EQ(std::get<std::string>(v), "S");
  EXPECT_EQ(t.steps_left(), 0u);
  EXPECT_TRUE(same_cells(t.screen(), before));
  EXPECT_EQ(ctx.windows.TAM_OLD, 0);
  // Without accepted letters the first key ends the wait.
  t.then(Key::plain(KeyCode::kF3));
  EXPECT_EQ(std::get<std::string>(MENS(ctx, 12, "Tecle algo")), "");
  EXPECT_TRUE(same_cells(t.screen(), before));
}

TEST_F(MensTest, StatusLineMode) {
  t.screen().fill(24, 0, 24, 79, 'q', 7);
  MENS(ctx, 0, "Gravando");
  // Mode 0 opens no window: the text starts at column 1 and the rest of the row is blanked.
  EXPECT_EQ(t.row(24), " Gravando" + std::string(71, ' '));
  EXPECT_EQ(t.attr(24, 5), 30);
  MENS(ctx, 0, "Gravando", {.column = std::string("C")});
  EXPECT_EQ(t.row(24), std::string(36, ' ') + "Gravando" + std::string(36, ' '));
  MENS(ctx);
  EXPECT_EQ(t.row(24), std::string(80, ' '));
  // A centred text wider than the row is cut at column 80.
  MENS(ctx, 0, std::string(85, 'x'), {.column = std::string("C")});
  EXPECT_EQ(t.row(24), std::string(80, 'x'));
  EXPECT_TRUE(ctx.windows.saved_screens.empty());
}

TEST_F(MensTest, EmptyTextOnlyClearsTheStatusLine) {
  t.screen().fill(24, 0, 24, 79, 'q', 7);
  MENS(ctx, 13, "");
  EXPECT_EQ(t.row(24), std::string(80, ' '));
  EXPECT_TRUE(ctx.windows.saved_screens.empty());
}

TEST_F(MensTest, PromptPlacesTheFieldAfterTheTextAndReturnsTheValue) {
  t.paint_background();
  const Screen before = t.screen();
  runtime::Value name = std::string(5, ' ');
  // The five-character value adds five columns of room, so W = 12 and left 63. The field starts at
  // 63 + 5 + 1 = 69.
  t.then([&] {
     // "Nome:" and room for 5: W = 12, text columns 63 to 73.
     EXPECT_EQ(t.text(19, 62, 13), "┌───────────┐");
     EXPECT_EQ(t.text(20, 62, 7), "│Nome: ");
     EXPECT_EQ(t.screen().cursor_row(), 20);
     EXPECT_EQ(t.screen().cursor_col(), 69);
   })
      .type("abc")
      .then(Key::plain(KeyCode::kEnter));
  const auto v = MENS(ctx, 14, "Nome:", {.variable = &name, .picture = "@!"});
  EXPECT_EQ(std::get<std::string>(v), "ABC  ");
  EXPECT_EQ(std::get<std::string>(name), "ABC  ");
  EXPECT_TRUE(same_cells(t.screen(), before));
}

TEST_F(MensTest, PromptLeftWithEscReturnsZero) {
  runtime::Value rate = 1.5;
  t.type("2").then(Key::plain(KeyCode::kEsc));
  const auto v = MENS(ctx, 14, "Taxa:", {.variable = &rate, .width = 6, .picture = "@z 9.9999"});
  // Esc resets the variable to its type's empty value, whatever was typed or held before.
  EXPECT_EQ(std::get<double>(v), 0.0);
  EXPECT_EQ(std::get<double>(rate), 0.0);
  runtime::Value text = std::string("abc");
  t.then(Key::plain(KeyCode::kEsc));
  EXPECT_EQ(std::get<std::string>(MENS(ctx, 14, "Texto:", {.variable = &text})), "");
}

TEST_F(MensTest, PromptChecksTheValueEachTimeItIsLeft) {
  runtime::Value rate = 0.0;
  int checks = 0;
  auto above_one = [&](const runtime::Value& v) {
    ++checks;
    return std::get<double>(v) > 1;
  };
  // 1 fails the check, so Enter does not leave and the check has run once; Esc leaves without
  // another check.
  t.type("1").then(Key::plain(KeyCode::kEnter)).then([&] { EXPECT_EQ(checks, 1); });
  t.then(Key::plain(KeyCode::kEsc));
  EXPECT_EQ(std::get<double>(MENS(ctx, 14, "Taxa:", {.variable = &rate, .width = 6, .picture = "@z 9.9999", .valid = above_one})), 0.0);
  EXPECT_EQ(checks, 1);
  checks = 0;
  t.type("2.5").then(Key::plain(KeyCode::kEnter));
  EXPECT_DOUBLE_EQ(std::get<double>(MENS(ctx, 14, "Taxa:", {.variable = &rate, .width = 6, .picture = "@z 9.9999", .valid = above_one})), 2.5);
  EXPECT_EQ(checks, 1);
}

TEST_F(MensTest, ErrorBeepPlaysFourTonesPerRepetition) {
  BEEP_ERRO(ctx, 2);
  EXPECT_EQ(t.backend.bells(), 8);
}

}  // namespace
}  // namespace zep
