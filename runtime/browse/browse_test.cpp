/*
 * These tests drive a Browse list with keys queued on a headless terminal and then check where it
 * leaves the record, the column and the screen row, what it wrote to the table, and the text and
 * colours it drew. Each test gets its own directory, named by process id and test name, holding a
 * three-field table that fill() loads with records R1, R2 and so on. edit() runs until it reads an
 * exit key and returns it. then() lets a test look at the screen part way through, whenever the
 * queued keys run out, and then feeds more keys. Parameterised tables cover moving, leaving a
 * cell, deleting and pasting, each case on a fresh table. A last test checks fits_field against
 * numeric field widths.
 */
#include "runtime/browse/browse.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "runtime/base/clock.h"
#include "runtime/codepage/cp860.h"
#include "runtime/table/internal/posix_files.h"
#include "runtime/terminal/headless_backend.h"

namespace runtime::browse {
namespace {

using keys::Key;
using keys::KeyCode;
using table::FieldDesc;
using table::FieldType;

// These keys are shared by the case tables below, which hold them by value.
const Key kEnter = Key::plain(KeyCode::kEnter);
const Key kEsc = Key::plain(KeyCode::kEsc);
const Key kUp = Key::plain(KeyCode::kUp);
const Key kDown = Key::plain(KeyCode::kDown);
const Key kLeft = Key::plain(KeyCode::kLeft);
const Key kRight = Key::plain(KeyCode::kRight);
const Key kPgUp = Key::plain(KeyCode::kPgUp);
const Key kPgDn = Key::plain(KeyCode::kPgDn);
const Key kHome = Key::plain(KeyCode::kHome);
const Key kEnd = Key::plain(KeyCode::kEnd);
const Key kDel = Key::plain(KeyCode::kDel);
const Key kTab = Key::plain(KeyCode::kTab);
const Key kCtrlPgUp = Key::plain(KeyCode::kCtrlPgUp);
const Key kCtrlPgDn = Key::plain(KeyCode::kCtrlPgDn);
const Key kCtrlHome = Key::plain(KeyCode::kCtrlHome);
const Key kCtrlEnd = Key::plain(KeyCode::kCtrlEnd);
const Key kCtrlRight = Key::plain(KeyCode::kCtrlRight);

FieldDesc field(const char* name, FieldType type, int len, int dec = 0) {
  FieldDesc f;
  f.name = name;
  f.type = type;
  f.length = static_cast<std::uint16_t>(len);
  f.decimals = static_cast<std::uint8_t>(dec);
  return f;
}

// Table L: NOME C 8, VALOR N 8,2, DT D; records "R1" ... "Rn" with VALOR n.
// The list stands in rows 2-10 (five data rows: 5 to 9), columns 0-40.
class BrowseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    // A parameterised case is named "Name/3". Without this replace the slash would make a
    // subdirectory in the path.
    std::replace(name.begin(), name.end(), '/', '_');  // a case of a parameterised test: "Name/3"
    dir_ = std::filesystem::temp_directory_path() / ("zep_browse_" + std::to_string(::getpid()) + "_" + name);
    // Anything left under the same name by an earlier run is cleared before the table is created.
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    ASSERT_TRUE(engine.create_table(path(), {field("NOME", FieldType::kChar, 8),
                                             field("VALOR", FieldType::kNumeric, 8, 2),
                                             field("DT", FieldType::kDate, 8)}));
    ASSERT_TRUE(area().use(path(), table::OpenOptions{true, false, ""}));
  }
  void TearDown() override {
    (void)engine.close_all();
    std::filesystem::remove_all(dir_);
  }
  std::string path() const { return (dir_ / "L").string(); }
  table::WorkArea& area() { return engine.area(1); }
  // NOME gets "R" plus i and VALOR gets i; DT stays blank. After the unlock, go_top puts the area
  // on R1 so a new list starts there.
  void fill(int n) {
    for (int i = 1; i <= n; ++i) {
      ASSERT_TRUE(area().append_blank());
      ASSERT_TRUE(area().put("NOME", Value("R" + std::to_string(i))));
      ASSERT_TRUE(area().put("VALOR", Value(double(i))));
    }
    ASSERT_TRUE(area().unlock());
    ASSERT_TRUE(area().go_top());
  }
  std::vector<Column> columns() {
    return {{.heading = "Nome", .field = "NOME", .picture = "@!"},
            {.heading = "Valor", .field = "VALOR", .picture = "@E 99,999.99"},
            {.heading = "Data", .field = "DT", .picture = "@D"}};
  }
  Options options() {
    return {.top = 2, .left = 0, .bottom = 10, .right = 40, .enter_last = 2, .append_row = true,
            .exit_keys = {kEsc, kTab}};
  }
  // Screen cells are converted to UTF-8 so that expected strings can hold the box-drawing
  // characters literally.
  std::string text(int row, int col, int width) {
    return codepage::to_utf8(console.screen().text_at(row, col, width));
  }
  // This moves the area to rec as a side effect. Trailing spaces are cut, so "R1      " becomes
  // "R1"; an all-blank field gives npos, and npos + 1 is 0, so the result is "".
  std::string name_of(std::uint32_t rec) {
    (void)area().go_to(rec);
    std::string s = std::get<std::string>(*area().get("NOME"));
    return s.substr(0, s.find_last_not_of(' ') + 1);
  }
  void keys(std::initializer_list<Key> ks) {
    for (const Key& k : ks) backend.add(k);
  }
  // Runs `look` on the screen as shown when the keys so far are used up,
  // then feeds `more`.
  void then(std::function<void(const terminal::Screen&)> look, std::vector<Key> more) {
    looks_.push_back({std::move(look), std::move(more)});
    backend.on_empty([this](terminal::HeadlessBackend& b) {
      if (looks_.empty()) return;
      Look next = std::move(looks_.front());
      looks_.erase(looks_.begin());
      next.look(b.shown());
      for (const Key& k : next.more) b.add(k);
    });
  }

