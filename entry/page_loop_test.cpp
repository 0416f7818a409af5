#include "entry/page_loop.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/test_context.h"
#include "entry/JANRUR.h"

namespace zep {
namespace {

using runtime::Decimal;
using runtime::keys::Key;
using runtime::keys::KeyCode;
using test_support::TestContext;

Decimal amount(const char* text) { return *Decimal::parse(text); }
Key key(KeyCode c) { return Key::plain(c); }
Key letter(char c) { return Key::character(static_cast<std::uint8_t>(c)); }

// A page list that records what the loop asked of it and leaves by a key.
class FakeList final : public PageList {
 public:
  explicit FakeList(Context& ctx) : ctx_(ctx) {}
  void draw() override { ++draws; }
  PageExit edit() override {
    ++edits;
    for (;;) {
      const Key k = ctx_.console.read_key();
      if (std::optional<PageExit> exit = page_exit_for_key(k)) return *exit;
    }
  }
  int draws = 0;
  int edits = 0;

 private:
  Context& ctx_;
};

class PageLoopTest : public ::testing::Test {
 protected:
  PageLoopTest() {
    decl.CPF = "11144477735";
    decl.reg.NOMECONTR = test_support::cp("JOSÉ DA SILVA");
    services.page_left = [this] { left.push_back(loop.TELANT()); };
    services.save_now = [this] {
      ++saves;
      return true;
    };
    tools.help = [this](std::string_view k) { helps.emplace_back(k); };
  }
  // Types a text and ends it with Enter.
  void enter(std::string_view text) {
    t.type(text);
    t.then(key(KeyCode::kEnter));
  }
  std::string at(int row, int col, int width) { return t.text(row, col, width); }

  TestContext t;
  compute::Declaration decl;
  PageLoopServices services;
  PageTools tools;
  PageLoopState state;
  PageLoop loop{t.ctx, decl, services, tools, state};
  std::vector<int> left;  // the page each time a page is left
  std::vector<std::string> helps;
  int saves = 0;
};

TEST_F(PageLoopTest, PagesTurnInTheOrderOfTheirKeysInBrazil) {
  FakeList notes(t.ctx);
  tools.page_lists[7] = &notes;
  for (int i = 0; i < 7; ++i) t.then(key(KeyCode::kTab));
  t.then(Key::function(3)).then(key(KeyCode::kShiftTab));  // 3 goes back to 1, not 2
  t.then(key(KeyCode::kShiftTab));                         // 1 stays on 1
  t.then(Key::function(1));                                // the page shown: nothing
  t.then(Key::function(7));
  for (int i = 0; i < 5; ++i) t.then(key(KeyCode::kShiftTab));
  t.then(key(KeyCode::kEsc)).then(letter('S'));
  EXPECT_EQ(loop.run(), EndChoice::kSave);
  EXPECT_EQ(left, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 1, 3, 1, 1, 7, 6, 5, 4, 3, 1}));
  EXPECT_EQ(notes.edits, 2);
}

// A status code without a description (older data) only shows blanks when
// page 1 is drawn; the status list opens when the field is left.
TEST_F(PageLoopTest, StatusListOpensOnLeavingTheFieldNotOnDrawing) {
  decl.reg.ESTATUS = Decimal::from_int(7);
  int lists = 0;
  tools.status_description = [](int code) -> std::optional<std::string> {
    if (code == 2) return "EM ANDAMENTO";
    return std::nullopt;
  };
  tools.choose_status = [&]() -> std::optional<int> {
    ++lists;
    return 2;
  };
  t.then([&] { EXPECT_EQ(lists, 0); });
  t.then(key(KeyCode::kEnter)).then(key(KeyCode::kEnter));  // the name, then the status field left
  t.then([&] {
    EXPECT_EQ(lists, 1);
    EXPECT_EQ(at(4, 9, 12), "EM ANDAMENTO");
  });
  t.then(key(KeyCode::kEsc)).then(letter('I'));
  EXPECT_EQ(loop.run(), EndChoice::kIgnore);
  EXPECT_EQ(decl.reg.ESTATUS.to_double(), 2);
}

