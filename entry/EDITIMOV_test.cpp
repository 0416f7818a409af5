/*
 * Tests the property list's column checks, its two menus, and its editing through PropertiesList.
 * Each test queues terminal steps with t.then: keys, or lambdas that inspect the screen when the
 * code under test waits on the keyboard. It then expects steps_left() to be 0, so every queued
 * step was used. CTIPOATV set to "X" or to a blank picks the abroad or the home column set. Edits
 * are read back from area 12 with number().
 */
#include "entry/EDITIMOV.h"

#include <gtest/gtest.h>

#include "entry/editors_test_support.h"

namespace zep {
namespace {

using namespace test_support;  // NOLINT: the fixture, the keys and the helpers
using runtime::Value;

// One direct call of a column's valid check. It holds the column set (abroad), the value handed
// in, the text expected before the first key, the keys that answer it, the verdict and the value
// the check leaves behind.
struct CheckCase {
  const char* name;
  bool abroad;
  int column;  // 0-based
  Value typed;
  const char* shown;  // UTF-8 text on the screen when the first key is awaited; nullptr: no key
  std::vector<Key> keys;
  bool accepted;
  Value stored;
};

// Key::character takes a byte, and the cast makes the char-to-byte conversion explicit.
Key ch(char c) { return Key::character(static_cast<std::uint8_t>(c)); }

// Each "─" is three bytes in UTF-8, so n dashes make 3n bytes; frame rows are compared against
// this rather than a string of n single-byte characters.
std::string u8_dashes(int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += "─";
  return out;
}

TEST_F(EditorsTest, EachPropertyColumnChecksWithItsMessages) {
  const std::vector<CheckCase> cases = {
      {"code 11 kept", false, 0, 11.0, nullptr, {}, true, 11.0},
      {"code 19 kept", false, 0, 19.0, nullptr, {}, true, 19.0},
      {"code 7 opens the menu; Esc and other keys do nothing; 9 gives 19", false, 0, 7.0,
       "DIGITE UM DOS NUMEROS ACIMA", {kEsc, ch('7'), ch('9')}, true, 19.0},
      {"code 16 opens the menu; 0 gives 10", false, 0, 16.0, "0 - Agricultura - Cultivo do solo", {ch('0')}, true, 10.0},
      {"share 100.01 refused", false, 1, 100.01, "Confira a participação digitada. Essa não pode!", {kEnter}, false,
       100.01},
      {"share below 0 refused with the same message", false, 1, -0.01, "Confira a participação digitada. Essa não pode!",
       {kEnter}, false, -0.01},
      {"share 100 accepted", false, 1, 100.0, nullptr, {}, true, 100.0},
      {"share 0 accepted", false, 1, 0.0, nullptr, {}, true, 0.0},
      {"condition 6 kept", false, 2, 6.0, nullptr, {}, true, 6.0},
      {"condition 0 opens the menu; Esc does not close it", false, 2, 0.0, "DIGITE UM DOS NROS.",
       {kEsc, ch('7'), ch('3')}, true, 3.0},
      {"known country shown with Ok", true, 6, std::string("023"), "ARGENTINA", {kEnter}, true, std::string("023")},
      {"unknown country: the list's pick", true, 6, std::string("999"), "Nome do País", {kDown, kEnter}, true,
       std::string("586")},
      {"unknown country, Esc: three blanks", true, 6, std::string("999"), "PARAGUAI", {kEsc}, true,
       std::string("   ")},
      {"dollar value that the field holds", true, 9, 9999.99, nullptr, {}, true, 9999.99},
      {"dollar value the field cannot hold", true, 9, 10000.0, "O valor do dólar deve ficar entre 0,00 e 9.999,99.",
       {kEnter}, false, 10000.0},
      {"negative dollar value", true, 9, -1.0, "O valor do dólar", {kEnter}, false, -1.0},
  };
  for (const CheckCase& c : cases) {
    SCOPED_TRACE(c.name);
    // property_columns reads CTIPOATV, so the columns are rebuilt for every case after it is set.
    ctx.declaration.CTIPOATV = c.abroad ? "X" : " ";
    const auto columns = property_columns(ctx, links);
    ASSERT_LT(static_cast<std::size_t>(c.column), columns.size());
    // seen starts true when nothing must be shown, so EXPECT_TRUE(seen) only matters for cases
    // with a text. The inspection is queued before the keys so it runs at the first wait for a
    // key.
    bool seen = c.shown == nullptr;
    if (c.shown) t.then([&] { seen = shows(c.shown); });
    for (const Key& k : c.keys) t.then(k);
    // valid takes the Value by reference and may rewrite it: the menu answer 9 turns 7 into 19,
    // and Esc on an unknown country leaves three blanks.
    Value v = c.typed;
    ASSERT_TRUE(columns[static_cast<std::size_t>(c.column)].valid);
    EXPECT_EQ(columns[static_cast<std::size_t>(c.column)].valid(v).accept, c.accepted);
    EXPECT_EQ(v, c.stored);
    EXPECT_TRUE(seen);
    // Zero steps left proves the check read exactly the queued keys, no more and no fewer.
    EXPECT_EQ(t.steps_left(), 0u);
  }
}

// The two menus stand inside their frames: the exploration menu's eight
// lines of 42 characters from row 10, column 10 with the frame around
// them; the condition menu's seven lines below the cursor's row.
TEST_F(EditorsTest, MenusStandInsideTheirFrames) {
  // Width 44 is the 42 inner characters plus the two frame characters; rows 9 and 18 are the
  // frame, and rows 16 and 17 are the last option and the prompt.
  t.then([&] {
    EXPECT_EQ(t.text(9, 9, 44), "┌" + std::string(u8_dashes(42)) + "┐");
    EXPECT_EQ(t.text(16, 9, 44), "│9 - Outras                                │");
    EXPECT_EQ(t.text(17, 9, 44), "│      DIGITE UM DOS NUMEROS ACIMA         │");
    EXPECT_EQ(t.text(18, 9, 44), "└" + std::string(u8_dashes(42)) + "┘");
  });
  // '9' answers 19, as in the check case of code 7.
  t.then(ch('9'));
  EXPECT_EQ(exploration_menu(ctx), 19);
  // With the cursor on row 12, the condition menu's frame runs from row 13 to row 21, nine rows in
  // all.
  ctx.console.screen().set_cursor(12, 30);
  t.then([&] {
    EXPECT_EQ(t.text(13, 19, 22), "┌" + std::string(u8_dashes(20)) + "┐");
    EXPECT_EQ(t.text(19, 19, 22), "│6 - Outros          │");
    EXPECT_EQ(t.text(20, 19, 22), "│DIGITE UM DOS NROS. │");
    EXPECT_EQ(t.text(21, 19, 22), "└" + std::string(u8_dashes(20)) + "┘");
  });
  t.then(ch('6'));
  EXPECT_EQ(condition_menu(ctx, 12), 6);
  // Near the bottom the menu stands above the cursor's row, its frame too.
  t.then([&] {
    EXPECT_EQ(t.text(10, 19, 22), "┌" + std::string(u8_dashes(20)) + "┐");
    EXPECT_EQ(t.text(18, 19, 22), "└" + std::string(u8_dashes(20)) + "┘");
  });
  t.then(ch('1'));
  // Drawn below row 19, the nine-row frame would run to row 28. It stands above instead, on rows
  // 10 to 18.
  EXPECT_EQ(condition_menu(ctx, 19), 1);
}

TEST_F(EditorsTest, PropertyColumnsFollowTheActivityLocation) {
  auto headings = [&] {
    std::vector<std::string> h;
    // Headings are held in the console's codepage and converted so they compare against UTF-8
    // literals.
    for (const auto& c : property_columns(ctx, links)) h.push_back(runtime::codepage::to_utf8(c.heading));
    return h;
  };
  // The home layout has seven columns; the trailing blanks of "Local do Imóvel   " are part of the
  // heading.
  EXPECT_EQ(headings(), (std::vector<std::string>{"Cod", "% Part", "Cond", "Nome do Imóvel", "Local do Imóvel   ",
                                                  "Area (ha)", "Nro.R.Fed"}));
  ctx.declaration.CTIPOATV = "X";
  const auto abroad = headings();
  ASSERT_EQ(abroad.size(), 13u);
  EXPECT_EQ(abroad[6], "País");
  EXPECT_EQ(abroad[12], "Opc.20% em R$ ");
  // The computed columns are not entered; the status line says why.
  const auto columns = property_columns(ctx, links);
  // Columns 10 to 12 are computed: when() answers false, so the browse does not enter them.
  // Calling it writes the reason to row 24.
  for (int c = 10; c <= 12; ++c) {
    ASSERT_TRUE(columns[static_cast<std::size_t>(c)].when);
    EXPECT_FALSE(columns[static_cast<std::size_t>(c)].when());
  }
  EXPECT_NE(t.row(24).find("Os valores aqui são calculados. Não se pode editar."), std::string::npos);
}

TEST_F(EditorsTest, MissingCountryTableIsToldAndTheCodeKept) {
  (void)engine.area(60).close();
  std::filesystem::remove(dir_ / "TABPAIS.dbf");
  ctx.declaration.CTIPOATV = "X";
  Value v = std::string("023");
  // Without the table the check still accepts, leaves the code unchanged and tells the missing
  // file on row 24; pick_code then fails.
  EXPECT_TRUE(property_columns(ctx, links)[6].valid(v).accept);
  EXPECT_EQ(v, Value(std::string("023")));
  EXPECT_NE(t.row(24).find("Arquivo TABPAIS não localizado!"), std::string::npos);
  EXPECT_FALSE(pick_code(ctx, CodeTable::kCountries));
}

TEST_F(EditorsTest, ShareOverAHundredIsRefusedInTheListAndAHundredTaken) {
  // row() adds a record to area 12 with these values; its result addresses the record for number()
  // and go_to.
  const auto rec = row(12, {{"I2_07", 11.0}, {"I2_04", 50.0}, {"I2_05", 1.0}});
  PropertiesList list(ctx, links);
  // Typing the field full leaves it, and the check refuses.
  t.then(kRight).type("100.01").then([&] {
    EXPECT_TRUE(shows("Confira a participação digitada. Essa não pode!"));
  });
  t.then(kEnter);  // Ok: the cursor stays in the cell
  // After the refusal, 100 is typed and accepted; the last Esc ends the list, which answers kEnd.
  t.then(kEsc).type("100").then(kEnter).then(kEsc);
  EXPECT_EQ(list.edit(), (PageExit{PageExitKind::kEnd}));
  EXPECT_EQ(number(12, rec, "I2_04"), 100.0);
}

// Alt-C (the clipboard) and Alt-S (the calculator) write a cell as typing
// does: through the column's check, and never into a computed column.
TEST_F(EditorsTest, PastedAndCalculatedValuesGoThroughTheColumnsChecks) {
  struct Case {
    const char* name;
    bool abroad;
    int column;  // 0-based
    Key key;
    double value;
    const char* shown;  // UTF-8 text on the screen after the key; nullptr: none
    std::vector<Key> answer;
    const char* field;
    double stored;
  };
  const std::vector<Case> cases = {
      {"Alt-C of a share of 150", false, 1, Key::alt('C'), 150, "Confira a participação digitada. Essa não pode!",
       {kEnter}, "I2_04", 50},
      {"Alt-S of a share of 150", false, 1, Key::alt('S'), 150, "Confira a participação digitada. Essa não pode!",
       {kEnter}, "I2_04", 50},
      {"Alt-C of a share of 80", false, 1, Key::alt('C'), 80, nullptr, {}, "I2_04", 80},
      {"Alt-C of code 7 opens the exploration menu", false, 0, Key::alt('C'), 7, "DIGITE UM DOS NUMEROS ACIMA",
       {ch('9')}, "I2_07", 19},
      {"Alt-C into a computed column", true, 10, Key::alt('C'), 5, "Os valores aqui são calculados.", {}, "RESUS", 0},
      {"Alt-S of a dollar value writes the results", true, 9, Key::alt('S'), 2, nullptr, {}, "RESUS", 300},
  };
  // The page reads clip through the pointer and calculated through the lambda, so each case sets
  // both before its list is built.
  std::optional<Value> clip;
  double calculated = 0;
  page.clipboard = &clip;
  page.calculator = [&calculated]() -> std::optional<double> { return calculated; };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ctx.declaration.CTIPOATV = c.abroad ? "X" : " ";
    // Each case gets a fresh record whose share is 50, so a refused 150 is seen as 50 still
    // stored.
    const auto rec = row(12, {{"I2_07", 11.0}, {"I2_04", 50.0}, {"I2_05", 1.0}, {"CODPAIS", std::string("023")},
                              {"RECEXT", 1000.0}, {"DESEXT", 400.0}});
    // The area stands on the new record, so the list opens on it.
    ASSERT_TRUE(engine.area(12).go_to(rec));
    clip = Value(c.value);
    calculated = c.value;
    PropertiesList list(ctx, links);
    for (int i = 0; i < c.column; ++i) t.then(kRight);
    bool seen = c.shown == nullptr;
    t.then(c.key);
    if (c.shown) t.then([&] { seen = shows(c.shown); });
    for (const Key& k : c.answer) t.then(k);
    t.then(kEsc);
    EXPECT_EQ(list.edit(), (PageExit{PageExitKind::kEnd}));
    EXPECT_TRUE(seen);
    // In the computed column nothing is written, so RESUS stays 0. Alt-S of 2 in the dollar column
    // stores the same 300 as typing 2 in the test below.
    EXPECT_EQ(number(12, rec, c.field), c.stored);
    EXPECT_EQ(t.steps_left(), 0u);
  }
}

// Receipts 1.000,00, expenses 400,00 and a dollar value of 2,00 give 300,00,
// 100,00 and, at the configured 2,3362, 233,62; the totals follow on rows
// 20 and 21. A dollar value of 0 makes them all 0.
TEST_F(EditorsTest, AbroadAmountsWriteThePropertyResultsAndTotals) {
  ctx.declaration.CTIPOATV = "X";
  const auto rec = row(12, {{"I2_07", 11.0}, {"I2_04", 100.0}, {"I2_05", 1.0}, {"CODPAIS", std::string("023")},
                            {"RECEXT", 1000.0}, {"DESEXT", 400.0}});
  int changes = 0;
  // Counts calls of lists_changed; at least one is expected after the dollar value is written.
  links.lists_changed = [&] { ++changes; };
  PropertiesList list(ctx, links);
  // Nine kRight moves reach column 9, the dollar value.
  for (int i = 0; i < 9; ++i) t.then(kRight);
  // The screen is inspected after Enter while the list is still open, so the totals on rows 20 and
  // 21 are already redrawn.
  t.type("2").then(kEnter).then([&] {
    EXPECT_NE(t.text(20, 23, 17).find("300,00"), std::string::npos);
    EXPECT_NE(t.text(20, 63, 17).find("100,00"), std::string::npos);
    EXPECT_NE(t.text(21, 63, 17).find("233,62"), std::string::npos);
  });
  t.then(kEsc);
  EXPECT_EQ(list.edit(), (PageExit{PageExitKind::kEnd}));
  EXPECT_EQ(number(12, rec, "VALUSE"), 2.0);
  EXPECT_EQ(number(12, rec, "RESUS"), 300.0);
  EXPECT_EQ(number(12, rec, "OPC20US"), 100.0);
  EXPECT_EQ(number(12, rec, "OPC20RS"), 233.62);
  EXPECT_GE(changes, 1);
  // Totals are Decimals, so the comparison is exact.
  EXPECT_EQ(decl.property_totals.NTOTUS, *runtime::Decimal::parse("300"));

  // The second edit starts again from the first column, hence another nine kRight moves.
  for (int i = 0; i < 9; ++i) t.then(kRight);
  t.type("0").then(kEnter).then(kEsc);
  list.edit();
  EXPECT_EQ(number(12, rec, "RESUS"), 0.0);
  EXPECT_EQ(number(12, rec, "OPC20RS"), 0.0);
  // A default Decimal stands for the total of 0.
  EXPECT_EQ(decl.property_totals.NTOT20RS, runtime::Decimal());
}

// An amount whose results would not fit their fields is refused and the
// property keeps amounts and results that agree.
TEST_F(EditorsTest, AbroadAmountWhoseResultsWouldNotFitIsRefused) {
  ctx.declaration.CTIPOATV = "X";
  // The record starts with RESUS 999999999, matching VALUSE 1; typing 0.5 must be refused with
  // both fields kept.
  const auto rec = row(12, {{"I2_07", 11.0}, {"RECEXT", 999999999.0}, {"VALUSE", 1.0}, {"RESUS", 999999999.0}});
  PropertiesList list(ctx, links);
  for (int i = 0; i < 9; ++i) t.then(kRight);
  t.type("0.5").then(kEnter).then([&] { EXPECT_TRUE(shows("O resultado desse imóvel não cabe no campo.")); });
  // Enter dismisses the message; the two Esc presses leave the cell and end the list.
  t.then(kEnter).then(kEsc).then(kEsc);
  list.edit();
  EXPECT_EQ(number(12, rec, "VALUSE"), 1.0);
  EXPECT_EQ(number(12, rec, "RESUS"), 999999999.0);
}

// No keys are queued; steps_left() of 0 after draw() shows drawing read none.
TEST_F(EditorsTest, PropertyListDrawsWithoutTheKeyboardAndTotalsAbroad) {
  ctx.declaration.CTIPOATV = "X";
  row(12, {{"I2_07", 11.0}, {"I2_01", std::string("Fazenda Boa Vista do Norte Grande")}, {"RESUS", 10.0},
           {"OPC20US", 2.0}, {"OPC20RS", 4.67}});
  // A second record with RESUS -4 makes the row-20 total 10 + (-4) = 6,00; the row-21 total 4,67
  // comes from the first record alone.
  row(12, {{"I2_07", 12.0}, {"RESUS", -4.0}});
  PropertiesList list(ctx, links);
  list.draw();
  EXPECT_EQ(t.steps_left(), 0u);
  EXPECT_TRUE(shows("Fazenda Boa Vista "));
  // The name column holds 18 characters, so the 19th must not appear.
  EXPECT_FALSE(shows("Fazenda Boa Vista d"));  // 18 characters of the name
  EXPECT_NE(t.text(20, 23, 17).find("6,00"), std::string::npos);
  EXPECT_NE(t.text(21, 63, 17).find("4,67"), std::string::npos);
}

}  // namespace
}  // namespace zep