  struct Look {
    std::function<void(const terminal::Screen&)> look;
    std::vector<Key> more;
  };
  std::vector<Look> looks_;
  std::filesystem::path dir_;
  FixedClock clock{Date::from_ymd(2009, 3, 2), 36000};
  table::Engine engine{table::posix_files(), clock};
  terminal::HeadlessBackend backend{&clock};
  terminal::Console console{backend, clock};
};

// Row 3 holds the headings and row 4 the separator. With the footing on, the separator on row 9
// leaves rows 5 to 8 for data, so page_rows is 4 instead of 5.
TEST_F(BrowseTest, DrawsHeadingsSeparatorsAndRowsWithoutHighlight) {
  fill(7);
  Options o = options();
  o.footing = true;
  Browse list(console, area(), columns(), o);
  list.draw();
  EXPECT_EQ(text(3, 1, 29), "Nome    │Valor    │Data      ");
  EXPECT_EQ(text(4, 1, 29), "────────┬─────────┬──────────");
  EXPECT_EQ(text(5, 1, 18), "R1      │     1,00");
  EXPECT_EQ(text(8, 1, 8), "R4      ");
  EXPECT_EQ(text(9, 1, 29), "────────┴─────────┴──────────");  // footing: four data rows
  EXPECT_EQ(list.page_rows(), 4);
  // draw() on its own marks no cursor: every cell of the first row keeps the plain colour.
  for (int c = 1; c < 30; ++c) EXPECT_EQ(console.screen().attr_at(5, c), o.colour) << c;
  EXPECT_EQ(backend.pending(), 0u);
}

struct MoveCase {
  const char* name;
  int records;
  std::vector<Key> keys;
  // record is empty when the cursor should end on the append row; column and screen_row are the
  // expected column index and screen row.
  std::string record;  // NOME under the cursor, "" on the append row
  int column;
  int screen_row;
};

// Each case on a fresh table and screen.
class BrowseMoveTest : public BrowseTest, public ::testing::WithParamInterface<MoveCase> {};

// With 12 records the data rows are 5 to 9. Down then PgDn moves from R2 on row 6 five records on,
// to R7, still on row 6. With 3 records the append row is row 8. An empty table starts on the
// append row at row 5.
const MoveCase kMoveCases[] = {
    {"down twice", 12, {kDown, kDown}, "R3", 0, 7},
    {"down past the page scrolls", 12, {kDown, kDown, kDown, kDown, kDown, kDown}, "R7", 0, 9},
    {"up at the top stays", 12, {kUp}, "R1", 0, 5},
    {"page down keeps the screen row", 12, {kDown, kPgDn}, "R7", 0, 6},
    {"page down stops at the last", 12, {kPgDn, kPgDn, kPgDn, kPgDn}, "R12", 0, 9},
    {"page up from the second page", 12, {kPgDn, kPgUp}, "R1", 0, 5},
    {"last and first record", 12, {kCtrlPgDn}, "R12", 0, 9},
    {"back to the first", 12, {kCtrlPgDn, kCtrlPgUp}, "R1", 0, 5},
    {"down on the last enters the append row", 3, {kDown, kDown, kDown}, "", 0, 8},
    {"down on the append row does nothing", 3, {kDown, kDown, kDown, kDown, kPgDn}, "", 0, 8},
    {"up leaves the append row", 3, {kDown, kDown, kDown, kUp}, "R3", 0, 7},
    {"page up leaves the append row", 3, {kDown, kDown, kDown, kPgUp}, "R3", 0, 7},
    {"append row of a full page scrolls", 5, {kCtrlPgDn, kDown}, "", 0, 9},
    {"empty list starts on the append row", 0, {}, "", 0, 5},
    {"right and left", 3, {kRight, kRight, kRight, kLeft}, "R1", 1, 5},
    {"end and home", 3, {kEnd, kHome}, "R1", 0, 5},
    {"ctrl-end and ctrl-home", 3, {kCtrlEnd}, "R1", 2, 5},
    {"ctrl-home", 3, {kCtrlEnd, kCtrlHome}, "R1", 0, 5},
};