TEST_F(PageLoopTest, AbroadPageTwoCannotBeReached) {
  decl.ATV_EXTER = "X";
  t.then(Key::function(2));                                // refused: the name field goes on
  t.then(Key::alt('I')).then(letter('q'));                 // "Q" in the index: nothing
  t.then(key(KeyCode::kTab));                              // 1 -> 3
  t.then(Key::function(2)).then(key(KeyCode::kShiftTab));  // 3 -> 1
  t.then([this] { EXPECT_EQ(at(4, 26, 36), "Atividade Rural exercida no Exterior"); });
  t.then(key(KeyCode::kEsc)).then(letter('I'));
  EXPECT_EQ(loop.run(), EndChoice::kIgnore);
  EXPECT_EQ(left, (std::vector<int>{1, 3, 1}));
}

TEST_F(PageLoopTest, AListsPageKeyIsCheckedByTheLoop) {
  decl.ATV_EXTER = "X";
  FakeList notes(t.ctx);
  tools.page_lists[7] = &notes;
  t.then(Key::function(7)).then(Key::function(2));  // from the list: no page 2 abroad
  t.then([this] { EXPECT_EQ(loop.TELA(), 7); });
  t.then(Key::function(3)).then(key(KeyCode::kEsc)).then(letter('S'));
  loop.run();
  EXPECT_EQ(left, (std::vector<int>{1, 7, 7, 3}));
  EXPECT_EQ(notes.edits, 2);
}

// Abroad, one property with result US$ 300.00 and 20 % option R$ 233.62:
// page 1's totals and page 3's lines in dollars and reais.
TEST_F(PageLoopTest, AbroadTotalsAndLinesInDollars) {
  decl.ATV_EXTER = "X";
  compute::MemoryLists lists;
  compute::Property property;
  property.RESUS = amount("300");
  property.OPC20US = amount("100");
  property.OPC20RS = amount("233.62");
  lists.properties.push_back(property);
  tools.lists = &lists;
  t.then([this] {
    EXPECT_EQ(at(20, 1, 36), "TOTAIS Resultado 1 U$         300,00");
    EXPECT_EQ(at(20, 63, 14), "        100,00");
    EXPECT_EQ(at(21, 63, 14), "        233,62");
  });
  t.then(key(KeyCode::kTab));
  t.then([this] {
    EXPECT_EQ(at(7, 6, 34), "Resultado I em R$ (item 02x2.3362)");
    EXPECT_EQ(at(5, 63, 14), "        300,00");
    EXPECT_EQ(at(7, 63, 14), "        700,86");
    EXPECT_EQ(at(10, 63, 14), "        233,62");
    EXPECT_EQ(at(11, 63, 14), "        233,62");
  });
  t.then(key(KeyCode::kEsc)).then(letter('S'));
  loop.run();
  EXPECT_EQ(decl.I4_07, amount("233.62"));
}

TEST_F(PageLoopTest, EndQuestionNaoReturnsToThePageShowing) {
  t.then(Key::function(4)).then(key(KeyCode::kEsc));
  t.then([this] { EXPECT_NE(t.find(" Termina  a  Declaração ?").first, -1); });
  t.then(letter('N'));
  t.then(key(KeyCode::kPgDn));  // page 4 still goes on to 5
  t.then([this] { EXPECT_EQ(loop.TELA(), 5); });
  t.then(key(KeyCode::kEsc)).then(letter('S'));
  EXPECT_EQ(loop.run(), EndChoice::kSave);
  EXPECT_EQ(left, (std::vector<int>{1, 4, 4, 5}));
}

// Whatever pages were shown, the keys line of the screen the pages opened
// over is back when they end (no piece of a page's footer is left on it).
TEST_F(PageLoopTest, KeysLineBeforeThePagesIsBackAtTheEnd) {
  const std::string before = " F1 Nome F2 CPF F3 Status";
  t.ctx.console.screen().write(24, 0, before, 7);
  t.then(key(KeyCode::kTab)).then(key(KeyCode::kTab));  // pages 1, 2 and 3 shown
  t.then(key(KeyCode::kEsc)).then(letter('S'));
  EXPECT_EQ(loop.run(), EndChoice::kSave);
  EXPECT_EQ(at(24, 0, 80), before + std::string(80 - before.size(), ' '));
}

