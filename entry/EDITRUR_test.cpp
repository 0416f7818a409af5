#include "entry/EDITRUR.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "common/test_context.h"
#include "common/utilities.h"
#include "common/windows.h"
#include "runtime/table/internal/posix_files.h"
#include "runtime/table/table.h"
#include "store/rows.h"
#include "store/tables.h"

namespace zep {
namespace {

using runtime::Date;
using runtime::Value;
using runtime::table::WorkArea;
using test_support::cp;
using test_support::Key;
using test_support::KeyCode;

const Key kEnter = Key::plain(KeyCode::kEnter);
const Key kEsc = Key::plain(KeyCode::kEsc);
const Key kDown = Key::plain(KeyCode::kDown);
const Key kUp = Key::plain(KeyCode::kUp);
const Key kRight = Key::plain(KeyCode::kRight);
const Key kDel = Key::plain(KeyCode::kDel);
const Key kTab = Key::plain(KeyCode::kTab);
const Key kCtrlEnter = Key::plain(KeyCode::kCtrlEnter);
const Key kCtrlPgUp = Key::plain(KeyCode::kCtrlPgUp);

// Terminal 07 with the scratch cash book PRA_507 (area 15, order "cpf"),
// the notes PRA_607 (area 16) and AUXCAIXA (area 23, order DESCR), all in
// one temporary folder; the declaration 111.444.777-35 in Brazil is open.
class EditaTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("zep_editrur_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    ctx.engine = &engine;
    ctx.NUSU = "07";
    ctx.CPF = "11144477735";
    ctx.CTIPOATV = " ";
    ctx.LOCTRAB = dir_.string() + "/";
    ctx.ARQDEF = ctx.LOCTRAB;
    make(15, "PRA_507", "cpf", true);
    make(16, "PRA_607", "", true);
    make(23, "AUXCAIXA", "DESCR", false);
    engine.select(15);
    services.cash_book_changed = [this](bool refill) {
      sums.push_back(refill);
      WorkArea& a = engine.area(15);
      int n = 0;
      for (auto s = a.go_top(); s && !a.eof(); s = a.skip(1)) ++n;
      entries_seen = n;
    };
  }
  void TearDown() override {
    (void)engine.close_all();
    std::filesystem::remove_all(dir_);
  }
  void make(int number, const char* base, const char* key, bool exclusive) {
    const std::string path = (dir_ / base).string();
    ASSERT_TRUE(engine.create_table(path, field_list(*find_layout(number))));
    WorkArea& a = engine.area(number);
    ASSERT_TRUE(a.use(path, {exclusive, false, ""}));
    if (*key) {
      auto order = a.index_on(key, path + ".cdx");
      ASSERT_TRUE(order);
      ASSERT_TRUE(a.set_order(*order));
    }
  }
  void entry(Date date, const char* descr, double valor, int imo, const char* type) {
    WorkArea& a = engine.area(15);
    ASSERT_TRUE(a.append_blank());
    ASSERT_TRUE(a.put("CPF", Value(ctx.CPF)));
    ASSERT_TRUE(a.put("ATV_EXTER", Value(ctx.CTIPOATV)));
    ASSERT_TRUE(a.put("DT_LC", Value(date)));
    ASSERT_TRUE(a.put("DESCR", Value(cp(descr))));
    ASSERT_TRUE(a.put("VALOR", Value(valor)));
    ASSERT_TRUE(a.put("NROIMO", Value(double(imo))));
    ASSERT_TRUE(a.put("TIPOCR", Value(std::string(type))));
    ASSERT_TRUE(a.unlock());
    ASSERT_TRUE(a.go_top());
  }
  std::string text(WorkArea& a, const char* field) { return trim(field_text(a, field)); }
  // Data rows of the cash-book window start at screen row 8.
  std::string cash_row(int n) { return t.text(8 + n, 2, 76); }
  ListResult cash_book(char type) {
    EditaOptions o;
    o.cash_type = type;
    return EDITA(ctx, 5, services, o);
  }
  static Date d(int m, int day) { return Date::from_ymd(2008, m, day); }