TEST_P(BrowseMoveTest, KeysMoveTheCursor) {
  const MoveCase& c = GetParam();
  SCOPED_TRACE(c.name);
  fill(c.records);
  Browse list(console, area(), columns(), options());
  for (const Key& k : c.keys) backend.add(k);
  backend.add(kEsc);
  // edit() returns the exit key that ended it, here the Esc queued last.
  EXPECT_EQ(list.edit(), kEsc);
  EXPECT_EQ(list.on_append_row(), c.record.empty());
  if (!c.record.empty()) {
    EXPECT_EQ(name_of(list.record()), c.record);
  }
  EXPECT_EQ(list.column(), c.column);
  EXPECT_EQ(list.cursor_row(), c.screen_row);
}
INSTANTIATE_TEST_SUITE_P(Keys, BrowseMoveTest, ::testing::ValuesIn(kMoveCases));

TEST_F(BrowseTest, CellUnderCursorAndAppendRowAreHighlighted) {
  fill(2);
  Options o = options();
  Browse list(console, area(), columns(), o);
  keys({kRight});
  // After Right only the Valor cell of the first row, from column 10, carries the cursor colour.
  // Two Downs from R1 over two records reach the append row on row 7, which is highlighted across
  // its whole width.
  then(
      [&](const terminal::Screen& s) {
        EXPECT_EQ(s.attr_at(5, 1), o.colour);
        EXPECT_EQ(s.attr_at(5, 10), o.cursor_colour);
        EXPECT_EQ(s.attr_at(6, 10), o.colour);
      },
      {kDown, kDown});
  then(
      [&](const terminal::Screen& s) {
        for (int c = 1; c < 29; ++c) EXPECT_EQ(s.attr_at(7, c), o.cursor_colour) << c;
      },
      {kEsc});
  list.edit();
  EXPECT_TRUE(looks_.empty());
}

TEST_F(BrowseTest, EnterEditsAndMovesAlongTheRowThenToTheNextRow) {
  fill(2);
  Browse list(console, area(), columns(), options());
  // The @! picture upper-cases the typing, so "ana" is stored as "ANA". The unfinished date is
  // abandoned with Esc, which leaves the cursor in column 2.
  backend.add(kEnter);
  backend.type("ana");
  backend.add(kEnter);   // written, next column
  backend.add(kEnter);   // Valor unchanged
  backend.type("15");
  backend.add(kEnter);   // Data: typed past the end? no: dd/mm/yyyy needs more
  backend.add(kEsc);     // gives up the date
  backend.add(kEsc);
  list.edit();
  EXPECT_EQ(name_of(1), "ANA");
  EXPECT_EQ(list.column(), 2);
}

TEST_F(BrowseTest, EnterFromTheLastEnterColumnGoesToTheNextRow) {
  fill(2);
  Options o = options();
  o.enter_last = 1;
  Browse list(console, area(), columns(), o);
  // With enter_last at 1, Enter from Valor is the last Enter column, so the cursor wraps to column
  // 0 of R2.
  keys({kRight, kEnter, kEnter, kEsc});
  list.edit();
  EXPECT_EQ(name_of(list.record()), "R2");
  EXPECT_EQ(list.column(), 0);
}

TEST_F(BrowseTest, WithoutWrappingEnterStaysInTheLastEnterColumn) {
  fill(2);
  Options o = options();
  o.enter_last = 1;
  o.enter_wraps = false;
  Browse list(console, area(), columns(), o);
  // Without wrapping, the Enter from column 1 stays there, and so do the Enters after it.
  keys({kEnter, kEnter, kEnter, kEnter, kEsc});  // two cells entered and left
  list.edit();
  EXPECT_EQ(name_of(list.record()), "R1");
  EXPECT_EQ(list.column(), 1);
}

