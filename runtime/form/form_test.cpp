#include "runtime/form/form.h"

#include <gtest/gtest.h>

#include "runtime/base/clock.h"
#include "runtime/codepage/cp860.h"
#include "runtime/terminal/headless_backend.h"

namespace runtime::form {
namespace {

using codepage::cp860;
using keys::Key;
using keys::KeyCode;
using terminal::ColourSet;

const Key kEnter = Key::plain(KeyCode::kEnter);
const Key kEsc = Key::plain(KeyCode::kEsc);
const Key kUp = Key::plain(KeyCode::kUp);
const Key kDown = Key::plain(KeyCode::kDown);
const Key kTab = Key::plain(KeyCode::kTab);
const Key kShiftTab = Key::plain(KeyCode::kShiftTab);
const Key kPgUp = Key::plain(KeyCode::kPgUp);
const Key kPgDn = Key::plain(KeyCode::kPgDn);
const Key kHome = Key::plain(KeyCode::kHome);
const Key kEnd = Key::plain(KeyCode::kEnd);
const Key kRight = Key::plain(KeyCode::kRight);
const Key kIns = Key::plain(KeyCode::kIns);
const Key kDel = Key::plain(KeyCode::kDel);
const Key kBackspace = Key::plain(KeyCode::kBackspace);

class FormTest : public ::testing::Test {
 protected:
  FixedClock clock{Date::from_ymd(2009, 4, 30), 36000};
  terminal::HeadlessBackend backend{&clock};
  terminal::Console console{backend, clock};
  ReadOptions options{.colours = terminal::parse_colour_set("W/B,N/W,,,GR+/B")};
  terminal::Attr enhanced = options.colours.at(ColourSet::kEnhanced);
  terminal::Attr unselected = options.colours.at(ColourSet::kUnselected);

  // UTF-8 text of the screen as it stands now.
  std::string text_at(int row, int col, int width) {
    return codepage::to_utf8(console.screen().text_at(row, col, width));
  }
  // Runs `look` on the screen as shown when the script first runs dry,
  // then feeds `more`.
  void then(std::function<void(const terminal::Screen&)> look, std::initializer_list<Key> more) {
    std::vector<Key> rest(more);
    want_look_ = true;
    backend.on_empty([this, look, rest](terminal::HeadlessBackend& b) {
      if (looked_) return;
      looked_ = true;
      look(b.shown());
      for (const Key& k : rest) b.add(k);
    });
  }
  void TearDown() override { EXPECT_EQ(looked_, want_look_) << "the read ended before the screen was looked at"; }