  std::filesystem::path dir_;
  test_support::TestContext t;
  Context& ctx = t.ctx;
  runtime::table::Engine engine{runtime::table::posix_files(), t.clock};
  ListServices services;
  std::vector<bool> sums;
  int entries_seen = -1;
};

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
  EXPECT_EQ(entries_seen, 1);
  EXPECT_FALSE(is_open(ctx, 2));
}

TEST_F(EditaTest, FourColumnsFilledThenEnterOpensTheNextAppendRowInData) {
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
  EXPECT_EQ(std::count(sums.begin() + 1, sums.end(), true), 0);
}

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
  EXPECT_EQ(entries_seen, 3);
  // The filter went with the list.
  WorkArea& a = engine.area(15);
  int n = 0;
  for (auto s = a.go_top(); s && !a.eof(); s = a.skip(1)) ++n;
  EXPECT_EQ(n, 3);
}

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
    EXPECT_EQ(engine.area(15).order_key(), c.key);
    ASSERT_TRUE(engine.area(15).close_indexes());
    ASSERT_TRUE(engine.area(15).set_order(0));
    auto order = engine.area(15).index_on("cpf", (dir_ / "PRA_507.cdx").string());
    ASSERT_TRUE(order);
    ASSERT_TRUE(engine.area(15).set_order(*order));
  }
}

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
       EXPECT_EQ(row, 21) << t.screen().snapshot();
     })
        .then(kEnter)
        .then(kEsc);
    cash_book('D');
  }
}

TEST_F(EditaTest, DeletingTheOnlyEntryLeavesTheAppendRow) {
  entry(d(4, 1), "unica", 10, 1, "C");
  t.then(kDel)
      .then([&] { EXPECT_NE(t.find("Confirma a Exclusão desse Item? S/N").first, -1); })
      .then(kEnter)
      .then([&] { EXPECT_EQ(t.find("unica").first, -1); })
      .then(kEsc);
  cash_book('C');
  WorkArea& a = engine.area(15);
  ASSERT_TRUE(a.go_top());
  EXPECT_TRUE(a.eof());
  EXPECT_EQ(entries_seen, 0);
}

TEST_F(EditaTest, CtrlEnterStoresOneRepetitiveLinePerDescription) {
  entry(d(4, 1), "Vacina aftosa", 10, 1, "D");
  entry(d(4, 2), "Vacina aftosa", 20, 1, "D");
  entry(d(4, 3), "Sal mineral", 30, 1, "D");
  t.then(kCtrlEnter).then(kDown).then(kCtrlEnter).then(kDown).then(kCtrlEnter).then(kEsc);
  cash_book('D');
  WorkArea& lines = engine.area(23);
  std::vector<std::string> stored;
  for (auto s = lines.go_top(); s && !lines.eof(); s = lines.skip(1))
    stored.push_back(text(lines, "DESCR") + "/" + text(lines, "TIPOCR"));
  EXPECT_EQ(stored, (std::vector<std::string>{"Sal mineral/D", "Vacina aftosa/D"}));
}