TEST_F(BrowseTest, TypingIntoTheAppendRowCreatesTheRecordThroughTheHook) {
  fill(1);
  Options o = options();
  int appended = 0;
  // The hook both creates the record and sets VALOR to 99. Its success decides whether the write
  // goes ahead.
  o.append = [&](table::WorkArea& a) {
    ++appended;
    if (!a.append_blank()) return false;
    return static_cast<bool>(a.put("VALOR", Value(99.0)));
  };
  std::vector<int> changed;
  o.changed = [&](int col, const Value&) { changed.push_back(col); };
  Browse list(console, area(), columns(), o);
  keys({kDown});
  backend.type("novo");
  keys({kEnter, kEsc});
  list.edit();
  ASSERT_EQ(appended, 1);
  EXPECT_EQ(name_of(2), "NOVO");
  EXPECT_EQ(std::get<double>(*area().get("VALOR")), 99.0);
  // changed fires once, for column 0, the only cell that was written.
  EXPECT_EQ(changed, std::vector<int>{0});
  EXPECT_FALSE(list.on_append_row());
  EXPECT_EQ(list.record(), 2u);
  EXPECT_EQ(list.column(), 1);
}

TEST_F(BrowseTest, NothingTypedOnTheAppendRowCreatesNothing) {
  fill(1);
  Browse list(console, area(), columns(), options());
  // Enter on the append row without typing writes nothing, so no record is made and Up goes back
  // to R1.
  keys({kDown, kEnter, kEnter, kUp, kEsc});
  list.edit();
  EXPECT_EQ(*area().reccount(), 1u);
  EXPECT_EQ(list.record(), 1u);
}

TEST_F(BrowseTest, AfterTheLastColumnOfANewRecordTheNextAppendRowOpens) {
  // The empty table starts on the append row. "02032008" fills the @D field day first, so it
  // stores 2 March 2008. Finishing the last column of the new record opens a fresh append row at
  // column 0.
  Browse list(console, area(), columns(), options());
  backend.type("a");
  keys({kEnter});
  backend.type("1");
  keys({kEnter});
  backend.type("02032008");
  backend.add(kEsc);
  list.edit();
  EXPECT_EQ(*area().reccount(), 1u);
  EXPECT_TRUE(list.on_append_row());
  EXPECT_EQ(list.column(), 0);
  (void)area().go_to(1);
  EXPECT_EQ(std::get<Date>(*area().get("DT")), Date::from_ymd(2008, 3, 2));
}

TEST_F(BrowseTest, EscRestoresTheCellAndCarriesNothing) {
  fill(2);
  Browse list(console, area(), columns(), options());
  keys({kEnter});
  backend.type("xyz");
  // The first Esc ends the entry and restores "R1"; the second ends the list.
  keys({kEsc, kEsc});
  list.edit();
  EXPECT_EQ(name_of(1), "R1");
  EXPECT_EQ(list.column(), 0);
  EXPECT_EQ(text(5, 1, 8), "R1      ");
}

struct LeaveCase {
  const char* name;
  Key leave;
  std::string record;
};
// The cursor starts on R2. Page keys leave a cell by one row only, so PgDn reaches R3 just as Down
// does, and PgUp reaches R1 just as Up does.
const LeaveCase kLeaveCases[] = {{"down", kDown, "R3"}, {"up", kUp, "R1"}, {"page down", kPgDn, "R3"}, {"page up", kPgUp, "R1"}};

// Each case on a fresh table and screen.
class BrowseLeaveTest : public BrowseTest, public ::testing::WithParamInterface<LeaveCase> {};

TEST_P(BrowseLeaveTest, KeysThatLeaveACellCarryOn) {
  const LeaveCase& c = GetParam();
  SCOPED_TRACE(c.name);
  fill(4);
  Browse list(console, area(), columns(), options());
  keys({kDown, kEnter});
  // "q" replaces the first character and the @! picture upper-cases it, so R2 becomes "Q2".
  backend.type("q");  // over the first character
  keys({c.leave, kEsc});
  list.edit();
  EXPECT_EQ(name_of(2), "Q2");
  EXPECT_EQ(name_of(list.record()), c.record);
}
INSTANTIATE_TEST_SUITE_P(Keys, BrowseLeaveTest, ::testing::ValuesIn(kLeaveCases));

TEST_F(BrowseTest, PageKeysOnARecordJustCreatedStayOnIt) {
  fill(1);
  Browse list(console, area(), columns(), options());
  keys({kDown});
  backend.type("n");
  // On a record just created by typing, PgUp does not move, so the cursor stays on the new record
  // 2.
  keys({kPgUp, kEsc});
  list.edit();
  EXPECT_EQ(list.record(), 2u);
}

TEST_F(BrowseTest, AnExitKeyInsideACellKeepsTheTypingAndHandsBack) {
  fill(2);
  Browse list(console, area(), columns(), options());
  keys({kEnter});
  backend.type("zz");
  // Tab is one of the exit keys in options(). Inside the entry it keeps "zz" and makes edit()
  // return Tab.
  keys({kTab});
  EXPECT_EQ(list.edit(), kTab);
  EXPECT_EQ(name_of(1), "ZZ");
}

