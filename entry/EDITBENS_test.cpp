/*
 * Drives the assets, debts and properties lists through the EditorsTest fixture. Each test queues
 * keys and screen checks on t, then calls edit() or a column's valid, and reads the scratch tables
 * back with all, number and text. The cases cover the asset column checks and their messages,
 * Alt-L line insertion, Alt-R renumbering, repetitive entries kept in area 22 and moved in with
 * Ctrl-Enter, the debt totals on row 19, Alt-U conversion and Alt-J clipboard appending. The
 * queued steps are used in order while the editor runs, so all of them are queued before the call.
 * One test dumps the tables with an external xb tool and is skipped when ZEP_SOURCE_DIR does not
 * lead to it.
 */
#include "entry/EDITBENS.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>

#include "common/messages.h"
#include "entry/editors_test_support.h"

namespace zep {
namespace {

using namespace test_support;  // NOLINT: the fixture, the keys and the helpers
using runtime::Value;

// Key::character takes an unsigned byte; the cast keeps characters above 127 from going through a
// negative char.
Key ch(char c) { return Key::character(static_cast<std::uint8_t>(c)); }

// One row of the column-check table: the declaration's location and totals mode, the column whose
// valid runs, the value handed to it, the text expected on screen, the keys that answer any
// prompt, and the value valid must leave behind.
struct CheckCase {
  const char* name;
  // True sets CTIPOATV to "X", which makes column 4 the country column with text codes instead of
  // the situation column.
  bool abroad;
  bool so_total;
  int column;  // 0-based
  Value typed;
  const char* shown;  // UTF-8 text on the screen when the first key is awaited
  std::vector<Key> keys;
  Value stored;
};

TEST_F(EditorsTest, EachAssetColumnChecksWithItsMessages) {
  const std::vector<CheckCase> cases = {
      {"known code shown with Ok", false, true, 2, 11.0, "Terra nua", {kEnter}, 11.0},
      {"unknown code: the list's pick", false, true, 2, 99.0, "  Tipo  ", {kDown, kEnter}, 12.0},
      {"unknown code, Esc: 0", false, true, 2, 99.0, "Maquinas e equipamentos", {kEsc}, 0.0},
      {"situation 5 shows the codes and leaves 0", false, true, 4, 5.0, "4 - Aquisicao a prazo", {kEnter}, 0.0},
      {"situation 1 in totals mode asks nothing", false, true, 4, 1.0, nullptr, {}, 1.0},
      {"situation 0 asks nothing", false, false, 4, 0.0, nullptr, {}, 0.0},
      {"situation 2 in cash-book mode asks; Nao keeps it", false, false, 4, 2.0,
       "Lanca essa Aquisicao a vista no livro caixa?", {kEsc}, 2.0},
      {"known country abroad", true, true, 4, std::string("586"), "PARAGUAI", {kEnter}, std::string("586")},
      {"unknown country abroad, Esc", true, true, 4, std::string("7  "), "ARGENTINA", {kEsc}, std::string("   ")},
  };
  for (const CheckCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Both switches are set before the list is built, because the columns are chosen when
    // LedgerList makes them.
    ctx.declaration.CTIPOATV = c.abroad ? "X" : " ";
    decl.SO_TOTAL = c.so_total;
    LedgerList list(ctx, links, Ledger::kAssets);
    const auto columns = list.columns();
    // A case with no expected text counts as seen, so only the cases that prompt look at the
    // screen.
    bool seen = c.shown == nullptr;
    // The screen check is queued ahead of the keys, so it runs before they dismiss the prompt.
    if (c.shown) t.then([&] { seen = shows(c.shown); });
    for (const Key& k : c.keys) t.then(k);
    Value v = c.typed;
    // Stops the case before calling a column that has no valid check.
    ASSERT_TRUE(columns[static_cast<std::size_t>(c.column)].valid);
    // valid may rewrite v in place. For example, 99 is unknown, the list opens, and Down then
    // Enter picks its second line, 12. That is why the stored value is compared only after the
    // call.
    EXPECT_TRUE(columns[static_cast<std::size_t>(c.column)].valid(v).accept);
    EXPECT_EQ(v, c.stored);
    EXPECT_TRUE(seen);
    // Every queued key and check must have been used by the prompt; a leftover step means the
    // column asked for fewer keys than the case gives.
    EXPECT_EQ(t.steps_left(), 0u);
  }
}

TEST_F(EditorsTest, MissingAssetCodeTableIsToldAndTheCodeKept) {
  (void)engine.area(21).close();
  std::filesystem::remove(dir_ / "CODABENS.dbf");
  LedgerList list(ctx, links, Ledger::kAssets);
  Value v = 11.0;
  EXPECT_TRUE(list.columns()[2].valid(v).accept);
  EXPECT_EQ(v, Value(11.0));
  // The missing-table message goes to row 24 while valid still accepts 11 unchanged.
  EXPECT_NE(t.row(24).find("Arquivo CODABENS não localizado!"), std::string::npos);
}

TEST_F(EditorsTest, SaleOrPurchaseOpensTheCashBookOfItsType) {
  decl.SO_TOTAL = false;
  int sums = 0;
  // Counts every cash-book change reported to the page, whichever code caused it.
  page.cash_book_changed = [&](const CashBookChange&) { ++sums; };
  LedgerList list(ctx, links, Ledger::kAssets);
  const auto columns = list.columns();
  const int before = engine.selected();
  // Codes 3 and 4 each open the cash book under a heading of their own; each is answered with
  // Enter, checked, then left with Esc.
  for (const auto& [code, heading] : {std::pair{3.0, "Descrição do Rendimento"}, {4.0, "Descrição da Despesa ou Custeio"}}) {
    bool seen = false;
    // The init-capture copies the heading into the lambda, which runs later while the steps are
    // played.
    t.then(kEnter).then([&, h = heading] { seen = shows(h); }).then(kEsc);
    Value v = code;
    EXPECT_TRUE(columns[4].valid(v).accept);
    EXPECT_EQ(v, Value(code));
    EXPECT_TRUE(seen) << heading;
    EXPECT_EQ(engine.selected(), before) << "the area selected before is put back";
  }
  // At least one change is reported for each of the two codes.
  EXPECT_GE(sums, 2);
}

TEST_F(EditorsTest, AltLInsertsEmptyLinesInTheGapOfTheDeclarationAbroad) {
  ctx.declaration.CTIPOATV = "X";
  row(13, {{"ITEM", 1.0}, {"I8_0", 10.0}, {"I8_1", std::string("trator")}});
  row(13, {{"ITEM", 2.0}, {"I8_0", 20.0}, {"I8_1", std::string("arado")}});
  row(13, {{"ITEM", 3.0}, {"I8_0", 30.0}, {"I8_1", std::string("galpao")}});
  LedgerList list(ctx, links, Ledger::kAssets);
  // Down moves to item 20, so the lines go into the gap between 20 and 30.
  t.then(kDown).then(Key::alt('L')).then([&] { EXPECT_TRUE(shows("linhas após esse Item.")); });
  t.then(ch('3')).then(kEsc);  // one digit fills the entry
  list.edit();
  // Three lines after 20 take the next numbers, 21, 22 and 23, and the list keeps 30 after them.
  EXPECT_EQ(all(13, "I8_0"), (std::vector<std::string>{"10", "20", "21", "22", "23", "30"}));
  // In a declaration abroad every line, new or old, is marked with "X".
  EXPECT_EQ(all(13, "ATV_EXTER"), (std::vector<std::string>{"X", "X", "X", "X", "X", "X"}));

  // Nine more after 30 fill its gap; one more after 9999 would not fit.
  t.then(Key::plain(KeyCode::kCtrlPgDn)).then(Key::alt('L')).then(ch('9')).then(kEsc);
  // Ctrl-PgDn reaches the last line, 30, and nine lines numbered 31 to 39 fill its gap.
  list.edit();
  EXPECT_EQ(all(13, "I8_0").back(), "39");
  // 6 lines plus 9 inserted gives 15.
  EXPECT_EQ(all(13, "I8_0").size(), 15u);
  // A last line numbered 9999 leaves no room: one more line would need 10000.
  row(13, {{"I8_0", 9999.0}});
  t.then(Key::plain(KeyCode::kCtrlPgDn)).then(Key::alt('L')).then(ch('1')).then([&] {
    EXPECT_TRUE(shows("Os números das linhas não cabem no campo. Nada foi"));
  });
  // Enter dismisses the refusal, and Esc leaves the list.
  t.then(kEnter).then(kEsc);
  list.edit();
  // 15 plus the 9999 line: the refused insertion added nothing.
  EXPECT_EQ(all(13, "I8_0").size(), 16u);
}

TEST_F(EditorsTest, AltRRenumbersItemsAfterTheCurrentOneAndSkipsItemZero) {
  row(14, {{"ITEM", 5.0}, {"I9_0", 10.0}});
  row(14, {{"ITEM", 0.0}, {"I9_0", 20.0}});
  row(14, {{"ITEM", 9.0}, {"I9_0", 30.0}});
  row(14, {{"ITEM", 1.0}, {"I9_0", 40.0}});
  // Items 5, 0, 9 and 1 in list order; the cursor starts on item 5.
  LedgerList list(ctx, links, Ledger::kDebts);
  t.then(Key::alt('R')).then([&] { EXPECT_TRUE(shows("Reorganiza os nros dos Bens após esse Item.")); });
  // Enter confirms the renumbering, and Esc leaves the list.
  t.then(kEnter).then(kEsc);
  list.edit();
  // The items after 5 count on from it, so 9 becomes 6 and 1 becomes 7; item 0 is left as it is
  // and not counted.
  EXPECT_EQ(all(14, "ITEM"), (std::vector<std::string>{"5", "0", "6", "7"}));

  // On the item 0 line, Alt-R is refused with a message instead of renumbering.
  t.then(kDown).then(Key::alt('R')).then(kEnter).then([&] {
    EXPECT_TRUE(shows("Só é possível reorganizar a partir de um Item"));
  });
  t.then(kEnter).then(kEsc);
  list.edit();
  // The refusal leaves every item as it was.
  EXPECT_EQ(all(14, "ITEM"), (std::vector<std::string>{"5", "0", "6", "7"}));

  // Items past 999 would not fit: nothing changes.
  row(14, {{"ITEM", 998.0}, {"I9_0", 5.0}});
  // As the expected column shows, the new row comes first. Counting on from 998 would give 999 and
  // then 1000 to the items after it, so the renumbering is refused.
  t.then(Key::alt('R')).then(kEnter).then([&] { EXPECT_TRUE(shows("Os números dos itens não cabem no campo.")); });
  t.then(kEnter).then(kEsc);
  list.edit();
  // After the refusal all five items keep their numbers.
  EXPECT_EQ(all(14, "ITEM"), (std::vector<std::string>{"998", "5", "0", "6", "7"}));
}

TEST_F(EditorsTest, RepetitiveEntriesAreKeptOnceAndTransferredBeforeTheLine) {
  row(13, {{"ITEM", 1.0}, {"I8_0", 10.0}, {"CODIGO", 15.0}, {"I8_1", std::string("Trator Massey 1985")}});
  row(13, {{"ITEM", 2.0}, {"I8_0", 20.0}, {"CODIGO", 15.0}, {"I8_1", std::string("Trator Massey 1985")}});
  LedgerList assets(ctx, links, Ledger::kAssets);
  // Ctrl-Enter on each of the two lines offers the same description and code; the repetitive
  // entries keep just one of them.
  t.then(kCtrlEnter).then(kDown).then(kCtrlEnter).then(kEsc);
  assets.edit();
  EXPECT_EQ(all(22, "DESCRICAO"), (std::vector<std::string>{"Trator Massey 1985"}));
  EXPECT_EQ(all(22, "CODIGO"), (std::vector<std::string>{"15"}));

  // Alt-F5 on the second line, Ctrl-Enter on the entry: a line 19 before it.
  t.then(kCtrlPgUp).then(kDown).then(Key::alt_function(5)).then([&] {
    EXPECT_TRUE(shows("Anote dados repetitivos nas declarações - Ctrl Enter transfere a linha"));
  });
  // Ctrl-Enter on the entry adds a line before the current one, item 20: number 19, item 0, the
  // entry's code 15.
  t.then(kCtrlEnter).then([&] {
    EXPECT_TRUE(shows("footer of page 5"));  // the page's footer is back
  });
  t.then(kEsc);
  // Writes the page's footer on row 0 before the edit, so the check queued above can see it come
  // back once the window closes.
  MENS(ctx, 0, "footer of page 5");
  assets.edit();
  EXPECT_EQ(all(13, "I8_0"), (std::vector<std::string>{"10", "19", "20"}));
  EXPECT_EQ(all(13, "CODIGO"), (std::vector<std::string>{"15", "15", "15"}));
  // The new line has item 0, and the old lines keep items 1 and 2.
  EXPECT_EQ(all(13, "ITEM"), (std::vector<std::string>{"1", "0", "2"}));

  // Into the empty debts list: line -1 with the first 46 characters; Enter
  // in "   Até 2007 " still moves to "   Em 2008" with two decimals.
  auto aux = engine.area(22).go_top();
  ASSERT_TRUE(engine.area(22).lock_record());
  // 60 characters is more than the debt description takes; the transfer keeps the first 46
  // (checked below).
  ASSERT_TRUE(engine.area(22).put("DESCRICAO", Value(std::string(60, 'd'))));
  ASSERT_TRUE(engine.area(22).unlock());
  LedgerList debts(ctx, links, Ledger::kDebts);
  // In the empty debts list, the transfer makes a first line numbered -1.
  t.then(Key::alt_function(5)).then(kCtrlEnter);
  t.then(kRight).then(kRight).type("1,5").then(kEnter).type("2").then(kEnter).then(kEsc);
  debts.edit();
  // Stops before the other columns are compared if no line was made.
  ASSERT_EQ(all(14, "I9_0"), (std::vector<std::string>{"-1"}));
  EXPECT_EQ(all(14, "I9_1"), (std::vector<std::string>{std::string(46, 'd')}));
  EXPECT_EQ(all(14, "I9_3"), (std::vector<std::string>{"2"}));
}

TEST_F(EditorsTest, DebtTotalsFollowTheAmountsAndItemsOverNinetyNineShow) {
  row(14, {{"ITEM", 123.0}, {"I9_0", 10.0}, {"I9_1", std::string("Financiamento")}, {"I9_2", 1000.0}});
  // Items 123 and 124 have three digits, and both must show whole in the list.
  row(14, {{"ITEM", 124.0}, {"I9_0", 20.0}, {"I9_2", 250.5}, {"I9_4", 10.0}});
  LedgerList debts(ctx, links, Ledger::kDebts);
  t.then([&] {
    EXPECT_TRUE(shows("123"));
    EXPECT_TRUE(shows("124"));
  });
  // Three Rights reach the column whose total stands at column 50 of row 19; 300 replaces its
  // empty value.
  t.then(kRight).then(kRight).then(kRight).type("300").then(kEnter).then([&] {
    // 1000 plus 250,50 gives 1.250,50 in the first total.
    EXPECT_NE(t.text(19, 36, 16).find("1.250,50"), std::string::npos);
    EXPECT_NE(t.text(19, 50, 16).find("300,00"), std::string::npos);
    EXPECT_NE(t.text(19, 64, 16).find("10,00"), std::string::npos);
  });
  t.then(kEsc);
  // Esc ends the list, and the totals kept in the declaration follow the typed amount.
  EXPECT_EQ(debts.edit(), (PageExit{PageExitKind::kEnd}));
  EXPECT_EQ(decl.debt_totals.NTOTBASE, *runtime::Decimal::parse("300"));
  EXPECT_EQ(decl.debt_totals.NTOTPAGO, *runtime::Decimal::parse("10"));
}

// Deleting debts changes the totals row at once, down to zero when the
// list is empty.
TEST_F(EditorsTest, DebtTotalsFollowEachDeletionAtOnce) {
  row(14, {{"ITEM", 1.0}, {"I9_0", 10.0}, {"I9_1", std::string("Banco")}, {"I9_2", 2.0}, {"I9_3", 47992.0}});
  row(14, {{"ITEM", 2.0}, {"I9_0", 20.0}, {"I9_1", std::string("Cooperativa")}, {"I9_4", 75000.0}});
  LedgerList debts(ctx, links, Ledger::kDebts);
  // Del asks for confirmation; Enter answers it, and the totals row is redrawn at once.
  t.then(kDel).then(kEnter).then([&] {
    EXPECT_EQ(trim(t.text(19, 36, 14)), "0,00");  // the Banco debt went: its amounts left the totals
    EXPECT_EQ(trim(t.text(19, 50, 14)), "0,00");
    EXPECT_EQ(trim(t.text(19, 64, 14)), "75.000,00");
  });
  // The second deletion empties the list, so its last total drops to zero as well.
  t.then(kDel).then(kEnter).then([&] { EXPECT_EQ(trim(t.text(19, 64, 14)), "0,00"); });
  t.then(kEsc);
  debts.edit();
  EXPECT_TRUE(decl.debt_totals.NTOTPAGO.is_zero());
}

// A debt's description is typed whole however narrow its cell: nothing runs
// into "   Até 2007 ", and the window under the cell stands on a new line
// too.
TEST_F(EditorsTest, ALongDescriptionStaysInItsField) {
  LedgerList debts(ctx, links, Ledger::kDebts);
  // "1" goes into the first column, and Enter moves to the description, where the long text is
  // typed.
  t.type("1").then(kEnter).type("Financiamento Banco do Brasil - Pronaf").then([&] {
    EXPECT_TRUE(shows("┌"));  // the description window is open over the list
    // Thirty columns from column 5 of row 6 hold the last 30 characters typed, plus the cursor's
    // blank.
    EXPECT_EQ(t.text(6, 5, 30), "ento Banco do Brasil - Pronaf ");  // scrolled inside the cell
  });
  // Enter accepts the description and closes its window.
  t.then(kEnter).then([&] { EXPECT_FALSE(shows("┌")); }).then(kEsc);
  debts.edit();
  EXPECT_EQ(all(14, "I9_1"), (std::vector<std::string>{"Financiamento Banco do Brasil - Pronaf"}));
  // Nothing was typed in the first amount, so it is stored as 0.
  EXPECT_EQ(all(14, "I9_2"), (std::vector<std::string>{"0"}));
}

TEST_F(EditorsTest, AltUConvertsOnlyTheAmountColumns) {
  const auto rec = row(14, {{"ITEM", 1.0}, {"I9_0", 10.0}, {"I9_1", std::string("Banco")}, {"I9_3", 100.0}});
  std::vector<double> handed;
  // Records each amount handed to the conversion and answers 2.5 times it, so 100 becomes 250.
  links.dollar_conversion = [&](double amount) -> std::optional<double> {
    handed.push_back(amount);
    return amount * 2.5;
  };
  LedgerList debts(ctx, links, Ledger::kDebts);
  // The description and the line number: nothing; "   Em 2008": converted.
  t.then(kRight).then(Key::alt('U')).then(kRight).then(kRight).then(Key::alt('U')).then([&] {
    EXPECT_NE(t.text(19, 50, 16).find("250,00"), std::string::npos);
  });
  t.then(kRight).then(kRight).then(Key::alt('U')).then(kEsc);
  debts.edit();
  // Only the 100 of the I9_3 column reached the conversion; the other Alt-U presses handed
  // nothing.
  EXPECT_EQ(handed, (std::vector<double>{100.0}));
  EXPECT_EQ(number(14, rec, "I9_3"), 250.0);
}

TEST_F(EditorsTest, CodePickedInTheRepetitiveEntriesGoesIntoThatEntryOnly) {
  const auto asset = row(13, {{"ITEM", 1.0}, {"I8_0", 10.0}, {"CODIGO", 11.0}, {"I8_1", std::string("Terra")}});
  const auto entry = row(22, {{"DESCRICAO", std::string("Galpao de madeira")}, {"CODIGO", 0.0}});
  LedgerList assets(ctx, links, Ledger::kAssets);
  // 98 is not a known code, so the code list opens over the repetitive entries.
  t.then(Key::alt_function(5)).then(kRight).type("98").then(kEnter).then([&] { EXPECT_TRUE(shows("  Tipo  ")); });
  // Two Downs and Enter pick code 15; the first Esc leaves the repetitive entries and the second
  // leaves the list.
  t.then(kDown).then(kDown).then(kEnter).then(kEsc).then(kEsc);
  assets.edit();
  EXPECT_EQ(number(22, entry, "CODIGO"), 15.0);
  // The pick changes only the repetitive entry: the asset keeps 11, and no line is added.
  EXPECT_EQ(number(13, asset, "CODIGO"), 11.0);
  EXPECT_EQ(all(13, "I8_0"), (std::vector<std::string>{"10"}));
}

TEST_F(EditorsTest, AltJAppendsTheClipboardAndTheDescriptionShowsWhileEdited) {
  // 14 + 60 + 4 = 78 characters, more than the cell shows.
  const std::string start = "Casa sede com " + std::string(60, 'x') + " fim";
  const auto rec = row(13, {{"ITEM", 1.0}, {"I8_0", 10.0}, {"I8_1", start}});
  // The clipboard text ends in blanks; they are dropped when it is appended (see the last check).
  std::optional<Value> clip = Value(std::string("vendida em 10/10/2008   "));
  page.clipboard = &clip;
  LedgerList assets(ctx, links, Ledger::kAssets);
  t.then(kRight).then(Key::alt('J')).then([&] {
    EXPECT_TRUE(shows("Essa opçao acrescenta os dado copiados com ALT M"));
  });
  // Enter confirms the append.
  t.then(kEnter);
  // Editing the description shows the whole of it in a window below.
  t.then(kEnter).then([&] { EXPECT_TRUE(shows("xxxx fimvendida em 10/10/2008")); }).then(kEsc).then([&] {
    EXPECT_FALSE(shows("xxxx fimvendida"));
  });
  t.then(kEsc);
  assets.edit();
  // The clipboard text follows the old description directly, without its trailing blanks.
  EXPECT_EQ(text(13, rec, "I8_1"), start + "vendida em 10/10/2008");
}

}  // namespace
}  // namespace zep

