/*
 * Tests the calculator at two levels. The CalculatorMachine cases feed scripts of keys, written as
 * text and turned into Key values by keys(). They check the display, the operator column, the
 * beeps, the outcome, the accepted result and the memory register. The screen tests queue keys and
 * checks on a TestContext with t.then, run CALCULADORA or its callers over them, and compare the
 * screen with the one saved in SetUp to prove it is given back. calculator_value is checked apart
 * from the window, with a CalculatorState filled by hand.
 */
#include "maintenance/calculator.h"

#include <gtest/gtest.h>

#include "common/test_context.h"
#include "common/windows.h"

namespace zep {
namespace {

using test_support::Key;
using test_support::KeyCode;
using test_support::same_cells;
using test_support::TestContext;
using Outcome = CalculatorMachine::Outcome;

// Dereferences the parse without checking it, so every text given here must be a valid number.
Decimal D(const char* text) { return *Decimal::parse(text); }

// Keys written as text: '\n' Enter, '^' Ctrl+Enter, '\x1b' Esc, '\b'
// Backspace, '<' Left; anything else is typed.
std::vector<Key> keys(std::string_view script) {
  std::vector<Key> out;
  for (char c : script) {
    switch (c) {
      case '\n': out.push_back(Key::plain(KeyCode::kEnter)); break;
      case '^': out.push_back(Key::plain(KeyCode::kCtrlEnter)); break;
      case '\x1b': out.push_back(Key::plain(KeyCode::kEsc)); break;
      case '\b': out.push_back(Key::plain(KeyCode::kBackspace)); break;
      case '<': out.push_back(Key::plain(KeyCode::kLeft)); break;
      // Each other character is typed, so "m", "c" and "x" reach the machine as letters.
      default: out.push_back(Key::character(static_cast<std::uint8_t>(c))); break;
    }
  }
  return out;
}

// Mirrors the calculator's own trim_left, so displays compare without their right-aligned padding.
std::string trimmed(const std::string& s) {
  const std::size_t i = s.find_first_not_of(' ');
  return i == std::string::npos ? "" : s.substr(i);
}

// Each case starts a fresh machine and memory, so no case depends on the one before it.
TEST(CalculatorMachine, KeysAndWhatTheDisplayShows) {
  struct Case {
    const char* script;
    const char* display;  // leading blanks removed
    char mark;            // the operator column
    int beeps;
    Outcome last;
  } cases[] = {
      {"5+3*2=", "16", '=', 0, Outcome::kGoOn},
      {"7/2=", "3,5000", '=', 0, Outcome::kGoOn},
      {"7/0=", "******************", '=', 1, Outcome::kGoOn},
      {"7/0=^", "******************", '=', 1, Outcome::kClosed},  // no result after the error
      {"12+3^", "3", ' ', 0, Outcome::kAccepted},
      {"12+3=^", "15", '=', 0, Outcome::kAccepted},
      {"5+3=+2=", "2", '=', 0, Outcome::kGoOn},  // the operator after "=" starts from 0
      {"12345678901", "1.234.567.890", ' ', 1, Outcome::kGoOn},
      {"1.23456", "1,2345", ' ', 1, Outcome::kGoOn},
      {"1..5", "1,5000", ' ', 1, Outcome::kGoOn},
      {"1,5", "1,5000", ' ', 0, Outcome::kGoOn},
      {"12i", "-12", ' ', 0, Outcome::kGoOn},
      {"12.5I", "-12,5000", ' ', 0, Outcome::kGoOn},
      {"12.5\b", "0", ' ', 0, Outcome::kGoOn},  // back to whole numbers
      {"5+3c2=", "2", '=', 0, Outcome::kGoOn},
      {"5+3\n", "8", '=', 0, Outcome::kGoOn},
      {"9/3", "3", ' ', 0, Outcome::kGoOn},
      {"9/3-", "3,0000", '-', 0, Outcome::kGoOn},
      {"8/", "8", '\xf6', 0, Outcome::kGoOn},  // "÷" for division
      {"q", "0", ' ', 1, Outcome::kGoOn},
      {"7\x1b", "7", ' ', 0, Outcome::kClosed},
      {"7x", "7", ' ', 0, Outcome::kClosed},
      {"9999999999*9999999999*9999999999*9999999999=", "******************", '=', 1, Outcome::kGoOn},
  };
  // beeps counts the keys that beeped, not the sum of tones, because beeped() reports only the
  // last key.
  for (const auto& c : cases) {
    Decimal memory;
    CalculatorMachine m(memory);
    Outcome last = Outcome::kGoOn;
    int beeps = 0;
    for (const Key& k : keys(c.script)) {
      last = m.press(k);
      beeps += m.beeped();
    }
    std::string shown = trimmed(m.display());
    // Every error display is reduced to 18 asterisks, so the table does not depend on the
    // picture's template width.
    if (shown.find('*') != std::string::npos) shown = std::string(18, '*');
    EXPECT_EQ(shown, c.display) << c.script;
    EXPECT_EQ(m.operator_mark(), c.mark) << c.script;
    EXPECT_EQ(beeps, c.beeps) << c.script;
    EXPECT_EQ(last, c.last) << c.script;
  }
}

// Every script ends in Ctrl+Enter and must be accepted. Only the value kept in result() differs.
TEST(CalculatorMachine, AcceptedResults) {
  struct Case {
    const char* script;
    const char* result;
  } cases[] = {
      {"12+3^", "12"},
      {"12+3=^", "15"},
      {"7/2=^", "3.5"},
      {"7^", "7"},  // a number typed alone is what the display shows
      {"5+3=^", "8"},
      {"1/3=^", "0.333333333333"},  // kept unrounded; the field rounds it
  };
  for (const auto& c : cases) {
    Decimal memory;
    CalculatorMachine m(memory);
    Outcome last = Outcome::kGoOn;
    for (const Key& k : keys(c.script)) last = m.press(k);
    EXPECT_EQ(last, Outcome::kAccepted) << c.script;
    EXPECT_EQ(m.result(), D(c.result)) << c.script;
  }
}

// The memory is the caller's Decimal, checked after the machine is done with it, as
// CalculatorState would see it.
TEST(CalculatorMachine, MemoryRegister) {
  struct Case {
    const char* script;
    const char* memory;  // after the script
    bool mark;
    const char* display;
  } cases[] = {
      {"15=m+", "15", true, "15"},
      {"15=M+M+", "30", true, "15"},
      {"15=M-", "-15", true, "15"},
      {"15=M+MC", "0", false, "15"},
      {"15=M+0=MR", "15", true, "15"},
      {"2.5=M+C3MR", "2.5", true, "2,5000"},
      {"15=Mq", "0", false, "15"},  // any other key after M does nothing
  };
  for (const auto& c : cases) {
    Decimal memory;
    CalculatorMachine m(memory);
    int beeps = 0;
    for (const Key& k : keys(c.script)) {
      m.press(k);
      beeps += m.beeped();
    }
    EXPECT_EQ(memory, D(c.memory)) << c.script;
    EXPECT_EQ(m.memory_mark(), c.mark) << c.script;
    EXPECT_EQ(trimmed(m.display()), c.display) << c.script;
    // No key in these scripts beeps, including the "q" after "M".
    EXPECT_EQ(beeps, 0) << c.script;
  }
}

class CalculatorScreenTest : public ::testing::Test {
 protected:
  // The background is painted and the cursor shown first, so that the comparison proves
  // CALCULADORA restores both.
  void SetUp() override {
    t.paint_background();
    t.screen().show_cursor(true);
    before = t.screen();
  }
  void feed(std::string_view script) {
    for (const Key& k : keys(script)) t.then(k);
  }
  // The display line of a window whose top-left corner is (row, col).
  std::string display_line(int row, int col) { return t.text(row + 1, col + 1, 24); }