TEST_F(BrowseTest, ChecksRefuseOrMendTheValue) {
  fill(1);
  std::vector<Column> cols = columns();
  int asked = 0;
  // The check refuses a value starting with X, so the entry stays open. A value starting with M is
  // replaced by "MENDED" before it is written.
  cols[0].valid = [&](Value& v) {
    ++asked;
    std::string& s = std::get<std::string>(v);
    if (s[0] == 'X') return form::Verdict(false);
    if (s[0] == 'M') s = "MENDED";
    return form::Verdict(true);
  };
  Browse list(console, area(), cols, options());
  keys({kEnter});
  backend.type("x");
  keys({kEnter});  // refused: stays in the cell
  keys({Key::ctrl('Y')});
  backend.type("m");
  keys({kEnter, kEsc});
  list.edit();
  // The check ran once for the refused value and once for the mended one.
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(name_of(1), "MENDED");
}

// A long text shown by its first characters: its cell edits the whole
// field, scrolling inside the visible cell, and nothing typed runs into the
// next column.
TEST_F(BrowseTest, ALongTextScrollsInsideItsCellAndKeepsItsWholeValue) {
  table::WorkArea& long_area = engine.area(2);
  const std::string long_path = (dir_ / "LONG").string();
  ASSERT_TRUE(engine.create_table(long_path, {field("DESCR", FieldType::kChar, 50), field("NEXT", FieldType::kChar, 4)}));
  ASSERT_TRUE(long_area.use(long_path, table::OpenOptions{true, false, ""}));
  ASSERT_TRUE(long_area.append_blank());
  ASSERT_TRUE(long_area.put("DESCR", Value(std::string("Fazenda Santa Rita do Passa Quatro Gleba"))));
  ASSERT_TRUE(long_area.unlock());
  ASSERT_TRUE(long_area.go_top());
  // The cell shows 10 characters, so the @S30 picture is cut to @S10 for the entry. The entry
  // scrolls inside the 10 columns while it edits all 50 characters of DESCR.
  std::vector<Column> cols = {
      {.heading = "Descr", .field = "DESCR", .picture = "@S30", .display = [](table::WorkArea& a) -> Value {
         return std::get<std::string>(*a.get("DESCR")).substr(0, 10);
       }, .width = 10},
      {.heading = "Next", .field = "NEXT", .picture = "@!"}};
  Browse list(console, long_area, cols, options());
  // The first row keeps its text: End goes past its last character, which
  // stays in sight while the cell scrolls.
  keys({kEnter, kEnd, Key::character(' '), Key::character('B')});
  then(
      [&](const terminal::Screen& s) {
        // After End, a space and "B", the last ten characters "o Gleba B " are in view and the
        // column bar stays at column 11.
        EXPECT_EQ(codepage::to_utf8(s.text_at(5, 1, 11)), "o Gleba B │");  // the cell scrolled, the bar in place
        EXPECT_EQ(codepage::to_utf8(s.text_at(5, 12, 4)), "    ");
      },
      {kEnter, kEsc});
  EXPECT_EQ(list.edit(), kEsc);
  (void)long_area.go_top();
  EXPECT_EQ(std::get<std::string>(*long_area.get("DESCR")),
            "Fazenda Santa Rita do Passa Quatro Gleba B        ");
  EXPECT_EQ(std::get<std::string>(*long_area.get("NEXT")), "    ");
  // Typed on the append row: 51 characters fill the field's 50 (the 50th
  // leaves the cell, as filling a field does) and only the 51st reaches the
  // next cell.
  backend.add({kCtrlPgDn, kDown, kCtrlHome});
  // The 50th character fills DESCR and moves the entry to NEXT, so only the 51st character, "X",
  // lands there.
  backend.type("Financiamento Banco do Brasil - Pronaf, safra 2008X");
  backend.add({kEnter, kEsc});
  EXPECT_EQ(list.edit(), kEsc);
  (void)long_area.go_bottom();
  EXPECT_EQ(std::get<std::string>(*long_area.get("DESCR")), "Financiamento Banco do Brasil - Pronaf, safra 2008");
  EXPECT_EQ(std::get<std::string>(*long_area.get("NEXT")), "X   ");
  EXPECT_EQ(text(6, 1, 10), "Financiame");
}

TEST_F(BrowseTest, AColumnThatMayNotBeEnteredMovesOnAsEnter) {
  fill(1);
  std::vector<Column> cols = columns();
  int refused = 0;
  // when is asked once, returns false, and Enter skips Valor to Data in column 2.
  cols[1].when = [&] {
    ++refused;
    return false;
  };
  Browse list(console, area(), cols, options());
  keys({kRight, kEnter, kEsc});
  list.edit();
  EXPECT_EQ(refused, 1);
  EXPECT_EQ(list.column(), 2);
}