// Page 2 in totals mode: January's receipts and expenses typed, their totals
// shown, then page 3's lines with the option "S" and, typed, "N".
TEST_F(PageLoopTest, MonthlyTotalsFlowIntoPageThree) {
  t.then(key(KeyCode::kTab));
  t.type("100000,00");  // the last decimal ends the entry
  t.then(key(KeyCode::kRight));
  t.type("60000,00");
  t.then([this] {
    EXPECT_EQ(at(6, 21, 40), "Janeiro   │    100.000,00│     60.000,00");
    EXPECT_EQ(at(19, 22, 39), "TOTAIS   │    100.000,00│     60.000,00");
  });
  t.then(key(KeyCode::kTab));
  t.then([this] {
    const char* lines[][2] = {{"5", "    100.000,00"},  {"6", "     60.000,00"},  {"7", "     40.000,00"},
                              {"9", "     40.000,00"},  {"10", "     20.000,00"}, {"11", "     20.000,00"},
                              {"14", "          0,00"}, {"19", "     20.000,00"}};
    for (const auto& [row, value] : lines) EXPECT_EQ(at(std::stoi(row), 63, 14), value) << "row " << row;
    EXPECT_EQ(at(10, 56, 1), "S");
    EXPECT_NE(t.row(24).find("<ESC>Fim | <TAB>Rebanho | <Alt_U>Calc. Dolar"), std::string::npos);
  });
  t.type("n").then(key(KeyCode::kEnter));
  t.then([this] {
    EXPECT_EQ(at(10, 56, 1), "N");
    EXPECT_EQ(at(10, 63, 14), "     40.000,00");
    EXPECT_EQ(at(11, 63, 14), "     40.000,00");
    EXPECT_EQ(at(19, 63, 14), "          0,00");
  });
  t.then(key(KeyCode::kEsc)).then(letter('S'));
  EXPECT_EQ(loop.run(), EndChoice::kSave);
  EXPECT_EQ(decl.I4_07, amount("40000"));
  EXPECT_EQ(decl.OPTA, "N");
}

// Cash-book mode: Enter opens the cash book of the column's type and the
// months are summed again from it; Alt-A switches the mode and its captions.
TEST_F(PageLoopTest, CashBookModeSumsTheMonthsFromTheCashBook) {
  decl.SO_TOTAL = false;
  compute::MemoryLists lists;
  lists.cash_book.push_back({runtime::Date::from_ymd(2008, 1, 10), amount("500"), 0, 'C'});
  tools.lists = &lists;
  std::vector<char> opened;
  tools.cash_book = [&](char type) {
    opened.push_back(type);
    lists.cash_book.push_back({runtime::Date::from_ymd(2008, 1, 20), amount("700"), 0, 'D'});
  };
  t.then(key(KeyCode::kTab));
  t.then([this] {
    EXPECT_EQ(at(3, 21, 10), " L. Caixa ");
    EXPECT_EQ(at(6, 32, 14), "        500,00");
  });
  t.then(key(KeyCode::kRight)).then(key(KeyCode::kEnter));
  t.then([this] {
    EXPECT_EQ(at(6, 47, 14), "        700,00");
    EXPECT_EQ(at(6, 30, 1), "*");
    EXPECT_EQ(at(19, 47, 14), "        700,00");
  });
  t.then(Key::alt('A'));
  t.then([this] {
    EXPECT_EQ(at(3, 21, 10), "Só Totais ");
    EXPECT_NE(t.row(24).find("Alt A muda p/L. Caixa <TAB/SHFT+TAB>"), std::string::npos);
  });
  t.then(key(KeyCode::kEsc)).then(letter('I'));
  loop.run();
  EXPECT_EQ(opened, (std::vector<char>{'D'}));
  EXPECT_TRUE(decl.SO_TOTAL);
  EXPECT_EQ(decl.REND_RURAL.amount(1, compute::Column::kExpenses), amount("700"));
}

TEST_F(PageLoopTest, LossMonthsAreMarkedAfterTheirNames) {
  decl.REND_RURAL.set_amount(2, compute::Column::kReceipts, amount("10"));
  decl.REND_RURAL.set_amount(2, compute::Column::kExpenses, amount("20"));
  decl.REND_RURAL.set_amount(12, compute::Column::kExpenses, amount("1"));
  t.then(key(KeyCode::kTab));
  t.then([this] {
    EXPECT_EQ(at(7, 21, 10), "Fevereiro*");
    EXPECT_EQ(at(17, 21, 10), "Dezembro *");
    EXPECT_EQ(at(6, 21, 10), "Janeiro   ");
    EXPECT_EQ(at(23, 21, 34), "* indica despesa maior que receita");
  });
  // Typing February's receipts above its expenses takes its mark away.
  t.then(key(KeyCode::kDown));
  enter("30");
  t.then([this] { EXPECT_EQ(at(7, 30, 1), " "); });
  t.then(key(KeyCode::kEsc)).then(letter('I'));
  EXPECT_EQ(loop.run(), EndChoice::kIgnore);
}

