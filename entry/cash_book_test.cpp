// The cash book (mode 5) and its repetitive lines (mode 17).

#include <gtest/gtest.h>

#include <filesystem>

#include "entry/list_test_support.h"

namespace zep {
namespace {

using namespace test_support;  // NOLINT: the fixture, the keys and the helpers
using runtime::Date;
using runtime::Value;
using runtime::table::WorkArea;

// Each test queues keys and screen checks on the fixture's script with t.then and t.type, then
// calls cash_book(type) or EDITA, which plays that script through the list; the assertions after
// the call read what was written to work area 15 (the entries) or 23 (AUXCAIXA) and what the
// fixture recorded in sums, changes and entries_seen. Entries are seeded with entry(date,
// description, value, property number, type), and d takes month then day: the typed "05032008" is
// stored as d(3, 5). Here the list opens on the append row of an empty book and the typed date
// alone creates an entry carrying the declaration's CPF and ATV_EXTER and the list's type.
TEST_F(EditaTest, EmptyCashBookOpensOnTheAppendRowAndADateCreatesAnEntryOfItsType) {
  t.then([&] {
     EXPECT_EQ(t.text(6, 2, 10), "Data      ");
     EXPECT_EQ(t.text(6, 13, 31), "Descrição da Despesa ou Custeio");
     EXPECT_NE(t.row(24).find("Alt F2=Tela Auxiliar Alt O=Ordena"), std::string::npos);
   })
      .type("05032008")
      .then(kEsc);
  ListResult r = cash_book('D');
  EXPECT_EQ(r.exit, PageExit{PageExitKind::kEnd});
  WorkArea& a = engine.area(15);
  ASSERT_EQ(*a.reccount(), 1u);
  ASSERT_TRUE(a.go_to(1));
  EXPECT_EQ(field_text(a, "CPF"), "11144477735");
  EXPECT_EQ(field_text(a, "ATV_EXTER"), " ");
  EXPECT_EQ(field_text(a, "TIPOCR"), "D");
  EXPECT_EQ(std::get<Date>(*a.get("DT_LC")), d(3, 5));
  EXPECT_EQ(sums.front(), true);  // summed with page 2 refilled on opening
  // The last sum walked the one new entry.
  EXPECT_EQ(entries_seen, 1);
  // Leaving closes the list's window 2.
  EXPECT_FALSE(is_open(ctx, 2));
}

// A date that does not exist is told and the cell stays open; a date of
// another year is refused with a message naming 2008; a blank date passes.
TEST_F(EditaTest, DatesAreToldWhenImpossibleAndKeptInTheCalendarYear) {
  // Day 32 of month 13 does not exist; Enter closes the message and the cell stays open for the
  // next try.
  t.type("32132008").then([&] { EXPECT_NE(t.find("4 dígitos").first, -1); }).then(kEnter);
  // Home goes back to the start of the date, which is typed again; 2007 is refused by
  // cash_date_accepted.
  t.then(Key::plain(runtime::keys::KeyCode::kHome)).type("15122007").then([&] { EXPECT_NE(t.find("ano-calendário de 2008").first, -1); }).then(kEnter);
  t.then(Key::plain(runtime::keys::KeyCode::kHome)).type("15122008").then([&] { EXPECT_NE(cash_row(0).find("15/12/2008"), std::string::npos); });
  // A blank date: Ctrl+Y blanks the cell and the entry keeps it.
  t.then(Key::plain(runtime::keys::KeyCode::kHome)).then(kEnter).then(Key::ctrl('Y')).then(kEnter).then(kEsc);
  cash_book('C');
  WorkArea& a = engine.area(15);
  // Every attempt edited the same entry, so there is still only one.
  ASSERT_EQ(*a.reccount(), 1u);
  ASSERT_TRUE(a.go_to(1));
  EXPECT_TRUE(std::get<Date>(*a.get("DT_LC")).empty());
}

TEST_F(EditaTest, FourColumnsFilledThenEnterOpensTheNextAppendRowInData) {
  // The dates need no Enter: the description is typed straight after them. Enter on Nº Imov, the
  // last column, opens a new append row in Data, so "07052008" starts a second entry.
  t.type("05032008").type("Venda de milho").then(kEnter).type("1500").then(kEnter).type("2").then(kEnter);
  t.type("07052008").then(kEsc);
  cash_book('C');
  WorkArea& a = engine.area(15);
  ASSERT_EQ(*a.reccount(), 2u);
  ASSERT_TRUE(a.go_to(1));
  EXPECT_EQ(text(a, "DESCR"), "Venda de milho");
  EXPECT_EQ(field_number(a, "VALOR"), 1500.0);
  EXPECT_EQ(field_number(a, "NROIMO"), 2.0);
  ASSERT_TRUE(a.go_to(2));
  EXPECT_EQ(std::get<Date>(*a.get("DT_LC")), d(5, 7));
  EXPECT_EQ(field_text(a, "TIPOCR"), "C");
  // Every completed cell summed the cash book again, without refilling page 2.
  EXPECT_GE(sums.size(), 6u);
  // The count starts after the first sum, the opening one, which is the only one allowed to refill
  // page 2.
  EXPECT_EQ(std::count(sums.begin() + 1, sums.end(), true), 0);
}

// Two receipts and one expense: with type 'C' only the receipts fill rows 0 and 1, and the third
// row stays empty.
TEST_F(EditaTest, OnlyTheChosenTypeShowsAndEveryEntryIsSummed) {
  entry(d(1, 10), "Receita um", 10, 1, "C");
  entry(d(1, 11), "Despesa um", 20, 1, "D");
  entry(d(1, 12), "Receita dois", 30, 1, "C");
  t.then([&] {
     EXPECT_NE(cash_row(0).find("Receita um"), std::string::npos);
     EXPECT_NE(cash_row(1).find("Receita dois"), std::string::npos);
     EXPECT_EQ(trim(cash_row(2)).find("Despesa"), std::string::npos);
   })
      .then(kEsc);
  cash_book('C');
  // The sums walk all three entries, the expense too, even though the list is filtered to
  // receipts.
  EXPECT_EQ(entries_seen, 3);
  // The filter went with the list.
  WorkArea& a = engine.area(15);
  int n = 0;
  for (auto s = a.go_top(); s && !a.eof(); s = a.skip(1)) ++n;
  EXPECT_EQ(n, 3);
}

// The cases run one after another over the same three entries. Worked order for "date then
// description": Alfa (1 January) comes first, then the two of 1 February compared upper-cased,
// "ALFA" before "BETA". Ordering by value sorts alfa 50, beta 900, Alfa 10000.
TEST_F(EditaTest, OrderingByColumnsAndByAddedColumns) {
  entry(d(2, 1), "beta", 900, 1, "C");
  entry(d(1, 1), "Alfa", 10000, 2, "C");
  entry(d(2, 1), "alfa", 50, 3, "C");
  struct Case {
    const char* name;
    std::vector<Key> keys;
    std::string key;
    std::vector<std::string> order;
  } cases[] = {
      {"by date", {Key::alt('O')}, "DTOS(DT_LC)", {"Alfa", "beta", "alfa"}},
      {"by value as printed", {kRight, kRight, Key::alt('O')}, "str(VALOR)", {"alfa", "beta", "Alfa"}},
      {"date then description", {Key::alt('O'), kRight, Key::alt('+')}, "DTOS(DT_LC)+upper(DESCR)",
       {"Alfa", "alfa", "beta"}},
      {"Alt-= adds as Alt-+", {Key::alt('O'), kRight, Key::alt('=')}, "DTOS(DT_LC)+upper(DESCR)",
       {"Alfa", "alfa", "beta"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const Key& k : c.keys) t.then(k);
    t.then([&] {
       for (std::size_t i = 0; i < c.order.size(); ++i)
         EXPECT_EQ(trim(t.text(8 + static_cast<int>(i), 13, 10)), c.order[i]) << i;
     })
        .then(kEsc);
    cash_book('C');
    // Leaving keeps the order key built from the column or columns chosen.
    EXPECT_EQ(engine.area(15).order_key(), c.key);
    // The cpf order is rebuilt and selected again, so that the next case starts from the same
    // order as the first.
    ASSERT_TRUE(engine.area(15).close_indexes());
    ASSERT_TRUE(engine.area(15).set_order(0));
    auto order = engine.area(15).index_on("cpf", (dir_ / "PRA_507.cdx").string());
    ASSERT_TRUE(order);
    ASSERT_TRUE(engine.area(15).set_order(*order));
  }
}

// Six expenses of 100 to 600 on 1 to 6 March.
TEST_F(EditaTest, SubtotalBetweenMarks) {
  for (int i = 1; i <= 6; ++i) entry(d(3, i), ("lanc " + std::to_string(i)).c_str(), i * 100.0, 1, "D");
  struct Case {
    const char* name;
    std::vector<Key> keys;
    const char* shown;
  } cases[] = {
      {"third to fifth", {kDown, kDown, Key::alt('2'), kDown, kDown, Key::alt('3')}, "SUBTOTAL=      1.200,00"},
      {"end above the start sums to the end",
       {kDown, kDown, Key::alt('2'), kUp, Key::alt('3')},
       "SUBTOTAL=      1.800,00"},
      {"start on the first entry by default", {kDown, Key::alt('3')}, "SUBTOTAL=        300,00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const Key& k : c.keys) t.then(k);
    t.then([&] {
       auto [row, col] = t.find(c.shown);
       // The subtotal shows on screen row 21, below the list's rows.
       EXPECT_EQ(row, 21) << t.screen().snapshot();
     })
        .then(kEnter)
        .then(kEsc);
    cash_book('D');
  }
}

TEST_F(EditaTest, DeletingTheOnlyEntryLeavesTheAppendRow) {
  entry(d(4, 1), "unica", 10, 1, "C");
  // Del asks first, and Enter confirms the deletion.
  t.then(kDel)
      .then([&] { EXPECT_NE(t.find("Confirma a Exclusão desse Item? S/N").first, -1); })
      .then(kEnter)
      .then([&] { EXPECT_EQ(t.find("unica").first, -1); })
      .then(kEsc);
  cash_book('C');
  WorkArea& a = engine.area(15);
  ASSERT_TRUE(a.go_top());
  EXPECT_TRUE(a.eof());
  // The sum after the deletion walked no entries.
  EXPECT_EQ(entries_seen, 0);
}

TEST_F(EditaTest, CtrlEnterStoresOneRepetitiveLinePerDescription) {
  entry(d(4, 1), "Vacina aftosa", 10, 1, "D");
  entry(d(4, 2), "Vacina aftosa", 20, 1, "D");
  entry(d(4, 3), "Sal mineral", 30, 1, "D");
  // Three Ctrl-Enter presses over two distinct descriptions store only two lines, each with the
  // type of the entry it came from.
  t.then(kCtrlEnter).then(kDown).then(kCtrlEnter).then(kDown).then(kCtrlEnter).then(kEsc);
  cash_book('D');
  WorkArea& lines = engine.area(23);
  std::vector<std::string> stored;
  for (auto s = lines.go_top(); s && !lines.eof(); s = lines.skip(1))
    stored.push_back(text(lines, "DESCR") + "/" + text(lines, "TIPOCR"));
  // The walk of AUXCAIXA lists them in this order, not in the order they were stored.
  EXPECT_EQ(stored, (std::vector<std::string>{"Sal mineral/D", "Vacina aftosa/D"}));
}

TEST_F(EditaTest, RepetitiveLineTransferredBecomesAnEntryOfItsType) {
  entry(d(6, 15), "Adubo", 10, 1, "D");
  WorkArea& lines = engine.area(23);
  // A receipt line is seeded while the list shows expenses, so the transfer has to switch the
  // type.
  ASSERT_TRUE(lines.append_blank());
  ASSERT_TRUE(lines.put("DESCR", Value(std::string("Venda de leite"))));
  ASSERT_TRUE(lines.put("TIPOCR", Value(std::string("C"))));
  ASSERT_TRUE(lines.unlock());
  t.then(Key::alt_function(2))
      .then([&] {
        // The repetitive lines open in window 3.
        EXPECT_TRUE(is_open(ctx, 3));
        EXPECT_NE(t.row(24).find("Anote dados repetitivos do livro caixa"), std::string::npos);
        EXPECT_NE(t.find("Venda de leite").first, -1);
      })
      .then(kCtrlEnter)
      .then([&] {
        EXPECT_FALSE(is_open(ctx, 3));
        EXPECT_NE(t.find("Descrição do Rendimento").first, -1);  // now the receipts
        EXPECT_NE(t.find("Venda de leite").first, -1);
        EXPECT_EQ(t.find("Adubo").first, -1);
      })
      .then(kEsc);
  cash_book('D');
  WorkArea& a = engine.area(15);
  ASSERT_EQ(*a.reccount(), 2u);
  ASSERT_TRUE(a.go_to(2));
  EXPECT_EQ(text(a, "DESCR"), "Venda de leite");
  EXPECT_EQ(field_text(a, "TIPOCR"), "C");
  // The new entry takes the date of the entry under the cursor, 15 June, and its type from the
  // line.
  EXPECT_EQ(std::get<Date>(*a.get("DT_LC")), d(6, 15));
  EXPECT_EQ(field_text(a, "CPF"), "11144477735");
}

TEST_F(EditaTest, EscInTheRepetitiveLinesTransfersNothing) {
  // The first Esc leaves the lines and the second leaves the cash book.
  t.then(Key::alt_function(2)).then(kEsc).then(kEsc);
  ListResult r = cash_book('C');
  EXPECT_EQ(*engine.area(15).reccount(), 0u);
  EXPECT_EQ(r.exit, PageExit{PageExitKind::kEnd});
}

// A line created over an expense list gets "D", and the refused "X" leaves it as it was.
TEST_F(EditaTest, AWrongTypeInTheRepetitiveLinesTakesTheCashBookType) {
  t.then(Key::alt_function(2))
      .type("Frete")
      .then(kEnter)  // the new line took its place in the order: no move
      .then(kRight)
      .type("X")
      .then([&] { EXPECT_NE(t.find("Informe com a letra C se Receita ou D se Despesas").first, -1); })
      .then(kEnter)  // closes the message
      .then(kEsc)
      .then(kEsc);
  cash_book('D');
  WorkArea& lines = engine.area(23);
  ASSERT_TRUE(lines.go_top());
  EXPECT_EQ(text(lines, "DESCR"), "Frete");
  EXPECT_EQ(field_text(lines, "TIPOCR"), "D");
}

// Help receives the field name of the column under the cursor: Data first, then Valor after two
// moves right.
TEST_F(EditaTest, F12AsksTheHelpOfTheColumnUnderTheCursor) {
  std::vector<std::string> asked;
  services.help = [&](std::string_view field) { asked.emplace_back(field); };
  entry(d(1, 1), "x", 1, 1, "C");
  t.then(Key::function(12)).then(kRight).then(kRight).then(Key::function(12)).then(kEsc);
  cash_book('C');
  EXPECT_EQ(asked, (std::vector<std::string>{"DT_LC", "VALOR"}));
}

TEST_F(EditaTest, DeclarationKeysMayEndTheList) {
  // The service sees the keys the list does not handle itself; returning nothing lets the list go
  // on.
  services.declaration_key = [](const Key& k, std::string_view) -> std::optional<PageExit> {
    if (k == Key::alt('I')) return PageExit{PageExitKind::kGoTo, 4};
    return std::nullopt;
  };
  // No Esc is queued: Alt-I alone has to end the list, through the page exit the service returned.
  t.then(Key::alt('T')).then(Key::alt('I'));
  ListResult r = cash_book('C');
  EXPECT_EQ(r.exit, (PageExit{PageExitKind::kGoTo, 4}));
}

// Another workstation holds AUXCAIXA: storing a repetitive line waits, and
// Esc gives up storing it.
TEST_F(EditaTest, StoringARepetitiveLineWaitsForTheTableUntilEsc) {
  entry(d(4, 1), "Frete", 10, 1, "D");
  // Area 99 opens AUXCAIXA under another owner and locks the whole file, so the list cannot write
  // to it.
  WorkArea& other = engine.area(99);
  ASSERT_TRUE(other.use((dir_ / "AUXCAIXA").string(), {false, false, "OTHER"}));
  ASSERT_TRUE(other.lock_file());
  t.then([&] {
     // Esc reaches the wait through the keyboard queue, as a user's would.
     t.backend.add(kCtrlEnter);
     t.backend.add(kEsc);
   })
      .then(kUp)  // read by the list once the wait gave up
      .then([&] { EXPECT_NE(t.row(24).find("Dado não será gravado"), std::string::npos) << t.screen().snapshot(); })
      .then(kEsc);
  cash_book('D');
  // Every scripted step ran, so the list took up the keys again after giving up.
  EXPECT_EQ(t.steps_left(), 0u);
  ASSERT_TRUE(other.unlock());
  WorkArea& lines = engine.area(23);
  ASSERT_TRUE(lines.go_top());
  // Nothing was stored.
  EXPECT_TRUE(lines.eof());
}

TEST_F(EditaTest, CalculatorResultGoesIntoTheCell) {
  entry(d(4, 1), "Frete", 10, 1, "D");
  services.calculator = [] { return std::optional<double>(250.5); };
  // In the description the calculator's result is written into the text with a decimal comma; in
  // Valor it becomes the number itself.
  t.then(kRight).then(Key::alt('S')).then(kRight).then(Key::alt('S')).then(kEsc);
  cash_book('D');
  WorkArea& a = engine.area(15);
  ASSERT_TRUE(a.go_to(1));
  EXPECT_EQ(text(a, "DESCR"), "Frete         250,50");
  EXPECT_EQ(field_number(a, "VALOR"), 250.5);
}

// Opened from the assets list, leaving sums the book with page 2 refilled,
// and the list of assets finds every entry again.
TEST_F(EditaTest, FromTheAssetsListLeavingSumsAndLiftsTheFilter) {
  entry(d(1, 10), "Receita", 10, 1, "C");
  entry(d(1, 11), "Despesa", 20, 1, "D");
  t.then(kEsc);
  EditaOptions o;
  o.cash_type = 'D';
  o.from_assets = true;
  EDITA(ctx, 5, services, o);
  // Two sums, both refilling page 2: one on opening and one on leaving, because the list was
  // opened from the assets list.
  EXPECT_EQ(sums, (std::vector<bool>{true, true}));
  EXPECT_EQ(entries_seen, 2);
  WorkArea& a = engine.area(15);
  int n = 0;
  for (auto s = a.go_top(); s && !a.eof(); s = a.skip(1)) ++n;
  EXPECT_EQ(n, 2);
}

// Page 2 is told which entry changed, as it was and as it is.
TEST_F(EditaTest, EachChangeNamesTheEntryBeforeAndAfter) {
  entry(d(3, 10), "Milho", 100, 1, "C");
  t.then(kRight).then(kRight).then(kEnter).type("250").then(kEnter).then(kDel).then(kEnter).then(kEsc);
  cash_book('C');
  // Three changes: the opening, the edit of Valor from 100 to 250, and the deletion.
  ASSERT_EQ(changes.size(), 3u);
  EXPECT_TRUE(changes[0].refill_page);  // opening: the whole book
  EXPECT_FALSE(changes[0].before || changes[0].after);
  const CashEntry was{d(3, 10), 100, 1, 'C'};
  const CashEntry now{d(3, 10), 250, 1, 'C'};
  EXPECT_EQ(changes[1].before, was);
  EXPECT_EQ(changes[1].after, now);
  EXPECT_EQ(changes[2].before, now);  // deleted
  EXPECT_FALSE(changes[2].after);
}

}  // namespace
}  // namespace zep