TEST_F(BrowseTest, AColumnHearsItsCellEntryOpenAndCloseHoweverItIsLeft) {
  fill(2);
  std::vector<Column> cols = columns();
  std::vector<std::string> heard;
  cols[0].entered = [&](int row, std::uint32_t recno) {
    heard.push_back("open " + std::to_string(row) + " " + std::to_string(recno));
  };
  cols[0].left = [&] { heard.push_back("close"); };
  Browse list(console, area(), cols, options());
  // Record 2 with Enter, then Esc; then the append row.
  keys({kDown, kEnter, kEsc, Key::plain(KeyCode::kLeft), kDown, Key::character('x'), kEsc, kEsc});
  list.edit();
  EXPECT_EQ(heard, (std::vector<std::string>{"open 6 2", "close", "open 7 0", "close"}));
}

struct DeleteCase {
  const char* name;
  int records;
  std::vector<Key> before;
  bool confirm;
  bool lock;
  // This counts the records that skipping from the top reaches, which is not the same as reccount.
  std::uint32_t reccount_visible;
  std::string cursor;  // "" on the append row
};
// Deleting a middle record moves to the next one, and deleting the last moves to the one before.
// Deleting the only record leaves the append row. A "no" answer or a refused lock keeps all three
// records and keeps the cursor on R2.
const DeleteCase kDeleteCases[] = {
    {"middle goes to the next", 3, {kDown}, true, true, 2, "R3"},
    {"last goes to the previous", 3, {kDown, kDown}, true, true, 2, "R2"},
    {"the only one leaves the append row", 1, {}, true, true, 0, ""},
    {"answered no", 3, {kDown}, false, true, 3, "R2"},
    {"lock refused", 3, {kDown}, true, false, 3, "R2"},
};

// Each case on a fresh table and screen.
class BrowseDeleteTest : public BrowseTest, public ::testing::WithParamInterface<DeleteCase> {};

TEST_P(BrowseDeleteTest, DeleteAsksLocksAndMovesOn) {
  const DeleteCase& c = GetParam();
  SCOPED_TRACE(c.name);
  fill(c.records);
  Options o = options();
  int asked = 0, failures = 0;
  o.confirm_delete = [&] {
    ++asked;
    return c.confirm;
  };
  // When the lock hook returns false, the list reports nothing itself, so failures stays at 0.
  o.lock = [&](table::WorkArea& a, bool deleting) {
    EXPECT_TRUE(deleting);
    return c.lock && *a.lock_record();
  };
  o.failed = [&](const Status&) { ++failures; };
  Browse list(console, area(), columns(), o);
  for (const Key& k : c.before) backend.add(k);
  keys({kDel, kEsc});
  list.edit();
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(failures, 0);
  std::uint32_t visible = 0;
  ASSERT_TRUE(area().go_top());
  for (; !area().eof(); (void)area().skip(1)) ++visible;
  EXPECT_EQ(visible, c.reccount_visible);
  EXPECT_EQ(list.on_append_row(), c.cursor.empty());
  if (!c.cursor.empty()) {
    EXPECT_EQ(name_of(list.record()), c.cursor);
  }
}
INSTANTIATE_TEST_SUITE_P(Del, BrowseDeleteTest, ::testing::ValuesIn(kDeleteCases));

TEST_F(BrowseTest, DelOnTheAppendRowDoesNothing) {
  fill(1);
  Options o = options();
  // Del on the append row must not reach the question at all.
  o.confirm_delete = [] {
    ADD_FAILURE() << "asked on the append row";
    return true;
  };
  Browse list(console, area(), columns(), o);
  keys({kDown, kDel, kEsc});
  list.edit();
  EXPECT_EQ(*area().reccount(), 1u);
}

TEST_F(BrowseTest, AWriteThatMovesTheRecordInItsOrderFollowsIt) {
  fill(4);
  // Once NOME is indexed, writing "Z1" moves record 1 after R4. The cursor follows it to row 8,
  // and R2 becomes the first row.
  ASSERT_TRUE(area().index_on("NOME", (dir_ / "L.cdx").string()));
  ASSERT_TRUE(area().set_order(1));
  ASSERT_TRUE(area().go_top());
  Browse list(console, area(), columns(), options());
  keys({kEnter});
  backend.type("z");
  keys({kEnter, kEsc});  // no key carried: the cursor stays in the column
  list.edit();
  EXPECT_EQ(name_of(list.record()), "Z1");
  EXPECT_EQ(list.column(), 0);
  EXPECT_EQ(text(5, 1, 2), "R2");
  EXPECT_EQ(text(8, 1, 2), "Z1");
}