  TestContext t;
  Context& ctx = t.ctx;
  test_support::Screen before;
  CalculatorState state;
};

// The default state opens the window at row 5, column 10. Its display line is row 6 from column
// 11.
TEST_F(CalculatorScreenTest, DrawsTheWindowAndGivesTheScreenBack) {
  feed("12+3");
  t.then([&] {
    EXPECT_EQ(t.text(5, 10, 26), "┌────────────────────────┐");
    EXPECT_EQ(t.text(9, 10, 26), "│Mr │Mc │M- │M+ │ ^Enter │");
    EXPECT_EQ(t.text(17, 10, 26), "│ 0 │ . │ = │ / │ I +/-  │");
    EXPECT_EQ(t.text(18, 10, 26), "└───┴───┴───┴───┴────────┘");
    EXPECT_EQ(display_line(5, 10), std::string(16, ' ') + "3" + std::string(7, ' '));
    EXPECT_FALSE(t.screen().cursor_visible());
  });
  feed("=");
  // After "=", the result 15 is shown with "=" in the operator column.
  t.then([&] { EXPECT_EQ(display_line(5, 10), std::string(15, ' ') + "15" + std::string(6, ' ') + "="); });
  feed("^");
  // CALCULADORA consumes the queued keys and checks. steps_left() of 0 confirms that every one
  // ran.
  EXPECT_TRUE(CALCULADORA(ctx, state, 9, state.row, state.col));
  EXPECT_EQ(state.result, D("15"));
  EXPECT_EQ(state.shown, "15");
  EXPECT_EQ(t.steps_left(), 0u);
  EXPECT_TRUE(same_cells(t.screen(), before));
  EXPECT_TRUE(t.screen().cursor_visible());
}

// The error display is 3 blanks before the asterisks and "=" at the end. Ctrl+Enter on the error
// closes with false and adds no bell.
TEST_F(CalculatorScreenTest, DivisionByZeroBeepsAndGivesNoResult) {
  feed("7/0=");
  t.then([&] {
    EXPECT_EQ(display_line(5, 10), "   " + std::string(14, '*') + std::string(6, ' ') + "=");
    EXPECT_EQ(t.backend.bells(), 1);
  });
  feed("^");
  EXPECT_FALSE(CALCULADORA(ctx, state, 9, state.row, state.col));
  EXPECT_EQ(t.backend.bells(), 1);
}

TEST_F(CalculatorScreenTest, MemoryAndPositionLastFromOneOpeningToTheNext) {
  // Left to the screen's edge: ten steps, the eleventh does nothing.
  feed("15=M+");
  // From column 10, ten Left keys reach column 0; the eleventh fails the left-edge test and does
  // nothing.
  feed(std::string(11, '<'));
  t.then([&] { EXPECT_EQ(t.text(5, 0, 3), "┌──"); });
  feed("\x1b");
  EXPECT_FALSE(CALCULADORA(ctx, state, 9, state.row, state.col));
  EXPECT_EQ(state.memory, D("15"));
  EXPECT_EQ(state.row, 5);
  EXPECT_EQ(state.col, 0);
  EXPECT_TRUE(same_cells(t.screen(), before));

  // The next opening is where it was left; the mark shows after the first
  // operation, and M R brings 15 back.
  t.then([&] { EXPECT_EQ(display_line(5, 0), std::string(16, ' ') + "0" + std::string(7, ' ')); });
  feed("1+");
  t.then([&] { EXPECT_EQ(display_line(5, 0), "M" + std::string(15, ' ') + "1" + std::string(6, ' ') + "+"); });
  // MR types 15 as the second number, so 1 + 15 = 16.
  feed("MR=^");
  EXPECT_TRUE(CALCULADORA(ctx, state, 9, state.row, state.col));
  EXPECT_EQ(state.result, D("16"));
}

TEST_F(CalculatorScreenTest, StaysOnTheScreen) {
  // Row and column beyond the limits are brought back: the window ends on
  // row 24; Down there does nothing.
  t.then(Key::plain(KeyCode::kDown));
  t.then([&] { EXPECT_EQ(t.text(24, 48, 26), "└───┴───┴───┴───┴────────┘"); });
  feed("\x1b");
  // (20, 70) is clamped to (11, 48), so the bottom border is on row 24 and Down cannot move the
  // window further.
  EXPECT_FALSE(CALCULADORA(ctx, state, 9, 20, 70));
  EXPECT_EQ(state.row, 11);  // where it was left
  EXPECT_EQ(state.col, 48);
  EXPECT_TRUE(same_cells(t.screen(), before));
}

TEST_F(CalculatorScreenTest, AsTheProgramsServiceItPlacesNothing) {
  // Runs through the service object as other code would. The Left key moves the window from column
  // 10 to 9.
  ctx.services.calculator = calculator_service(state);
  feed("<2*3=^");
  ctx.services.calculator(ctx);
  EXPECT_EQ(state.col, 9);
  EXPECT_EQ(state.result, D("6"));
  EXPECT_TRUE(same_cells(t.screen(), before));
}

TEST(CalculatorValue, WhatTheFieldTakes) {
  struct Case {
    CalculatorField field;
    const char* result;
    const char* shown;
    bool taken;
    const char* text;  // for a text field
  } cases[] = {
      {{'N', 12, 2, ""}, "15", "15", true, nullptr},
      {{'N', 12, 2, ""}, "999999999.99", "999.999.999,9900", true, nullptr},
      {{'N', 12, 2, ""}, "1000000000", "1.000.000.000", false, nullptr},  // too wide: refused
      {{'N', 7, 2, ""}, "10000", "10.000", false, nullptr},
      {{'C', 12, 0, "Total   "}, "15", "15", true, "Total 15    "},
      {{'C', 8, 0, "Soma de lotes"}, "3,5000", "3,5000", true, "Soma de "},
      {{'D', 8, 0, ""}, "15", "15", false, nullptr},
      {{'L', 1, 0, ""}, "1", "1", false, nullptr},
  };
  for (const auto& c : cases) {
    CalculatorState s;
    // A text field uses only the shown string, so its result is left at 0 to prove that.
    s.result = c.field.type == 'C' ? Decimal() : D(c.result);
    s.shown = c.shown;
    const runtime::Result<CalculatorValue> v = calculator_value(c.field, s);
    // With width 12 and 2 decimals, nine integer digits fit and ten do not. At width 7, 10000 does
    // not fit, and "Soma de lotes 3,5000" is cut to 8 characters.
    ASSERT_EQ(v.is_ok(), c.taken) << c.result << " into " << c.field.type << c.field.width;
    if (!c.taken) continue;
    if (c.text == nullptr) {
      EXPECT_EQ(std::get<Decimal>(*v), D(c.result));
    } else {
      EXPECT_EQ(std::get<std::string>(*v), c.text);
    }
  }
}

TEST_F(CalculatorScreenTest, IntoTheFieldUnderTheCursor) {
  std::vector<CalculatorValue> taken;
  auto take = [&](const CalculatorValue& v) { taken.push_back(v); };

  // A date field: nothing opens, nothing is read.
  EXPECT_FALSE(calculator_into_field(ctx, state, {'D', 8, 0, ""}, take));
  // A date field is refused before any window is drawn, so the backend has shown nothing.
  EXPECT_EQ(t.backend.shows(), 0);

  feed("6*7=^");
  EXPECT_TRUE(calculator_into_field(ctx, state, {'N', 12, 2, ""}, take));
  ASSERT_EQ(taken.size(), 1u);
  EXPECT_EQ(std::get<Decimal>(taken[0]), D("42"));

  // Too wide for N 7,2: refused with a message, the field keeps its value.
  feed("99999*9=^");
  t.then([&] { EXPECT_GE(t.find("O resultado 899.991 não cabe neste campo.").first, 0); });
  t.then(Key::plain(KeyCode::kEnter));
  EXPECT_FALSE(calculator_into_field(ctx, state, {'N', 7, 2, ""}, take));
  EXPECT_EQ(taken.size(), 1u);
  EXPECT_EQ(t.steps_left(), 0u);
  EXPECT_TRUE(same_cells(t.screen(), before));
}

}  // namespace
}  // namespace zep