 private:
  bool want_look_ = false;
  bool looked_ = false;
};

TEST_F(FormTest, TypedTextIsAssignedAndShownUnselected) {
  std::string name(10, ' ');
  Form form(console, options);
  form.add({.row = 3, .col = 26, .var = Var::of(name), .picture = "@!"});
  backend.type("joão");
  backend.add(kEnter);
  ReadResult r = form.read();
  EXPECT_EQ(name, cp860("JOÃO      "));
  EXPECT_EQ(r.exit, Exit::kPastLast);
  EXPECT_EQ(r.key, kEnter);
  EXPECT_EQ(r.field, 0);
  EXPECT_TRUE(r.updated);
  EXPECT_EQ(text_at(3, 26, 10), "JOÃO      ");
  EXPECT_EQ(console.screen().attr_at(3, 26), unselected);
}

TEST_F(FormTest, FieldBeingEditedShowsEnhancedOthersUnselected) {
  std::string a = "aaa", b = "bbb";
  Form form(console, options);
  form.add({.row = 5, .col = 10, .var = Var::of(a)});
  form.add({.row = 6, .col = 10, .var = Var::of(b)});
  backend.add(kDown);
  then(
      [&](const terminal::Screen& s) {
        EXPECT_EQ(s.attr_at(5, 10), unselected);
        EXPECT_EQ(s.attr_at(6, 10), enhanced);
        EXPECT_EQ(s.attr_at(6, 12), enhanced);
        EXPECT_EQ(s.cursor_row(), 6);
        EXPECT_EQ(s.cursor_col(), 10);
        EXPECT_TRUE(s.cursor_visible());
      },
      {kEsc});
  form.read();
  EXPECT_EQ(console.screen().attr_at(6, 10), unselected);
}

TEST_F(FormTest, LeavingByEachKey) {
  struct Case {
    const char* name;
    bool exit_at_edges;
    std::vector<Key> keys;
    Exit exit;
    int field;
  } cases[] = {
      {"Enter past the last", false, {kEnter, kEnter, kEnter}, Exit::kPastLast, 2},
      {"Down on the last stays", false, {kDown, kDown, kDown, kEsc}, Exit::kEsc, 2},
      {"Tab on the last stays", false, {kTab, kTab, kTab, kUp, kEsc}, Exit::kEsc, 1},
      {"Up on the first stays", false, {kDown, kUp, kUp, kEsc}, Exit::kEsc, 0},
      {"Shift-Tab goes back", false, {kDown, kDown, kShiftTab, kEsc}, Exit::kEsc, 1},
      {"PgDn ends", false, {kDown, kPgDn}, Exit::kPgDn, 1},
      {"PgUp ends", false, {kPgUp}, Exit::kPgUp, 0},
      {"Esc ends", false, {kDown, kDown, kEsc}, Exit::kEsc, 2},
      {"exit: Down past the last", true, {kDown, kDown, kDown}, Exit::kPastLast, 2},
      {"exit: Tab past the last", true, {kTab, kTab, kTab}, Exit::kPastLast, 2},
      {"exit: Up on the first", true, {kDown, kUp, kUp}, Exit::kPastFirst, 0},
      {"exit: Shift-Tab on the first", true, {kShiftTab}, Exit::kPastFirst, 0},
      {"exit: Enter past the last", true, {kEnter, kEnter, kEnter}, Exit::kPastLast, 2},
  };
  for (const auto& c : cases) {
    std::string v[3] = {"a", "b", "c"};
    ReadOptions o = options;
    o.exit_at_edges = c.exit_at_edges;
    Form form(console, o);
    for (int i = 0; i < 3; ++i) form.add({.row = 10 + i, .col = 0, .var = Var::of(v[i])});
    for (const Key& k : c.keys) backend.add(k);
    ReadResult r = form.read();
    EXPECT_EQ(r.exit, c.exit) << c.name;
    EXPECT_EQ(r.field, c.field) << c.name;
    EXPECT_EQ(r.key, c.keys.back()) << c.name;
    EXPECT_EQ(backend.pending(), 0u) << c.name;
    EXPECT_FALSE(r.updated) << c.name;
  }
}

TEST_F(FormTest, FieldsWhoseConditionIsFalseAreSkipped) {
  std::string v[3] = {" ", " ", " "};
  bool second = false;
  Form form(console, options);
  form.add({.row = 1, .col = 0, .var = Var::of(v[0])});
  form.add({.row = 2, .col = 0, .var = Var::of(v[1]), .when = [&] { return second; }});
  form.add({.row = 3, .col = 0, .var = Var::of(v[2])});
  backend.add(kEnter);
  backend.type("c");       // lands in the third field and types past its end
  ReadResult r = form.read();
  EXPECT_EQ(v[1], " ");
  EXPECT_EQ(v[2], "c");
  EXPECT_EQ(r.exit, Exit::kPastLast);
  EXPECT_EQ(r.key, Key::character('c'));

  backend.add({kEnter, kUp});  // from the first to the third, then back over the second
  backend.type("a");           // past the first's end: on to the third again
  backend.add(kEsc);
  r = form.read();
  EXPECT_EQ(v[0], "a");
  EXPECT_EQ(r.field, 2);
  EXPECT_EQ(r.exit, Exit::kEsc);

  std::string only = "x";
  Form none(console, options);
  none.add({.row = 1, .col = 0, .var = Var::of(only), .when = [] { return false; }});
  EXPECT_EQ(none.read().exit, Exit::kNoField);
}

TEST_F(FormTest, RefusedCheckKeepsTheCursorInTheField) {
  std::string code = "ab", other = "zz";
  int checks = 0;
  Form form(console, options);
  form.add({.row = 4, .col = 6, .var = Var::of(code), .valid = [&] {
              ++checks;
              return code == "ok";
            }});
  form.add({.row = 5, .col = 6, .var = Var::of(other)});
  backend.type("no");  // typed past the end: refused, the variable holds "no"
  then(
      [&](const terminal::Screen& s) {
        EXPECT_EQ(s.cursor_row(), 4);
        EXPECT_EQ(s.cursor_col(), 6);
        EXPECT_EQ(s.attr_at(4, 6), enhanced);
      },
      {Key::character('o'), Key::character('k'), kEsc});
  ReadResult r = form.read();
  // Typing "ok" past the end leaves the field, the check accepts, and Esc on
  // the second field touches only that one.
  EXPECT_EQ(checks, 2);
  EXPECT_EQ(code, "ok");
  EXPECT_EQ(r.exit, Exit::kEsc);
  EXPECT_EQ(r.field, 1);
}

TEST_F(FormTest, EscAfterARefusedCheckRestoresTheValueBeforeEditing) {
  std::string code = "ab";
  Form form(console, options);
  form.add({.row = 4, .col = 6, .var = Var::of(code), .valid = [] { return false; }});
  backend.type("zz");
  backend.add({kEnter, kEsc});
  ReadResult r = form.read();
  EXPECT_EQ(code, "ab");
  EXPECT_EQ(r.exit, Exit::kEsc);
  EXPECT_EQ(text_at(4, 6, 2), "ab");
}

TEST_F(FormTest, EscRestoresNumbersAndDates) {
  double amount = 1234.5;
  Date day = Date::from_ymd(2008, 1, 2);
  Form form(console, options);
  form.add({.row = 1, .col = 0, .var = Var::of(amount), .picture = "@E 999,999,999.99"});
  form.add({.row = 2, .col = 0, .var = Var::of(day), .picture = "@D"});
  backend.type("99");
  backend.add(kEnter);
  backend.type("0303");
  backend.add(kEsc);
  form.read();
  EXPECT_DOUBLE_EQ(amount, 99);  // left by Enter: kept
  EXPECT_EQ(day, Date::from_ymd(2008, 1, 2));
  EXPECT_EQ(text_at(2, 0, 10), "02/01/2008");
}

TEST_F(FormTest, CheckMayEndTheRead) {
  std::string cpf(11, ' '), name = "n";
  Form form(console, options);
  form.add({.row = 17, .col = 6, .var = Var::of(cpf), .picture = "@r 999.999.999-99",
            .valid = [&] {
              name = "FOUND";
              return Verdict::end_read();
            }});
  form.add({.row = 17, .col = 22, .var = Var::of(name)});
  backend.add(kEnter);
  ReadResult r = form.read();
  EXPECT_EQ(r.exit, Exit::kCheck);
  EXPECT_EQ(r.field, 0);
  EXPECT_EQ(text_at(17, 22, 5), "FOUND");  // the fields are shown again
}

TEST_F(FormTest, BoundKeyKeepsTheTypedTextAndSkipsTheCheck) {
  double amount = 0;
  int checks = 0;
  Form form(console, options);
  form.add({.row = 8, .col = 63, .var = Var::of(amount), .picture = "@E 999,999,999.99",
            .valid = [&] { return ++checks > 0; }});
  form.bind(kTab);
  form.bind(Key::function(3));
  backend.type("500");
  backend.add(Key::function(3));
  ReadResult r = form.read();
  EXPECT_EQ(r.exit, Exit::kBound);
  EXPECT_EQ(r.key, Key::function(3));
  EXPECT_DOUBLE_EQ(amount, 500);
  EXPECT_EQ(checks, 0);
  EXPECT_EQ(text_at(8, 63, 14), "        500,00");

  backend.type("7");
  backend.add(kTab);  // bound: ends the read instead of moving on
  r = form.read();
  EXPECT_EQ(r.exit, Exit::kBound);
  EXPECT_EQ(r.key, kTab);
  EXPECT_DOUBLE_EQ(amount, 7);
  EXPECT_EQ(checks, 0);
}

TEST_F(FormTest, HandlerThatContinuesLeavesTheTypingAlone) {
  std::string text = "     ";
  Form form(console, options);
  form.add({.row = 1, .col = 0, .var = Var::of(text)});
  int calls = 0;
  // Like a page key for the page already showing: refused, nothing changes.
  form.bind(Key::function(3), [&](const Active& a) {
    ++calls;
    EXPECT_EQ(a.field, 0);
    EXPECT_EQ(a.col, 2);
    return KeyResult::kContinue;
  });
  backend.type("ab");
  backend.add(Key::function(3));
  backend.type("c");
  backend.add(kEnter);
  ReadResult r = form.read();
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(text, "abc  ");
  EXPECT_EQ(r.exit, Exit::kPastLast);
}

TEST_F(FormTest, HandlerMayReplaceTheFieldsValue) {
  std::string text = "old  ";
  Form form(console, options);
  form.add({.row = 1, .col = 0, .var = Var::of(text)});
  form.bind(Key::alt('S'), [&](const Active&) {
    text = "calc ";
    return KeyResult::kContinue;
  });
  backend.add(Key::alt('S'));
  then([&](const terminal::Screen& s) { EXPECT_EQ(s.text_at(1, 0, 5), "calc "); }, {kEnter});
  form.read();
  EXPECT_EQ(text, "calc ");
}

TEST_F(FormTest, FirstKeyClearsWithK) {
  struct Case {
    const char* picture;
    std::vector<Key> keys;
    const char* result;
  } cases[] = {
      {"@K", {Key::character('n'), kEnter}, "n   "},
      {"@KS", {Key::character('n'), kEnter}, "n   "},
      {"@K", {kRight, Key::character('x'), kEnter}, "axcd"},  // a cursor key first: no clearing
      {"", {Key::character('x'), kEnter}, "xbcd"},
  };
  for (const auto& c : cases) {
    std::string v = "abcd";
    for (const Key& k : c.keys) backend.add(k);
    read_field(console, {.row = 20, .col = 10, .var = Var::of(v), .picture = c.picture}, options);
    EXPECT_EQ(v, c.result) << c.picture;
  }
}

TEST_F(FormTest, NumbersClearOnTheFirstDigitAndReformatAfterLeaving) {
  struct Case {
    double start;
    const char* typed;
    double result;
    const char* shown;
  } cases[] = {
      {1234.5, "123", 123, "        123,00"},
      {0, "12,5", 12.5, "         12,50"},
      {0, "7.5", 7.5, "          7,50"},  // "." is a decimal key too
      {21.551, "", 21.551, "         21,55"},  // passing through keeps the exact value
  };
  for (const auto& c : cases) {
    double v = c.start;
    backend.type(c.typed);
    backend.add(kEnter);
    read_field(console, {.row = 8, .col = 63, .var = Var::of(v), .picture = "@E 999,999,999.99"}, options);
    EXPECT_DOUBLE_EQ(v, c.result) << c.typed;
    EXPECT_EQ(text_at(8, 63, 14), c.shown) << c.typed;
  }
}

// A number is typed anew after its check refused it, as when it was
// entered: its first digit, sign or decimal key clears it; the cursor keys
// still edit what stands there, and a key the number cannot take changes
// nothing.
TEST_F(FormTest, NumbersAreTypedAnewAfterARefusal) {
  struct Case {
    const char* refused;  // typed and refused with Enter
    std::vector<Key> then;
    double result;
  } cases[] = {
      {"111", {Key::character('4'), kEnter}, 4},
      {"100.01", {Key::character('-'), Key::character('1'), Key::character('0'), kEnter}, -10},
      {"100.01", {Key::character('2'), Key::character('5'), kEnter}, 25},
      {"100.01", {Key::character(','), Key::character('5'), kEnter}, 0.5},
      {"100.01", {Key::character('x'), Key::character('7'), kEnter}, 7},  // "x" is refused, the 7 clears
      {"150", {kHome, Key::character('0'), kEnter}, 50},  // a cursor key first edits the old digits
  };
  for (const auto& c : cases) {
    double v = 0;
    backend.type(c.refused);
    backend.add(kEnter);
    for (const Key& k : c.then) backend.add(k);
    read_field(console,
               {.row = 8, .col = 63, .var = Var::of(v), .picture = "@E 999.99", .valid = [&v] { return v < 100; }},
               options);
    EXPECT_DOUBLE_EQ(v, c.result) << c.refused;
  }
}

// A field filled to its end shows its last character before its check
// opens anything over it.
TEST_F(FormTest, TheLastCharacterShowsBeforeTheCheckRuns) {
  std::string code(3, ' ');
  std::string seen;
  backend.type("abc");
  read_field(console, {.row = 2, .col = 5, .var = Var::of(code), .valid = [&] {
                         seen = text_at(2, 5, 3);
                         return true;
                       }},
             options);
  EXPECT_EQ(seen, "abc");
}

TEST_F(FormTest, CpfLiteralsAreSkippedAndTypingPastTheEndLeaves) {
  std::string cpf(11, ' ');
  backend.type("111a44477735");  // the letter beeps and is dropped
  ReadResult r = read_field(console, {.row = 17, .col = 6, .var = Var::of(cpf), .picture = "@r 999.999.999-99"},
                            options);
  EXPECT_EQ(cpf, "11144477735");
  EXPECT_EQ(backend.bells(), 1);
  EXPECT_EQ(r.exit, Exit::kPastLast);
  EXPECT_EQ(r.key, Key::character('5'));
  EXPECT_EQ(text_at(17, 6, 14), "111.444.777-35");
}

TEST_F(FormTest, ConfirmHoldsTheCursorAtTheEnd) {
  std::string month = "  ";
  ReadOptions confirm = options;
  confirm.confirm = true;
  backend.type("129");  // the 9 beeps: the field is full
  then([&](const terminal::Screen& s) { EXPECT_EQ(s.cursor_col(), 11); }, {kEnter});
  ReadResult r = read_field(console, {.row = 3, .col = 10, .var = Var::of(month), .picture = "99"}, confirm);
  EXPECT_EQ(month, "12");
  EXPECT_EQ(backend.bells(), 1);
  EXPECT_EQ(r.key, kEnter);
}

TEST_F(FormTest, ScrollingFieldShowsTheWindowAroundTheCursor) {
  std::string notes = "abcdefghijklmnopqrst";
  backend.add(kEnd);
  then(
      [&](const terminal::Screen& s) {
        EXPECT_EQ(s.text_at(2, 10, 5), "pqrst");
        EXPECT_EQ(s.at(2, 15).ch, ' ');  // nothing drawn past the window
        EXPECT_EQ(s.cursor_col(), 14);
      },
      {kHome, Key::character('X'), kEsc});
  ReadResult r = read_field(console, {.row = 2, .col = 10, .var = Var::of(notes), .picture = "@S5"}, options);
  EXPECT_EQ(r.exit, Exit::kEsc);
  EXPECT_EQ(notes, "abcdefghijklmnopqrst");
  EXPECT_EQ(text_at(2, 10, 6), "abcde ");
}

TEST_F(FormTest, InsertAndOverwriteCarryAcrossFields) {
  std::string a = "abc  ", b = "de   ";
  Form form(console, options);
  form.add({.row = 1, .col = 0, .var = Var::of(a)});
  form.add({.row = 2, .col = 0, .var = Var::of(b)});
  backend.add(kIns);
  backend.type("x");
  backend.add(kEnter);
  backend.type("y");  // still inserting
  backend.add({kIns, Key::character('z'), kEnter});
  form.read();
  EXPECT_EQ(a, "xabc ");
  EXPECT_EQ(b, "yze  ");  // y inserted, then z over the d
}

TEST_F(FormTest, InsertIntoAFullFieldBeepsAndLosesNothing) {
  std::string a = "abcde";
  backend.add({kIns, Key::character('x'), kEnter});
  read_field(console, {.row = 1, .col = 0, .var = Var::of(a)}, options);
  EXPECT_EQ(a, "abcde");
  EXPECT_EQ(backend.bells(), 1);
}

TEST_F(FormTest, BackspaceAndDel) {
  std::string a = "abcd ";
  backend.add({kEnd, kBackspace, kHome, kDel, kEnter});
  read_field(console, {.row = 1, .col = 0, .var = Var::of(a)}, options);
  EXPECT_EQ(a, "bc   ");
}

TEST_F(FormTest, ImpossibleDateBeepsAndStays) {
  Date day;
  backend.type("31022009");  // typed to the end: leaving is refused
  backend.add({kHome});
  backend.type("28");
  backend.add(kEnter);
  ReadResult r = read_field(console, {.row = 1, .col = 0, .var = Var::of(day), .picture = "@D"}, options);
  EXPECT_EQ(day, Date::from_ymd(2009, 2, 28));
  EXPECT_EQ(backend.bells(), 1);
  EXPECT_EQ(r.exit, Exit::kPastLast);
}

TEST_F(FormTest, ImpossibleDateIsToldAndStays) {
  Date day;
  std::vector<std::string> told;
  ReadOptions o = options;
  o.tell = [&](std::string_view text) { told.emplace_back(text); };
  backend.type("32132008");  // typed to the end: leaving is refused
  backend.add({kHome});
  backend.type("3112");
  backend.add(kEnter);
  ReadResult r = read_field(console, {.row = 1, .col = 0, .var = Var::of(day), .picture = "@D"}, o);
  EXPECT_EQ(day, Date::from_ymd(2008, 12, 31));
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0], invalid_date_text());
  EXPECT_NE(codepage::to_utf8(told[0]).find("4 dígitos"), std::string::npos);
  EXPECT_EQ(backend.bells(), 0);
  EXPECT_EQ(r.exit, Exit::kPastLast);
}