TEST_F(BrowseTest, BoundKeysWinAndMayRedrawOrHandBack) {
  fill(3);
  Options o = options();
  int footers = 0;
  o.footer = [&] { ++footers; };
  Browse list(console, area(), columns(), o);
  int seen = 0;
  // Returning kRedraw redraws the list and calls the footer a second time.
  list.bind(Key::alt('X'), [&](Browse& b, const Key&) {
    ++seen;
    (void)b.area().go_to(b.record());
    (void)b.area().lock_record();
    (void)b.area().put("NOME", Value(std::string("BOUND")));
    (void)b.area().unlock();
    return Step::kRedraw;
  });
  // A binding takes the key before the list's own moves, so Down moves nothing. The empty handler
  // on F5 makes edit() return that key.
  list.bind(kDown, [&](Browse&, const Key&) { return Step::kContinue; });  // swallowed
  list.bind(Key::function(5), {});                                         // hands back
  keys({Key::alt('X'), kDown, Key::function(5)});
  EXPECT_EQ(list.edit(), Key::function(5));
  EXPECT_EQ(seen, 1);
  EXPECT_EQ(footers, 2);  // on starting and after the redraw
  EXPECT_EQ(list.record(), 1u);
  EXPECT_EQ(text(5, 1, 8), "BOUND   ");
}

TEST_F(BrowseTest, ClipboardCopiesPastesAndAppendsOnlyWhereRowsMayBeCreated) {
  fill(2);
  std::optional<Value> clip;
  Options o = options();
  o.clipboard = &clip;
  Browse list(console, area(), columns(), o);
  // Alt-M copies R1's NOME and Alt-C pastes it over R2. Alt-V makes record 3 from the append row.
  // On Valor, Alt-C with text in the clipboard is refused because the types differ.
  keys({Key::alt('M'), kDown, Key::alt('C'), Key::alt('V'), kRight, Key::alt('C'), kEsc});
  list.edit();
  EXPECT_EQ(name_of(2), "R1");
  EXPECT_EQ(*area().reccount(), 3u);
  EXPECT_EQ(name_of(3), "R1");
  (void)area().go_to(3);
  EXPECT_EQ(std::get<double>(*area().get("VALOR")), 0.0);  // a text does not paste into a number

  Options no_append = options();
  no_append.append_row = false;
  no_append.clipboard = &clip;
  // Without the append row, Alt-V creates no record.
  Browse fixed(console, area(), columns(), no_append);
  keys({Key::alt('V'), kEsc});
  fixed.edit();
  EXPECT_EQ(*area().reccount(), 3u);
}

// A paste is typing by other means: the column's check sees the value
// (with the cell's entered/left around it) and may change or refuse it, and
// a column the cursor may not enter takes nothing.
struct PasteCase {
  const char* name;
  double pasted;
  Key key;
  bool enterable;
  double stored_in_r1;
  std::uint32_t records;
};
// The check caps values between 100 and 150 at 100 and refuses 150 and above. An accepted Alt-V
// makes record 3 and leaves R1's VALOR at 1.
const PasteCase kPasteCases[] = {
    {"Alt-C of an accepted value", 50, Key::alt('C'), true, 50, 2},
    {"Alt-C of a refused value", 150, Key::alt('C'), true, 1, 2},
    {"Alt-C of a value the check changes", 120, Key::alt('C'), true, 100, 2},
    {"Alt-C into a column not entered", 50, Key::alt('C'), false, 1, 2},
    {"Alt-V of a refused value makes no record", 150, Key::alt('V'), true, 1, 2},
    {"Alt-V of an accepted value", 50, Key::alt('V'), true, 1, 3},
};

// Each case on a fresh table and screen.
class BrowsePasteTest : public BrowseTest, public ::testing::WithParamInterface<PasteCase> {};

TEST_P(BrowsePasteTest, PastesGoThroughTheColumnsCheck) {
  const PasteCase& c = GetParam();
  SCOPED_TRACE(c.name);
  fill(2);
  std::vector<std::string> seen;
  std::vector<Column> cols = columns();
  cols[1].valid = [&seen](Value& v) {
    seen.push_back("check");
    const double n = std::get<double>(v);
    if (n > 100 && n < 150) v = 100.0;  // cut to the most the column takes
    return form::Verdict(n < 150);
  };
  cols[1].entered = [&seen](int, std::uint32_t recno) { seen.push_back("entered " + std::to_string(recno)); };
  cols[1].left = [&seen] { seen.push_back("left"); };
  cols[1].when = [&c] { return c.enterable; };
  std::optional<Value> clip = Value(c.pasted);
  Options o = options();
  o.clipboard = &clip;
  Browse list(console, area(), cols, o);
  keys({kRight, c.key, kEsc});
  (void)list.edit();
  EXPECT_EQ(*area().reccount(), c.records);
  (void)area().go_to(1);
  EXPECT_EQ(std::get<double>(*area().get("VALOR")), c.stored_in_r1);
  // Alt-C checks with record 1 under the cursor. Alt-V checks on the append row, so its record
  // number is 0.
  if (!c.enterable) EXPECT_TRUE(seen.empty());
  else if (c.key == Key::alt('C')) EXPECT_EQ(seen, (std::vector<std::string>{"entered 1", "check", "left"}));
  else EXPECT_EQ(seen, (std::vector<std::string>{"entered 0", "check", "left"}));
}
INSTANTIATE_TEST_SUITE_P(Paste, BrowsePasteTest, ::testing::ValuesIn(kPasteCases));