TEST_F(PageLoopTest, APageKeyKeepsTheTypingWithoutRecomputing) {
  decl.OPTA_ANT = "N";
  t.then(Key::function(3));
  t.type("1000").then(key(KeyCode::kTab));  // into "Prejuízo de Exercício Anterior"
  t.then(key(KeyCode::kEsc)).then(letter('S'));
  EXPECT_EQ(loop.run(), EndChoice::kSave);
  EXPECT_EQ(decl.I4_04, amount("1000"));
  EXPECT_EQ(decl.I4_05, Decimal());  // recomputed the next time page 3 shows
}

TEST_F(PageLoopTest, AnOptionOtherThanSOrNBecomesS) {
  t.then(Key::function(3));
  t.type("x").then(key(KeyCode::kEnter));
  t.then([this] { EXPECT_EQ(at(10, 56, 1), "S"); });
  t.then(key(KeyCode::kEsc)).then(letter('S'));
  loop.run();
  EXPECT_EQ(decl.OPTA, "S");
}

TEST_F(PageLoopTest, SimplifiedLossQuestionMakesTheLossEnterable) {
  decl.REND_RURAL.set_amount(1, compute::Column::kExpenses, amount("500"));
  t.then(Key::function(3));
  t.then([this] { EXPECT_NE(t.find("poderao ser compensados.").first, -1); });
  t.then(letter('N'));
  enter("100");  // the cursor starts in line 04 now
  t.then(key(KeyCode::kEsc)).then(letter('S'));
  loop.run();
  EXPECT_EQ(decl.OPTA_ANT, "N");
  EXPECT_EQ(decl.I4_04, amount("100"));
  EXPECT_EQ(decl.I4_05, amount("-600"));
  EXPECT_EQ(decl.I5_08, amount("600"));
}

TEST_F(PageLoopTest, HerdRefusesANegativeStock) {
  t.then(Key::function(4));
  enter("10");                                              // initial stock
  t.then(key(KeyCode::kEnter)).then(key(KeyCode::kEnter));  // purchases, births
  enter("11");                                              // consumption
  t.then([this] { EXPECT_NE(t.find("Atenção !!! Estoque Final negativo").first, -1); });
  t.then(key(KeyCode::kEnter));  // Ok: the cursor stays in the consumption
  t.then(key(KeyCode::kHome)).then(Key::ctrl('Y'));
  enter("4");
  t.then([this] { EXPECT_EQ(at(10, 71, 7), "      6"); });
  t.then(key(KeyCode::kEsc)).then(letter('S'));
  loop.run();
  EXPECT_EQ(decl.herd.at(4, compute::Species::kB), amount("4"));
}

TEST_F(PageLoopTest, DollarConversionWindowOnAMonthCell) {
  t.then(key(KeyCode::kTab)).then(key(KeyCode::kDown));  // February
  t.then(Key::alt('U'));
  t.then([this] {
    EXPECT_EQ(at(8, 12, 22), "┌────────────────────┐");
    EXPECT_EQ(at(11, 21, 9), "Fevereiro");
  });
  t.then(key(KeyCode::kEnter));
  enter("10");  // dollars: reais = 10 x 1.7541
  t.then(key(KeyCode::kEsc));
  t.then([this] { EXPECT_EQ(at(7, 32, 14), "         17,54"); });
  t.then(key(KeyCode::kEsc)).then(letter('I'));
  loop.run();
  EXPECT_EQ(decl.REND_RURAL.amount(2, compute::Column::kReceipts), amount("17.54"));
}

TEST_F(PageLoopTest, MonthlyConversionTableHandsBackItsTotal) {
  t.then(Key::function(3)).then(key(KeyCode::kEnter));  // past the option, onto line 09
  t.then(Key::alt('U'));
  enter("100");  // January in reais
  t.then([this] {
    EXPECT_EQ(at(8, 11, 7), "01-Jan ");
    EXPECT_EQ(at(8, 34, 14), "         57,30");
    EXPECT_EQ(at(20, 19, 14), "        100,00");
  });
  t.then(key(KeyCode::kEsc));
  t.then([this] { EXPECT_EQ(at(15, 63, 14), "        100,00"); });
  t.then(key(KeyCode::kEsc)).then(letter('S'));
  loop.run();
  EXPECT_EQ(decl.I5_09, amount("100"));
}