namespace zep {
namespace {

using namespace test_support;  // NOLINT

// The other engine's reading of a scratch table: one map of field values
// (trailing blanks removed) per record, in record order.
std::vector<std::map<std::string, std::string>> read_back(const std::filesystem::path& dir, const char* base,
                                                          int number) {
  // Runs the xb tool's dump on one table and parses its records file: each line is split on '|',
  // the first two parts come before the fields, and a second part of "*" marks a deleted record,
  // which is left out. Returns no rows when the tool fails.
  const char* source = std::getenv("ZEP_SOURCE_DIR");
  // The tool is looked up relative to ZEP_SOURCE_DIR, or relative to the current directory when
  // that is unset.
  const std::string xb = std::string(source ? source : ".") + "/../shared/tools/xbase/xb";
  std::vector<std::map<std::string, std::string>> rows;
  const std::string out = (dir / "xb").string();
  std::filesystem::create_directories(out);
  // The tool's output is thrown away; only its exit status and the file it writes are used.
  const std::string command = xb + " dump " + (dir / base).string() + ".dbf " + out + " >/dev/null 2>&1";
  if (std::system(command.c_str()) != 0) return rows;
  std::ifstream in(out + "/" + base + ".records.txt");
  // Field names come from the table's layout by number, in the order the dump writes the values.
  const auto fields = field_list(*find_layout(number));
  for (std::string line; std::getline(in, line);) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (std::size_t bar; (bar = line.find('|', start)) != std::string::npos; start = bar + 1)
      parts.push_back(line.substr(start, bar - start));
    parts.push_back(line.substr(start));
    // Lines with a different number of parts are skipped rather than read with the wrong names.
    if (parts.size() != fields.size() + 2 || parts[1] == "*") continue;
    std::map<std::string, std::string> row;
    for (std::size_t i = 0; i < fields.size(); ++i) row[fields[i].name] = trim(parts[i + 2]);
    rows.push_back(row);
  }
  return rows;
}

bool other_engine_present() {
  const char* source = std::getenv("ZEP_SOURCE_DIR");
  return source && std::filesystem::exists(std::string(source) + "/../shared/tools/xbase/xb");
}

// Two properties (one share of 100,01 refused on the way), an asset whose
// code is picked from the list and a debt, typed into empty lists, are read
// back the same by another dBASE engine.
TEST_F(EditorsTest, RowsTypedIntoTheListsAreReadBackByAnotherEngine) {
  // The test needs the xb tool and stops here when it is absent.
  if (!other_engine_present()) GTEST_SKIP() << "the other engine's xb is not in ../shared/tools/xbase";
  PropertiesList properties(ctx, links);
  // A share of 100.01 is refused; Enter dismisses the message, and 50 is typed in its place.
  t.type("11").type("100.01").then([&] { EXPECT_TRUE(shows("Confira a participação digitada. Essa não pode!")); });
  t.then(kEnter).then(kEsc).type("50").then(kEnter).type("1").type("Fazenda Um").then(kEnter);
  t.type("Ibiuna SP").then(kEnter).type("12.5").then(kEnter).type("12345678");
  t.type("19").type("50").then(kEnter).type("2").type("Sitio Dois").then(kEnter).then(kEsc);
  EXPECT_EQ(properties.edit(), (PageExit{PageExitKind::kEnd}));

  LedgerList assets(ctx, links, Ledger::kAssets);
  t.type("1").then(kEnter).type("Trator Massey").then(kEnter).type("99").then([&] {
    EXPECT_TRUE(shows("Maquinas e equipamentos"));
  });
  t.then(kDown).then(kEnter).type("1500").then(kEnter).type("0").then(kEsc);
  EXPECT_EQ(assets.edit(), (PageExit{PageExitKind::kEnd}));

  LedgerList debts(ctx, links, Ledger::kDebts);
  t.type("1").then(kEnter).type("Banco do Brasil").then(kEnter).type("1000").then(kEnter).then(kEsc);
  EXPECT_EQ(debts.edit(), (PageExit{PageExitKind::kEnd}));

  // Every table is closed so that all rows are written before xb reads the files.
  for (int area : {12, 13, 14}) ASSERT_TRUE(engine.area(area).close());  // the other engine opens them too
  const auto p = read_back(dir_, "PRA_207", 12);
  ASSERT_EQ(p.size(), 2u);
  // The CPF is the declaration's key, which a property typed on the append row receives.
  EXPECT_EQ(p[0].at("CPF"), "11144477735");
  EXPECT_EQ(p[0].at("I2_07"), "11");
  // Amounts come back with the two decimals their fields store.
  EXPECT_EQ(p[0].at("I2_04"), "50.00");
  EXPECT_EQ(p[0].at("I2_05"), "1");
  EXPECT_EQ(p[0].at("I2_01"), "Fazenda Um");
  EXPECT_EQ(p[0].at("I2_06"), "Ibiuna SP");
  EXPECT_EQ(p[0].at("I2_02"), "12.50");
  EXPECT_EQ(p[0].at("I2_03"), "12345678");
  EXPECT_EQ(p[1].at("I2_07"), "19");
  EXPECT_EQ(p[1].at("I2_01"), "Sitio Dois");
  const auto a = read_back(dir_, "PRA_307", 13);
  ASSERT_EQ(a.size(), 1u);
  EXPECT_EQ(a[0].at("ITEM"), "1");
  EXPECT_EQ(a[0].at("I8_1"), "Trator Massey");
  // 99 was unknown, and Down then Enter picked the list's second line, code 12.
  EXPECT_EQ(a[0].at("CODIGO"), "12");
  EXPECT_EQ(a[0].at("I8_2"), "1500.00");
  // The line number 10 was not typed; the first line gets it.
  EXPECT_EQ(a[0].at("I8_0"), "10");
  const auto d = read_back(dir_, "PRA_407", 14);
  ASSERT_EQ(d.size(), 1u);
  EXPECT_EQ(d[0].at("I9_1"), "Banco do Brasil");
  EXPECT_EQ(d[0].at("I9_2"), "1000.00");
  EXPECT_EQ(d[0].at("ATV_EXTER"), "");
}

}  // namespace
}  // namespace zep

namespace zep {
namespace {

using namespace test_support;  // NOLINT

// The columns Enter goes through show at once in Brazil, the last of them
// included; the line numbers are further right, reached with the arrows.
TEST_F(EditorsTest, TheColumnsEnterGoesThroughShowAtOnceInBrazil) {
  PropertiesList properties(ctx, links);
  LedgerList assets(ctx, links, Ledger::kAssets);
  LedgerList debts(ctx, links, Ledger::kDebts);
  const std::vector<std::pair<PageList*, const char*>> lists = {
      {&properties, "Nro.R.Fed"}, {&assets, "│St"}, {&debts, " Pago em 2008 "}};
  for (const auto& [list, last] : lists) {
    SCOPED_TRACE(last);
    t.screen().clear();
    list->draw();
    EXPECT_TRUE(shows(last));
  }
}

}  // namespace
}  // namespace zep