TEST_F(BrowseTest, ColumnsScrollSidewaysAroundFixedOnes) {
  fill(2);
  std::vector<Column> cols = columns();
  cols[0].fixed = true;
  Options o = options();
  // Columns 0 to 22 fit Nome and just one more column, so moving right scrolls Valor out and keeps
  // Nome in place.
  o.right = 22;  // room for Nome and one more column
  Browse list(console, area(), cols, o);
  keys({kRight, kRight});
  then([&](const terminal::Screen& s) { EXPECT_EQ(codepage::to_utf8(s.text_at(3, 1, 19)), "Nome    │Data      "); },
       {kCtrlHome, kLeft, kCtrlRight, kEsc});
  list.edit();
  EXPECT_TRUE(looks_.empty());
  // The list ends on column 2, with Data still shown beside the fixed Nome column.
  EXPECT_EQ(list.column(), 2);  // Left could not enter the fixed column
  EXPECT_EQ(text(3, 1, 19), "Nome    │Data      ");
}

TEST_F(BrowseTest, AListWithoutTheAppendRowNeverCreatesARecord) {
  Options o = options();
  o.append_row = false;
  std::optional<Value> clip = Value(std::string("X"));
  o.clipboard = &clip;
  Browse list(console, area(), columns(), o);
  keys({kEnter});
  backend.type("a");
  // With append_row off, neither typing, Enter, Alt-C nor Alt-V on the empty list creates a
  // record.
  keys({kEnter, Key::alt('C'), Key::alt('V'), kEsc});
  list.edit();
  EXPECT_EQ(*area().reccount(), 0u);
}

TEST_F(BrowseTest, AClickOnACellPutsTheCursorThere) {
  fill(3);
  Browse list(console, area(), columns(), options());
  // Row 7 is the third data row, R3, and column 12 lies in Valor, which covers columns 10 to 18.
  keys({Key::mouse(7, 12), kEsc});
  list.edit();
  EXPECT_EQ(name_of(list.record()), "R3");
  EXPECT_EQ(list.column(), 1);
}

TEST_F(BrowseTest, StartingOnARecordTheListDoesNotShowTakesTheOneBefore) {
  fill(4);
  // Record 3 is deleted and the area is left on it. The list does not show it, so it starts on R2
  // and shows R1, R2 and R4 on rows 5 to 7.
  ASSERT_TRUE(area().go_to(3));
  ASSERT_TRUE(area().lock_record());
  ASSERT_TRUE(area().delete_record());
  ASSERT_TRUE(area().unlock());
  ASSERT_TRUE(area().go_to(3));
  Browse list(console, area(), columns(), options());
  keys({kEsc});
  list.edit();
  EXPECT_EQ(name_of(list.record()), "R2");
  EXPECT_EQ(text(5, 1, 2), "R1");
  EXPECT_EQ(text(7, 1, 2), "R4");
}

TEST_F(BrowseTest, WithoutColumnsTheListHandsBackAtOnce) {
  fill(2);
  Browse list(console, area(), {}, options());
  list.draw();
  // With no columns, edit() returns Esc without reading any key.
  EXPECT_EQ(list.edit(), kEsc);
  EXPECT_EQ(backend.pending(), 0u);
}

TEST(FitsField, NumbersAgainstTheFieldWidth) {
  const FieldDesc n40 = field("I8_0", FieldType::kNumeric, 4);
  const FieldDesc n142 = field("VALOR", FieldType::kNumeric, 14, 2);
  // N 4,0 holds 9999 and -999 but not -1000, because the minus sign takes one of the four places.
  // N 14,2 holds 11 integer digits, the point and 2 decimals.
  EXPECT_TRUE(fits_field(n40, 9999));
  EXPECT_FALSE(fits_field(n40, 10000));
  EXPECT_TRUE(fits_field(n40, -999));
  EXPECT_FALSE(fits_field(n40, -1000));
  EXPECT_TRUE(fits_field(n142, 99999999999.99));
  EXPECT_FALSE(fits_field(n142, 100000000000.0));
}

}  // namespace
}  // namespace runtime::browse