TEST_F(EditaTest, RepetitiveLineTransferredBecomesAnEntryOfItsType) {
  entry(d(6, 15), "Adubo", 10, 1, "D");
  WorkArea& lines = engine.area(23);
  ASSERT_TRUE(lines.append_blank());
  ASSERT_TRUE(lines.put("DESCR", Value(std::string("Venda de leite"))));
  ASSERT_TRUE(lines.put("TIPOCR", Value(std::string("C"))));
  ASSERT_TRUE(lines.unlock());
  t.then(Key::alt_function(2))
      .then([&] {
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
  EXPECT_EQ(std::get<Date>(*a.get("DT_LC")), d(6, 15));
  EXPECT_EQ(field_text(a, "CPF"), "11144477735");
}

TEST_F(EditaTest, EscInTheRepetitiveLinesTransfersNothing) {
  t.then(Key::alt_function(2)).then(kEsc).then(kEsc);
  ListResult r = cash_book('C');
  EXPECT_EQ(*engine.area(15).reccount(), 0u);
  EXPECT_EQ(r.exit, PageExit{PageExitKind::kEnd});
}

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

TEST_F(EditaTest, NotesPageKeepsLinesInOrderAndHandsBackPageExits) {
  engine.select(16);
  EditaList notes(ctx, 8, 16, services);
  const std::string sixty(60, 'n');
  t.then([&] { EXPECT_NE(t.row(24).find("Anote as informações que julgar importante"), std::string::npos); })
      .type("primeira")
      .then(kEnter)
      .type(sixty + "x")  // the line takes 60; the 61st goes to the append row below
      .then(kEsc)          // and is given up there
      .type("terceira")
      .then(kEnter)
      .then(Key::function(3));
  EXPECT_EQ(notes.edit(), (PageExit{PageExitKind::kGoTo, 3}));
  WorkArea& a = engine.area(16);
  std::vector<std::string> lines;
  for (auto s = a.go_top(); s && !a.eof(); s = a.skip(1)) lines.push_back(text(a, "OBSERV"));
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "primeira");
  EXPECT_EQ(lines[1], sixty);
  EXPECT_EQ(lines[2], "terceira");

  // Deleting the middle line closes the gap; Tab hands back "next page".
  t.then(kCtrlPgUp).then(kDown).then(kDel).then(kEnter).then([&] {
     EXPECT_EQ(trim(t.text(9, 10, 60)), "terceira");
   })
      .then(kTab);
  EXPECT_EQ(notes.edit(), PageExit{PageExitKind::kNext});
  lines.clear();
  for (auto s = a.go_top(); s && !a.eof(); s = a.skip(1)) lines.push_back(text(a, "OBSERV"));
  EXPECT_EQ(lines, (std::vector<std::string>{"primeira", "terceira"}));
}

TEST_F(EditaTest, NotesDrawWithoutTakingTheKeyboard) {
  engine.select(16);
  WorkArea& a = engine.area(16);
  ASSERT_TRUE(a.append_blank());
  ASSERT_TRUE(a.put("OBSERV", Value(std::string("lembrete"))));
  ASSERT_TRUE(a.unlock());
  ASSERT_TRUE(a.go_top());
  EditaList notes(ctx, 8, 16, services);
  notes.draw();
  EXPECT_EQ(t.text(6, 10, 19), "Notas e observaçoes");
  EXPECT_EQ(t.text(8, 10, 8), "lembrete");
  EXPECT_EQ(t.steps_left(), 0u);
}

TEST_F(EditaTest, F12AsksTheHelpOfTheColumnUnderTheCursor) {
  std::vector<std::string> asked;
  services.help = [&](std::string_view field) { asked.emplace_back(field); };
  entry(d(1, 1), "x", 1, 1, "C");
  t.then(Key::function(12)).then(kRight).then(kRight).then(Key::function(12)).then(kEsc);
  cash_book('C');
  EXPECT_EQ(asked, (std::vector<std::string>{"DT_LC", "VALOR"}));
}

TEST_F(EditaTest, DeclarationKeysMayEndTheList) {
  services.declaration_key = [](const Key& k) -> std::optional<PageExit> {
    if (k == Key::alt('I')) return PageExit{PageExitKind::kGoTo, 4};
    return std::nullopt;
  };
  t.then(Key::alt('T')).then(Key::alt('I'));
  ListResult r = cash_book('C');
  EXPECT_EQ(r.exit, (PageExit{PageExitKind::kGoTo, 4}));
}

// Assets (mode 2): a new line gets its record number times 10, and a line
// number that would not fit I8_0 (N 4,0) is refused instead of overflowing.
TEST_F(EditaTest, LineNumberThatWouldNotFitIsRefused) {
  make(13, "PRA_307", "I8_0", true);
  services.columns = {{.heading = "Linha", .field = "I8_0", .picture = "9999"},
                      {.heading = "Discriminação", .field = "I8_1", .picture = "@S40"}};
  WorkArea& a = engine.area(13);
  for (int i = 1; i <= 998; ++i) ASSERT_TRUE(a.append_blank());
  ASSERT_TRUE(a.unlock());
  ASSERT_TRUE(a.go_top());
  engine.select(13);
  t.then(Key::plain(KeyCode::kCtrlPgDn)).then(kDown).then(kRight).type("ok").then(kEnter);  // record 999: line 9990
  t.then(kRight).type("demais").then(kEnter).then([&] {
     EXPECT_NE(t.find("O número da linha não cabe no campo").first, -1);
   })
      .then(kEnter)
      .then(kEsc);
  EDITA(ctx, 2, services);
  EXPECT_EQ(*a.reccount(), 999u);
  ASSERT_TRUE(a.go_to(999));
  EXPECT_EQ(field_number(a, "I8_0"), 9990.0);
  EXPECT_EQ(field_text(a, "CPF"), "11144477735");
}

TEST_F(EditaTest, InsInsertsALineAfterTheCurrentOneAndRenumbersTheRest) {
  struct Case {
    const char* name;
    std::vector<double> lines;
    Key answer;
    std::vector<double> after;  // the line numbers in line order
    bool refused;
  } cases[] = {
      {"after line 10", {10, 20, 30}, Key::character('S'), {10, 11, 21, 31}, false},
      {"answered no", {10, 20, 30}, Key::character('N'), {10, 20, 30}, false},
      {"numbers that would not fit", {9980, 9985, 9990}, Key::character('S'), {9980, 9985, 9990}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    make(13, "PRA_307", "I8_0", true);
    services.columns = {{.heading = "Linha", .field = "I8_0", .picture = "@EZ 9999"},
                        {.heading = "Discriminação", .field = "I8_1", .picture = "@S40"}};
    WorkArea& a = engine.area(13);
    for (double n : c.lines) {
      ASSERT_TRUE(a.append_blank());
      ASSERT_TRUE(a.put("I8_0", Value(n)));
    }
    ASSERT_TRUE(a.unlock());
    ASSERT_TRUE(a.go_top());
    engine.select(13);
    t.then(Key::plain(KeyCode::kIns)).then(c.answer);
    if (c.refused) t.then([&] { EXPECT_NE(t.find("não cabem no campo").first, -1); }).then(kEnter);
    t.then(kEsc);
    EDITA(ctx, 2, services);
    std::vector<double> got;
    for (auto st = a.go_top(); st && !a.eof(); st = a.skip(1)) got.push_back(field_number(a, "I8_0"));
    EXPECT_EQ(got, c.after);
    if (!c.refused && c.after.size() > c.lines.size()) {
      ASSERT_TRUE(a.go_to(4));
      EXPECT_EQ(field_text(a, "CPF"), "11144477735");
    }
  }
}

// Another workstation holds AUXCAIXA: storing a repetitive line waits, and
// Esc gives up storing it.
TEST_F(EditaTest, StoringARepetitiveLineWaitsForTheTableUntilEsc) {
  entry(d(4, 1), "Frete", 10, 1, "D");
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
  EXPECT_EQ(t.steps_left(), 0u);
  ASSERT_TRUE(other.unlock());
  WorkArea& lines = engine.area(23);
  ASSERT_TRUE(lines.go_top());
  EXPECT_TRUE(lines.eof());
}

TEST_F(EditaTest, CalculatorResultGoesIntoTheCell) {
  entry(d(4, 1), "Frete", 10, 1, "D");
  services.calculator = [] { return std::optional<double>(250.5); };
  t.then(kRight).then(Key::alt('S')).then(kRight).then(Key::alt('S')).then(kEsc);
  cash_book('D');
  WorkArea& a = engine.area(15);
  ASSERT_TRUE(a.go_to(1));
  EXPECT_EQ(text(a, "DESCR"), "Frete         250,50");
  EXPECT_EQ(field_number(a, "VALOR"), 250.5);
}

// Each list stands in its rectangle with its headings, in its own framed
// window while it runs (closed afterwards) or inside the page.
TEST_F(EditaTest, ListsStandWhereTheirSetUpsPutThem) {
  struct Case {
    int mode;
    int area;
    const char* base;
    int top, left;
    const char* heading;
    int slot;  // 0: inside the page
  } cases[] = {
      {13, 44, "STATUS", 7, 56, "Cod", 3},
      {14, 26, "DIRAR07", 11, 18, "SEL.│Drive e diretório", 0},
      {15, 36, "DIRET07", 12, 18, "Drive e diretório do QX2009 ", 0},
      {16, 22, "AUXABENS", 3, 6, "Descrição", 2},
      {17, 23, "AUXCAIXA", 3, 4, "Descrição do Rendimento", 3},
      {33, 41, "PRINTS", 13, 2, "Ativa│Nome Impressora", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    if (!engine.area(c.area).used()) make(c.area, c.base, "", false);
    engine.select(c.area);
    t.then([&] {
       EXPECT_EQ(t.text(c.top + 1, c.left + 1, static_cast<int>(runtime::codepage::cp860(c.heading).size())),
                 c.heading);
       EXPECT_EQ(is_open(ctx, c.slot), c.slot != 0);
       if (c.mode == 33) {
         EXPECT_NE(t.row(24).find("Selecione a impressora com [S]"), std::string::npos);
       }
     })
        .then(kEsc);
    ListResult r = EDITA(ctx, c.mode, services);
    EXPECT_EQ(r.exit, PageExit{PageExitKind::kEnd});
    if (c.slot) {
      EXPECT_FALSE(is_open(ctx, c.slot));
    }
  }
}

TEST_F(EditaTest, FolderListChecksTheSelectionAndTheFolder) {
  make(26, "DIRAR07", "", false);
  // DIRETOR holds 40 characters: a short folder of its own.
  const std::filesystem::path home = "/tmp/zepf" + std::to_string(::getpid());
  std::filesystem::create_directories(home);
  struct Gone {
    std::filesystem::path p;
    ~Gone() { std::filesystem::remove_all(p); }
  } gone{home};
  WorkArea& a = engine.area(26);
  ASSERT_TRUE(a.append_blank());
  ASSERT_TRUE(a.put("DIRETOR", Value(home.string())));
  ASSERT_TRUE(a.unlock());
  ASSERT_TRUE(a.go_top());
  engine.select(26);
  std::vector<std::string> selected;
  services.select_working_folder = [&](const std::string& f) { selected.push_back(f); };
  const std::string fresh = (home / "Novo").string();
  t.type("x")
      .then([&] { EXPECT_NE(t.find("Digite (S)im ou (N)ão").first, -1); })
      .then(kEnter)  // closes the message; the cell stays open
      .then(Key::ctrl('Y'))
      .type("s")     // taken: this row's folder becomes the working folder
      .then(kRight)
      .then(kEnter)
      .then(Key::ctrl('Y'))
      .then(kEnter)  // an empty folder name is refused
      .then([&] { EXPECT_NE(t.find("E necessário preencher o nome do diretório").first, -1); })
      .then(kEnter)
      .type(fresh)
      .then(kEnter)
      .then([&] { EXPECT_NE(t.find("Diretório novo para ZEP2009? Cria-o ?").first, -1); })
      .then(kEnter)  // Sim
      .then(kEsc);
  EDITA(ctx, 14, services);
  EXPECT_EQ(selected, std::vector<std::string>{home.string()});
  EXPECT_TRUE(std::filesystem::is_directory(fresh));
  ASSERT_TRUE(a.go_top());
  EXPECT_EQ(field_text(a, "SELEC"), "S");
  EXPECT_EQ(trim(field_text(a, "DIRETOR")), fresh);  // the case of the path is kept
}

TEST_F(EditaTest, CtrlEnterInTheAssetLinesHandsTheLineBack) {
  make(22, "AUXABENS", "DESCRICAO", false);
  WorkArea& a = engine.area(22);
  for (const char* d : {"Trator", "Galpao"}) {
    ASSERT_TRUE(a.append_blank());
    ASSERT_TRUE(a.put("DESCRICAO", Value(std::string(d))));
  }
  ASSERT_TRUE(a.unlock());
  ASSERT_TRUE(a.go_top());
  engine.select(22);
  t.then(kDown).then(kCtrlEnter);
  ListResult r = EDITA(ctx, 16, services);
  EXPECT_TRUE(r.transferred);
  EXPECT_FALSE(r.exit);
  ASSERT_TRUE(a.go_to(r.line));
  EXPECT_EQ(text(a, "DESCRICAO"), "Trator");
  EXPECT_FALSE(is_open(ctx, 2));
}

// The taxpayer marking list (mode 19) over a register of three taxpayers.
class MarkingTest : public EditaTest {
 protected:
  void SetUp() override {
    EditaTest::SetUp();
    const std::string path = (dir_ / "ZEP909").string();
    ASSERT_TRUE(engine.create_table(path, field_list(*find_layout(9))));
    WorkArea& a = engine.area(9);
    ASSERT_TRUE(a.use(path, {false, false, ""}));
    const char* people[][2] = {{"22233344405", "Zeca"}, {"11144477735", "Ana"}, {"33322211109", "Maria"}};
    for (auto& p : people) {
      ASSERT_TRUE(a.append_blank());
      ASSERT_TRUE(a.put("CPF", Value(std::string(p[0]))));
      ASSERT_TRUE(a.put("NOMECONTR", Value(std::string(p[1]))));
    }
    ASSERT_TRUE(a.unlock());
    ASSERT_TRUE(a.index_on("CPF", path + ".cdx"));
    ASSERT_TRUE(a.index_on("UPPER(NOMECONTR)", path + "B.cdx"));
    ASSERT_TRUE(a.index_on("ESTATUS", path + "C.cdx"));
    ASSERT_TRUE(a.set_order(1));
    ASSERT_TRUE(a.go_top());
    engine.select(9);
  }
  std::string marks() {
    WorkArea& a = engine.area(9);
    std::string out;
    for (auto s = a.go_top(); s && !a.eof(); s = a.skip(1)) out += field_text(a, "IMPRE");
    return out;
  }
};

TEST_F(MarkingTest, MarksAllClearsAllAndOrdersByName) {
  t.then(Key::alt('+'))
      .then([&] { EXPECT_EQ(marks(), "SSS"); })
      .then(Key::alt('-'))
      .then([&] { EXPECT_EQ(marks(), "   "); })
      .then(Key::function(1))
      .then([&] {
        auto [row, col] = t.find("Ana");
        EXPECT_EQ(row, 9);  // the first row of the list
      })
      .then(kEsc);
  ListResult r = EDITA(ctx, 19, services);
  EXPECT_EQ(r.exit, PageExit{PageExitKind::kEnd});
}

TEST_F(MarkingTest, MarkColumnTakesOnlySNOrBlankAndNoRowIsCreated) {
  std::optional<Value> clip = Value(std::string("S"));
  services.clipboard = &clip;
  t.then(Key::alt('V'))  // would add a taxpayer without a CPF: does nothing
      .then(kDown)
      .then(kDown)
      .then(kDown)  // no append row in this list
      .type("x")
      .then([&] { EXPECT_EQ(marks(), "   "); })  // refused: the cursor stays in the cell
      .then(Key::ctrl('Y'))
      .type("s")
      .then(kEsc);
  EDITA(ctx, 19, services);
  EXPECT_EQ(*engine.area(9).reccount(), 3u);
  EXPECT_EQ(marks(), "  S");
}

}  // namespace
}  // namespace zep