TEST_F(FormTest, TwoDigitYearsAndLogicals) {
  Date day = Date::from_ymd(2008, 12, 31);
  bool flag = false;
  ReadOptions two = options;
  two.picture.two_digit_year = true;
  Form form(console, two);
  form.add({.row = 1, .col = 0, .var = Var::of(day)});
  form.add({.row = 2, .col = 0, .var = Var::of(flag)});
  backend.add(kEnter);
  backend.type("t");
  form.read();
  EXPECT_EQ(text_at(1, 0, 9), "31/12/08 ");
  EXPECT_EQ(day, Date::from_ymd(2008, 12, 31));  // untouched, not 1908
  EXPECT_TRUE(flag);
}

TEST_F(FormTest, PromptHelperWithAMonthPicture) {
  double month = 1;
  backend.type("13");
  backend.add({kHome, Key::character('1'), Key::character('2')});
  int checks = 0;
  ReadResult r = read_field(console,
                            {.row = 3, .col = 40, .var = Var::of(month), .picture = "@ 99", .valid = [&] {
                               ++checks;
                               return month >= 1 && month <= 12;
                             }},
                            options);
  EXPECT_DOUBLE_EQ(month, 12);
  EXPECT_EQ(checks, 2);
  EXPECT_EQ(r.exit, Exit::kPastLast);
  EXPECT_EQ(text_at(3, 40, 2), "12");
}

