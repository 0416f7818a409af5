/*
 * Exercises the text-window routines against a simulated 25-row, 80-column screen: a numbered slot
 * is defined, then opened, written with colour-switch and repeat codes, highlighted, moved and
 * closed, and closing must bring every covered cell back. The test framework builds a fresh
 * fixture for each test, so the slots and saved screens start empty. Window kinds differ in how
 * many characters a row holds and in which extra cells, frame or shadow, they draw. In ESCRJAN and
 * ESCRLCOL, slot 0 writes the status row 24 instead of a defined window.
 */
#include "common/windows.h"

#include <gtest/gtest.h>

#include "common/test_context.h"

namespace zep {
namespace {

using test_support::cp;
using test_support::same_cells;
using test_support::Screen;
using test_support::TestContext;

class WindowsTest : public ::testing::Test {
 protected:
  TestContext t;
  // Declared after t, so t is already built when this reference binds to its member; the routines
  // and the checks then share one context.
  Context& ctx = t.ctx;
};

// "A", a switch to colour two, then "BC": A lands at column 10 in the first colour (30), and B and
// C at 11 and 12 in the second (31); last_text keeps the three characters without the code.
TEST_F(WindowsTest, ColourSwitchesTakeNoColumnAndLeaveTheLastText) {
  DEFINEJAN(ctx, 1, 30, 31, 63, 5, 10, 5, 20, WindowKind::kPlain);
  ABREJAN(ctx, 1);
  ESCRJAN(ctx, 1, std::string("A") + kColour2 + "BC");
  EXPECT_EQ(t.text(5, 10, 3), "ABC");
  EXPECT_EQ(t.attr(5, 10), 30);
  EXPECT_EQ(t.attr(5, 11), 31);
  EXPECT_EQ(t.attr(5, 12), 31);
  EXPECT_EQ(find_slot(ctx, 1)->last_text, "ABC");
}

TEST_F(WindowsTest, RepeatCodes) {
  // The repeat code is followed by a count byte and then the character to repeat, so a count of 5
  // before one box-drawing character gives five of them.
  EXPECT_EQ(XREP(std::string{kRepeat, '\x05'} + cp("─")), cp("─────"));
  // A count of 0 swallows the character after it, so "y" vanishes while the plain text around it
  // stays.
  EXPECT_EQ(XREP(REP(3) + "x-" + REP(0) + "y"), "xxx-");
  // The largest one-byte count, 255, is expanded in full.
  EXPECT_EQ(XREP(REP(255) + "=").size(), 255u);
  // A code 4 without its two bytes stays and shows nothing.
  EXPECT_EQ(XREP(std::string("ab") + kRepeat + "\x02"), std::string("ab") + kRepeat + "\x02");
  DEFINEJAN(ctx, 1, 30, 31, 63, 5, 10, 5, 30, WindowKind::kPlain);
  // ESCRJAN expands repeats before writing: "ab", four dashes and "c" fill columns 10 to 16,
  // column 17 stays blank, and last_text holds the expanded text.
  ESCRJAN(ctx, 1, "ab" + REP(4) + "-c");
  EXPECT_EQ(t.text(5, 10, 8), "ab----c ");
  EXPECT_EQ(find_slot(ctx, 1)->last_text, "ab----c");
}

// For each window kind, how many characters the first row takes before the text wraps.
struct WrapCase {
  WindowKind kind;
  int chars_on_first_row;
};

class WindowWrap : public WindowsTest, public ::testing::WithParamInterface<WrapCase> {};

// A window of width 10 (right = left + 10): kind 1 and 7 rows hold 9
// characters, kind 0 rows hold 11.
TEST_P(WindowWrap, WrapsByColumns) {
  const WrapCase c = GetParam();
  // Left 10 and right 20: a plain row spans columns 10 to 20 inclusive (11 characters); the other
  // kinds hold 9.
  DEFINEJAN(ctx, 3, 30, 31, 63, 5, 10, 9, 20, c.kind);
  const std::string text = "ABCDEFGHIJKLMNOP";
  ESCRJAN(ctx, 3, text);
  EXPECT_EQ(t.text(5, 10, c.chars_on_first_row), text.substr(0, c.chars_on_first_row));
  // The wrapped text continues on the next row at the same column 10 for every kind.
  EXPECT_EQ(t.text(6, 10, 3), text.substr(c.chars_on_first_row, 3));
}

INSTANTIATE_TEST_SUITE_P(Kinds, WindowWrap,
                         ::testing::Values(WrapCase{WindowKind::kPlain, 11}, WrapCase{WindowKind::kFramed, 9}, WrapCase{WindowKind::kFramedEdge, 9},
                                           WrapCase{WindowKind::kShadowed, 9}));

// With top 5, left 10, bottom 7 and right 20, the frame runs from row 4 to row 6 and from column 9
// to column 19, in colour two (31). This leaves one text row of nine columns, written in colour
// one (30).
TEST_F(WindowsTest, FramedKindDrawsItsFrameAroundTheTextInColourTwo) {
  DEFINEJAN(ctx, 4, 30, 31, 63, 5, 10, 7, 20, WindowKind::kFramed);
  ABREJAN(ctx, 4);
  EXPECT_EQ(t.text(4, 9, 11), "┌─────────┐");
  EXPECT_EQ(t.text(5, 9, 1), "│");
  EXPECT_EQ(t.text(5, 19, 1), "│");
  EXPECT_EQ(t.text(6, 9, 11), "└─────────┘");
  for (int c = 9; c <= 19; ++c) EXPECT_EQ(t.attr(4, c), 31);
  ESCRJAN(ctx, 4, "Texto    ");
  EXPECT_EQ(t.text(5, 9, 11), "│Texto    │");
  EXPECT_EQ(t.attr(5, 10), 30);
}

// This kind draws its frame on the rectangle itself: rows 3 to 5 and columns 0 to 4, leaving three
// inner columns.
TEST_F(WindowsTest, FramedEdgeKindDrawsOnTheRectangle) {
  DEFINEJAN(ctx, 2, 30, 31, 63, 3, 0, 5, 4, WindowKind::kFramedEdge);
  ABREJAN(ctx, 2);
  EXPECT_EQ(t.text(3, 0, 5), "┌───┐");
  EXPECT_EQ(t.text(4, 0, 1), "│");
  EXPECT_EQ(t.text(4, 4, 1), "│");
  EXPECT_EQ(t.text(5, 0, 5), "└───┘");
}

TEST_F(WindowsTest, ShadowedKindDrawsTheShadowRightAndBelow) {
  t.screen().clear(7);
  // Rows 2 to 4 (6 after the two shadow rows), columns 5 to 14: text rows of 8.
  DEFINEJAN(ctx, 7, 48, 112, 7, 2, 5, 4, 14, WindowKind::kShadowed);
  // Defining a shadowed window stores a bottom two rows lower, 4 becoming 6.
  EXPECT_EQ(find_slot(ctx, 7)->bottom, 6);
  ABREJAN(ctx, 7);
  ESCRJAN(ctx, 7, "11111111222222223333333");  // the third row one short
  // The text keeps colour one (48), and the shadow cells take colour three (7). Column 15 and row
  // 6 are left as they were, though bottom reports 6.
  EXPECT_EQ(t.text(2, 5, 10), "11111111  ");
  EXPECT_EQ(t.text(3, 5, 10), "22222222░░");
  EXPECT_EQ(t.text(4, 5, 10), "3333333░░ ");
  EXPECT_EQ(t.text(5, 5, 10), " ░░░░░░░░░");
  EXPECT_EQ(t.attr(3, 13), 7);
  EXPECT_EQ(t.attr(3, 12), 48);
  EXPECT_EQ(t.attr(5, 14), 7);
  EXPECT_EQ(t.text(5, 15, 1), " ");
  EXPECT_EQ(t.text(6, 5, 10), "          ");
}

// Opening a slot that is already open pushes no second saved screen, so one close restores the
// screen as it was before the first open, for every kind.
TEST_F(WindowsTest, ReopeningAnOpenSlotAndClosingOnceRestoresTheOriginalScreen) {
  t.paint_background();
  const Screen before = t.screen();
  for (WindowKind kind : {WindowKind::kPlain, WindowKind::kFramed, WindowKind::kFramedEdge, WindowKind::kShadowed}) {
    SCOPED_TRACE(static_cast<int>(kind));
    DEFINEJAN(ctx, 5, 30, 31, 63, 8, 20, 12, 50, kind);
    ABREJAN(ctx, 5);
    ESCRJAN(ctx, 5, std::string(60, 'X'));
    ABREJAN(ctx, 5);
    ESCRJAN(ctx, 5, std::string(50, 'Y'));
    EXPECT_EQ(ctx.windows.saved_screens.size(), 1u);
    FECHAJAN(ctx, 5);
    EXPECT_TRUE(same_cells(t.screen(), before));
    EXPECT_FALSE(is_open(ctx, 5));
    FECHAJAN(ctx, 5);  // not open: nothing happens
    EXPECT_TRUE(same_cells(t.screen(), before));
  }
}

// A text longer than its window stops at the edge of what closing restores
// (the rows saved for its kind), so it never leaves cells behind.
TEST_F(WindowsTest, TextLongerThanItsWindowDoesNotSpillPastTheSavedCells) {
  t.paint_background();
  const Screen before = t.screen();
  for (WindowKind kind : {WindowKind::kPlain, WindowKind::kFramed, WindowKind::kFramedEdge, WindowKind::kShadowed}) {
    SCOPED_TRACE(static_cast<int>(kind));
    // A thousand characters is far more than the window holds; closing must still restore every
    // cell.
    DEFINEJAN(ctx, 5, 30, 31, 63, 8, 20, 10, 50, kind);
    ABREJAN(ctx, 5);
    ESCRJAN(ctx, 5, std::string(1000, 'X'));
    EXPECT_EQ(t.text(8, 20, 3), "XXX");
    FECHAJAN(ctx, 5);
    EXPECT_TRUE(same_cells(t.screen(), before));
  }
}

// Each open saves the cells beneath it and each close restores them, so closing in reverse order
// undoes both overlapping windows.
TEST_F(WindowsTest, OverlappingWindowsClosedInReverseOrderRestoreEverything) {
  t.paint_background();
  const Screen before = t.screen();
  DEFINEJAN(ctx, 3, 30, 31, 63, 2, 2, 10, 40, WindowKind::kFramed);
  DEFINEJAN(ctx, 4, 48, 112, 7, 5, 20, 15, 60, WindowKind::kShadowed);
  ABREJAN(ctx, 3);
  ESCRJAN(ctx, 3, std::string(300, '3'));
  ABREJAN(ctx, 4);
  ESCRJAN(ctx, 4, std::string(500, '4'));
  FECHAJAN(ctx, 4);
  FECHAJAN(ctx, 3);
  EXPECT_TRUE(same_cells(t.screen(), before));
}

TEST_F(WindowsTest, WindowsPastTheScreenEdgeAreClipped) {
  t.paint_background();
  const Screen before = t.screen();
  // Rows 22 to 26 and columns 70 to 85 reach past row 24 and column 79; drawing, writing and
  // restoring stay within the screen.
  DEFINEJAN(ctx, 6, 30, 31, 63, 22, 70, 26, 85, WindowKind::kShadowed);
  ABREJAN(ctx, 6);
  ESCRJAN(ctx, 6, std::string(400, 'Z'));
  EXPECT_EQ(t.text(22, 70, 10), "ZZZZZZZZZZ");
  FECHAJAN(ctx, 6);
  EXPECT_TRUE(same_cells(t.screen(), before));
}

TEST_F(WindowsTest, HighlightRewritesPartOfTheLastText) {
  DEFINEJAN(ctx, 4, 30, 31, 63, 3, 0, 6, 19, WindowKind::kPlain);  // 20 columns wide
  ESCRJAN(ctx, 4, "abcdefghijklmnopqrstABCDEFGHIJKLMNOPQRST");
  // With rows of 20, text row 2 and column 3 address character (2-1)*20+3 = 23, "C", shown at
  // screen row 3+1 and column 0+2. Five cells from there take attribute 79 and keep their
  // characters.
  ESCRATR(ctx, 4, 2, 3, 79, 5);  // characters 23 to 27
  EXPECT_EQ(t.text(4, 2, 5), "CDEFG");
  for (int c = 2; c < 7; ++c) EXPECT_EQ(t.attr(4, c), 79);
  EXPECT_EQ(t.attr(4, 1), 30);
  EXPECT_EQ(t.attr(4, 7), 30);
  // Framed windows count rows of right - left - 1 characters.
  DEFINEJAN(ctx, 5, 30, 31, 63, 10, 10, 14, 20, WindowKind::kFramed);  // rows of 9
  ESCRJAN(ctx, 5, "123456789abcdefghi");
  // Rows of 9: row 2, column 1 is character 10, "a", shown at screen row 11 and column 10.
  ESCRATR(ctx, 5, 2, 1, 79, 3);
  EXPECT_EQ(t.text(11, 10, 3), "abc");
  EXPECT_EQ(t.attr(11, 10), 79);
}

TEST_F(WindowsTest, WriteAtPositionKeepsTheScreenColoursAndTheLastText) {
  DEFINEJAN(ctx, 4, 30, 31, 63, 3, 10, 6, 30, WindowKind::kPlain);
  ESCRJAN(ctx, 4, std::string("ab") + kColour2 + "cdefg");
  // Row 1 and column 2 land at screen row 3 and column 11. The characters are replaced, but each
  // cell keeps the attribute it had, and last_text stays the text ESCRJAN wrote.
  ESCRLCOL(ctx, 4, 1, 2, "XYZ");
  EXPECT_EQ(t.text(3, 10, 7), "aXYZefg");
  EXPECT_EQ(t.attr(3, 11), 30);
  EXPECT_EQ(t.attr(3, 12), 31);
  EXPECT_EQ(find_slot(ctx, 4)->last_text, "abcdefg");
  // Cut at the right edge of the screen.
  ESCRLCOL(ctx, 4, 2, 68, "0123456789");
  EXPECT_EQ(t.text(4, 77, 3), "012");
}

TEST_F(WindowsTest, StatusLine) {
  ctx.colours.COR_TEL1 = 112;  // the status line does not follow the colour settings
  t.screen().fill(24, 0, 24, 79, 'q', 7);
  // Writing spaces, or an empty text, clears the whole row 24 to spaces in attribute 30, whatever
  // was there before.
  ESCRJAN(ctx, 0, "     ");
  EXPECT_EQ(t.row(24), std::string(80, ' '));
  for (int c = 0; c < 80; ++c) ASSERT_EQ(t.attr(24, c), 30);
  t.screen().fill(24, 0, 24, 79, 'q', 7);
  ESCRJAN(ctx, 0, "");
  EXPECT_EQ(t.row(24), std::string(80, ' '));

  // On the status row, colour three gives the same attribute as colour two, 31, and colour one
  // goes back to 30.
  ESCRJAN(ctx, 0, std::string("ab") + kColour2 + "c" + kColour3 + "d" + kColour1 + "e");
  EXPECT_EQ(t.text(24, 0, 5), "abcde");
  EXPECT_EQ(t.attr(24, 1), 30);
  EXPECT_EQ(t.attr(24, 2), 31);
  EXPECT_EQ(t.attr(24, 3), 31);
  EXPECT_EQ(t.attr(24, 4), 30);

  // Writing at a column keeps the row's colours; switches take no column.
  ESCRLCOL(ctx, 0, 99, 2, std::string("X") + kColour2 + "Y");
  EXPECT_EQ(t.text(24, 0, 5), "abXYe");
  EXPECT_EQ(t.attr(24, 2), 31);
  EXPECT_EQ(t.attr(24, 3), 31);
}

TEST_F(WindowsTest, MovingAWindowRedrawsItAndRestoresItsOldPlace) {
  t.paint_background();
  const Screen before = t.screen();
  DEFINEJAN(ctx, 6, 30, 31, 63, 5, 10, 7, 20, WindowKind::kFramed);
  ABREJAN(ctx, 6);
  ESCRJAN(ctx, 6, "ABCDEFGHI");
  // A step of 2 moves the window one cell, so after both moves the text starts at (6,11) and the
  // frame's corner at (5,10). Closing restores both the old and the new place.
  MOVEVER(ctx, 6, 2);  // down
  MOVEHOR(ctx, 6, 2);  // right
  EXPECT_EQ(t.text(6, 11, 9), "ABCDEFGHI");
  EXPECT_EQ(t.text(5, 10, 11), "┌─────────┐");
  FECHAJAN(ctx, 6);
  EXPECT_TRUE(same_cells(t.screen(), before));
}

TEST_F(WindowsTest, MovesBeyondTheScreenAreRefused) {
  DEFINEJAN(ctx, 6, 30, 31, 63, 0, 0, 3, 9, WindowKind::kPlain);
  ABREJAN(ctx, 6);
  ESCRJAN(ctx, 6, "abc");
  const Screen before = t.screen();
  // On a window at row 0 and column 0, code 129 is refused: the position and the screen stay
  // unchanged.
  MOVEVER(ctx, 6, 129);
  MOVEHOR(ctx, 6, 129);
  EXPECT_EQ(find_slot(ctx, 6)->top, 0);
  EXPECT_EQ(find_slot(ctx, 6)->left, 0);
  EXPECT_TRUE(same_cells(t.screen(), before));
  DEFINEJAN(ctx, 7, 30, 31, 63, 20, 70, 25, 80, WindowKind::kPlain);
  // A window already at bottom 25 and right 80 keeps its bounds when asked to move by 2.
  MOVEVER(ctx, 7, 2);
  MOVEHOR(ctx, 7, 2);
  EXPECT_EQ(find_slot(ctx, 7)->bottom, 25);
  EXPECT_EQ(find_slot(ctx, 7)->right, 80);
}

TEST_F(WindowsTest, UndefinedSlotsAreIgnored) {
  t.paint_background();
  const Screen before = t.screen();
  // Slot 9 was never defined, so every routine on it leaves the screen alone. Defining slot 0
  // creates no record either.
  ABREJAN(ctx, 9);
  ESCRJAN(ctx, 9, "x");
  ESCRLCOL(ctx, 9, 1, 1, "x");
  ESCRATR(ctx, 9, 1, 1, 79, 3);
  REDFATR(ctx, 9, 1, 79);
  MOVEVER(ctx, 9, 2);
  FECHAJAN(ctx, 9);
  DEFINEJAN(ctx, 0, 30, 31, 63, 1, 1, 2, 2, WindowKind::kPlain);
  EXPECT_TRUE(same_cells(t.screen(), before));
  EXPECT_TRUE(ctx.windows.slots.empty());
  EXPECT_TRUE(ctx.windows.saved_screens.empty());
}

TEST_F(WindowsTest, RedefiningKeepsOneRecordAndEmptiesTheLastText) {
  DEFINEJAN(ctx, 4, 30, 31, 63, 1, 1, 2, 9, WindowKind::kPlain);
  ESCRJAN(ctx, 4, "abc");
  // Redefining replaces the record in place and empties last_text; the first colour becomes 48.
  REDEFJAN(ctx, 4, 48, 112, 7, 3, 3, 5, 9, WindowKind::kFramed);
  ASSERT_EQ(ctx.windows.slots.size(), 1u);
  EXPECT_EQ(ctx.windows.slots[0].last_text, "");
  EXPECT_EQ(ctx.windows.slots[0].colour[0], 48);
  // Colour number 2 is stored at index 1 of the colour array.
  REDFATR(ctx, 4, 2, 79);
  EXPECT_EQ(ctx.windows.slots[0].colour[1], 79);
  DEFINEJAN(ctx, 10, 30, 31, 63, 1, 1, 2, 9, WindowKind::kPlain);
  REDFATR(ctx, 0, 3, 15);  // 0 stands for the message window
  EXPECT_EQ(find_slot(ctx, 10)->colour[2], 15);
}

TEST_F(WindowsTest, StartSlots) {
  // Slots 1 to 10 are all defined with the same colours, rectangle and shadowed kind.
  define_start_slots(ctx);
  ASSERT_EQ(ctx.windows.slots.size(), 10u);
  for (int n = 1; n <= 10; ++n) {
    const WindowSlot* w = find_slot(ctx, n);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->colour[0], 48);
    EXPECT_EQ(w->colour[1], 112);
    EXPECT_EQ(w->colour[2], 7);
    EXPECT_EQ(w->top, 1);
    EXPECT_EQ(w->left, 5);
    EXPECT_EQ(w->bottom, 8);
    EXPECT_EQ(w->right, 12);
    EXPECT_EQ(w->kind, WindowKind::kShadowed);
  }
}

TEST(Achacor, ColourPairsOfAttributes) {
  const std::pair<int, const char*> cases[] = {
      {30, "GR+/B"}, {31, "W+/B"}, {63, "W+/BG"}, {112, "N/W"}, {78, "GR+/R"}, {79, "W+/R"},
      {15, "W+/N"},  {28, "R+/B"}, {48, "N/BG"},  {7, "W/N"},   {0, "N/N"},   {248, "N+/W*"}};
  for (const auto& [attr, pair] : cases) {
    EXPECT_EQ(ACHACOR(attr), pair) << attr;
    // Each attribute turns into its colour pair and parses back to the same number, including 0
    // and the high value 248.
    EXPECT_EQ(runtime::terminal::parse_colour_pair(ACHACOR(attr)), attr) << attr;
  }
}

TEST_F(WindowsTest, FillScreen) {
  // Every cell of the screen gets the given character and the attribute parsed from "W+/B", which
  // is 31 by the pairs above.
  ENCHETELA(ctx, cp("░")[0], "W+/B");
  EXPECT_EQ(t.text(0, 0, 3), "░░░");
  EXPECT_EQ(t.text(24, 77, 3), "░░░");
  EXPECT_EQ(t.attr(12, 40), 31);
}

}  // namespace
}  // namespace zep