// The calculator's accepted result goes into the field under the cursor; in
// the monthly conversion table it keeps its cents.
TEST_F(PageLoopTest, CalculatorResultsGoIntoTheField) {
  t.then(Key::function(3)).then(key(KeyCode::kEnter));  // onto line 09
  t.then(Key::alt('S')).type("12*3=").then(key(KeyCode::kCtrlEnter));
  t.then([this] { EXPECT_EQ(at(15, 63, 14), "         36,00"); });
  t.then(Key::alt('U')).then(Key::alt('S')).type("12.5=").then(key(KeyCode::kCtrlEnter));
  t.then([this] {
    EXPECT_EQ(at(8, 19, 14), "         12,50");
    EXPECT_EQ(at(20, 19, 14), "         12,50");
  });
  t.then(key(KeyCode::kEsc));  // the table hands its total to line 09
  t.then(key(KeyCode::kEsc)).then(letter('S'));
  loop.run();
  EXPECT_EQ(decl.I5_09, amount("12.5"));
}

TEST_F(PageLoopTest, IndexHelpAndClock) {
  t.then(Key::alt('I')).then(letter('m'));  // straight to page 4
  t.then([this] { EXPECT_EQ(loop.TELA(), 4); });
  t.then(Key::alt('H')).then(letter('T'));
  t.then(Key::alt('I')).then(key(KeyCode::kRight)).then(letter('g'));  // over to the help drop-down
  t.then(Key::alt('T'));
  t.then([this] {
    EXPECT_EQ(at(0, 76, 4), " Off");
    t.clock.advance(120);
  });
  t.then(Key::alt('T'));
  t.then([this] { t.clock.advance(60); });
  t.then(Key::alt('W'));
  t.then(Key::alt('I')).then(key(KeyCode::kEnter)).then(key(KeyCode::kEnd)).then(key(KeyCode::kEnter));
  t.then(letter('S'));
  loop.run();
  EXPECT_EQ(left, (std::vector<int>{1, 4}));
  EXPECT_EQ(helps, (std::vector<std::string>{"TELA04", "GERAL"}));
  EXPECT_EQ(saves, 1);
  EXPECT_EQ(decl.TEM_USO, Decimal::from_int(60));  // counted while on only
}

TEST_F(PageLoopTest, PasteTakesOnlyAnAmountThatFits) {
  decl.REND_RURAL.set_amount(1, compute::Column::kReceipts, amount("1234.5"));
  t.then(key(KeyCode::kTab)).then(Key::alt('M')).then(key(KeyCode::kRight)).then(Key::alt('C'));
  t.then([this] {
    EXPECT_EQ(at(6, 47, 14), "      1.234,50");
    state.CLIPTEX = runtime::Value(std::string("**************"));
  });
  t.then(key(KeyCode::kDown)).then(Key::alt('C'));
  t.then([this] {
    EXPECT_EQ(t.backend.bells(), 1);
    state.CLIPTEX = runtime::Value(std::string("1.000.000.000,00"));  // an amount wider than the cell holds
  });
  t.then(Key::alt('C'));
  t.then([this] { EXPECT_EQ(t.backend.bells(), 2); });
  t.then(key(KeyCode::kEsc)).then(letter('I'));
  loop.run();
  EXPECT_EQ(decl.REND_RURAL.amount(1, compute::Column::kExpenses), amount("1234.5"));
  EXPECT_EQ(decl.REND_RURAL.amount(2, compute::Column::kExpenses), Decimal());
}

TEST(PageTurning, EveryExitFromEveryPage) {
  struct Case {
    int page;
    PageExitKind kind;
    bool abroad;
    int to;
  };
  const Case cases[] = {
      {1, PageExitKind::kNext, false, 2},     {1, PageExitKind::kNext, true, 3},
      {2, PageExitKind::kNext, false, 3},     {7, PageExitKind::kNext, false, 1},
      {1, PageExitKind::kPrevious, false, 1}, {3, PageExitKind::kPrevious, false, 1},
      {3, PageExitKind::kPrevious, true, 1},  {2, PageExitKind::kPrevious, false, 1},
      {4, PageExitKind::kPrevious, false, 3}, {7, PageExitKind::kPrevious, false, 6},
      {5, PageExitKind::kStay, false, 5},     {6, PageExitKind::kEnd, false, 6},
  };
  for (const Case& c : cases)
    EXPECT_EQ(PageLoop::next_page(c.page, {c.kind}, c.abroad), c.to) << c.page << " " << static_cast<int>(c.kind);
}

}  // namespace
}  // namespace zep