TEST_F(FormTest, ShowDrawsEveryFieldThroughItsPicture) {
  std::string cpf = "11144477735";
  double amount = 1234.5, zero = 0;
  Form form(console, options);
  form.add({.row = 3, .col = 8, .var = Var::of(cpf), .picture = "@R 999.999.999-99"});
  form.add({.row = 4, .col = 8, .var = Var::of(amount), .picture = "@E 999,999,999.99"});
  form.add({.row = 5, .col = 8, .var = Var::of(zero), .picture = "@ez 99"});
  form.add({.row = 6, .col = 8, .var = Var::of(amount), .width = 8, .decimals = 1});
  form.show();
  EXPECT_EQ(text_at(3, 8, 14), "111.444.777-35");
  EXPECT_EQ(text_at(4, 8, 14), "      1.234,50");
  EXPECT_EQ(text_at(5, 7, 4), "    ");
  EXPECT_EQ(text_at(6, 8, 8), "  1234.5");
  EXPECT_EQ(console.screen().attr_at(4, 8), unselected);
}

TEST_F(FormTest, BoundKeyWithAnImpossibleDateKeepsTheOldDate) {
  Date day = Date::from_ymd(2008, 1, 2);
  Form form(console, options);
  form.add({.row = 1, .col = 0, .var = Var::of(day), .picture = "@D"});
  form.bind(Key::function(5));
  backend.type("31/02");
  backend.add(Key::function(5));
  ReadResult r = form.read();
  EXPECT_EQ(r.exit, Exit::kBound);
  EXPECT_EQ(day, Date::from_ymd(2008, 1, 2));
  EXPECT_EQ(text_at(1, 0, 10), "02/01/2008");
}

TEST_F(FormTest, ClickMovesTheCursorOrChoosesAField) {
  std::string a = "abcde", b = "fghij";
  int checks = 0;
  Form form(console, options);
  form.add({.row = 1, .col = 10, .var = Var::of(a), .valid = [&] { return ++checks > 0; }});
  form.add({.row = 2, .col = 10, .var = Var::of(b)});
  backend.add({Key::mouse(1, 12), Key::character('X'), Key::mouse(2, 14), Key::character('Y'), kEsc});
  ReadResult r = form.read();
  EXPECT_EQ(a, "abXde");
  EXPECT_EQ(checks, 1);
  EXPECT_EQ(b, "fghij");  // Esc restored the second field
  EXPECT_EQ(r.field, 1);

  backend.add({Key::mouse(2, 40), Key::mouse(9, 9), Key::character('Z'), kEnter, kEnter});  // clicks off the fields do nothing
  form.read();
  EXPECT_EQ(a, "ZbXde");
}

}  // namespace
}  // namespace runtime::form
