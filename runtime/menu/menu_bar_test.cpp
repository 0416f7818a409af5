#include "runtime/menu/menu_bar.h"

#include <gtest/gtest.h>

#include <map>

#include "runtime/codepage/cp860.h"
#include "runtime/terminal/headless_backend.h"

namespace runtime::menu {
namespace {

using codepage::cp860;
using keys::Key;
using keys::KeyCode;
using terminal::Attr;
using terminal::ColourSet;
using terminal::Console;
using terminal::HeadlessBackend;
using terminal::parse_colour_pair;
using terminal::parse_colour_set;
using terminal::Screen;

const Key kEnter = Key::plain(KeyCode::kEnter);
const Key kEsc = Key::plain(KeyCode::kEsc);
const Key kUp = Key::plain(KeyCode::kUp);
const Key kDown = Key::plain(KeyCode::kDown);
const Key kLeft = Key::plain(KeyCode::kLeft);
const Key kRight = Key::plain(KeyCode::kRight);
const Key kHome = Key::plain(KeyCode::kHome);
const Key kEnd = Key::plain(KeyCode::kEnd);
const Key kTab = Key::plain(KeyCode::kTab);
Key ch(char c) { return Key::character(static_cast<std::uint8_t>(c)); }

// The program's main menu, with the print choices as a new terminal has them.
MenuBar main_menu(ColourSet colours, Attr status = MenuBar::kStatusAttr) {
  MenuBar menu(std::move(colours), status);
  auto item = [](const char* caption, int code, const char* description, std::optional<Key> shortcut = {}) {
    return MenuItem{
        .caption = cp860(caption), .shortcut = shortcut, .description = cp860(description), .code = code};
  };
  menu.add(
      cp860(" Dec&laracao "),
      {item(" Atividade no &Brasil ", 11,
            "Contribuinte com atividade no Brasil - Criacao ou alteracao dos dados.", Key::alt('B')),
       item(" Atividade no &Exterior ", 12,
            "Contribuinte com atividade no Exterior - Criacao ou alteracao dos dados.", Key::alt('E')),
       item(" Diretorios &ZEP2009 ", 13, "Selecione diretorios onde se encontram os contribuintes do ZEP."),
       item(" Diretorios &QX2009 ", 14, "Selecione diretorios onde se encontram os contribuintes do QX."),
       item(" E&xclusao ", 15, "Elimina um ou varios contribuinte(s) do banco de dados do ZEP."),
       MenuItem::separator(),
       item(" &Terminar", 16, "Sai do programa e reorganiza os dados do diretorio atual", Key::alt('T'))});
  menu.add(cp860("O&pcoes"),
           {item("&Area de Trabalho", 21, "Seleciona drive e a pasta para guardar dados temporarios"),
            item("&Transferir Dados", 22, "Transfere a declaracao de uma pasta para outra"),
            item("Mudar as &Cores", 25, "Seleciona as opcoes de ajustes nas cores e tonalidades do video"),
            item("&Gravar os dados", 26, "Quando e como o programa deve salvar os dados"),
            item("Ca&dastro Status", 27, "Cadastra ou altera a situacao da declaracao (status)"),
            item("Reinde&xar Dados", 28, "Refaz os indices e reinicia o banco de dados"),
            item("Mudar C&PF", 29, "Modifica ou altera o CPF da declaracao inteira"),
            item("C&opia Declaracao", 30, "Copia uma declaracao ou parte dela para outra"),
            item("&Exporta Arquivo", 31, "Exporta arquivos no formato TXT para uso em outros locais"),
            item("Valor do &Dolar", 32, "Informa o valor de conversao do Dolar para atividade no exterior")});
  menu.add(cp860("&Selecao"),
           {item("&1-Atividade Rural ", 41, "Selecione O QUE será impresso."),
            item("&2-Rascunho      ", 42, "Selecione o tipo de papel a ser utilizado."),
            item("&3-Todas    ", 43, "Selecione qual a página ou páginas a ser impressa(s)."),
            item("&4-Individual  ", 44, "Escolha como selecionar o(s) contribuinte(s) para imprimir."),
            item("&5-Ativi. no Brasil  ", 45, "Seleciona se atividade no Brasil ou no Exterior"),
            item("&6-Seleção Impressora", 46, "Seleciona impressora e redirecionamento de impressão."),
            item("&7-Configura NAO DOS", 47, "Como usar a impresao com impressora que NAO imprime no MS-DOS"),
            item("&8-Vias 1", 48, "Informe o numero de vias a ser impressa.")});
  menu.add(cp860("&Impressao"),
           {item("&Impressao", 51, "Inicia a Impressao conforme a selecao"),
            item("imp &Nao Dos", 52,
                 "Imprime o arquivo gerado na impressao se impressora selecionada foi a NAO-DOS")});
  menu.add(cp860("Bac&kup"),
           {item("&Fazer a copia", 61, "Faz a copia de seguranca dos bancos de dados"),
            item("&Recuperar a copia", 62, "Recupera a copia de seguranca dos bancos de dados")});
  menu.add(cp860("Sai&r"), {item("Sai&r ", 71, "Sai do programa ", Key::alt('R'))});
  return menu;
}

// Six different colours, so that every role of the colour set shows apart:
// n bar and items, s selected, h hot letter, H selected hot letter,
// d disabled and separator, f frame; z the status line.
const char* const kTestColours = "W/B,N/W,R/B,R/W,G/B,BG/B";
const Attr kTestStatus = *parse_colour_pair("GR+/R");

std::string colour_map(const Screen& screen, int row, int col, int width) {
  static const std::map<Attr, char> kLetters = {
      {*parse_colour_pair("W/B"), 'n'},  {*parse_colour_pair("N/W"), 's'}, {*parse_colour_pair("R/B"), 'h'},
      {*parse_colour_pair("R/W"), 'H'},  {*parse_colour_pair("G/B"), 'd'}, {*parse_colour_pair("BG/B"), 'f'},
      {*parse_colour_pair("GR+/R"), 'z'}};
  std::string out;
  for (int c = col; c < col + width; ++c) {
    auto it = kLetters.find(screen.attr_at(row, c));
    out += it == kLetters.end() ? '?' : it->second;
  }
  return out;
}

std::string text(const Screen& screen, int row, int col, int width) {
  return codepage::to_utf8(screen.text_at(row, col, width));
}

std::string rep(int n, char c) { return std::string(n, c); }
// A UTF-8 text padded with blanks to the 80 columns of a row.
std::string line(std::string_view utf8) {
  std::string out(utf8);
  return out + std::string(80 - codepage::from_utf8(utf8).size(), ' ');
}
struct MenuTest : ::testing::Test {
  FixedClock clock{Date::from_ymd(2009, 4, 30), 36000};
  HeadlessBackend backend{&clock};
  Console console{backend, clock};
  MenuBar menu = main_menu(parse_colour_set(kTestColours), kTestStatus);

  Selection run_keys(std::vector<Key> keys, int bar = 0, std::optional<int> item = std::nullopt) {
    for (const Key& k : keys) backend.add(k);
    return menu.run(console, bar, item);
  }

  // The screen as shown when the keys have run out; then Esc leaves the menu.
  Screen seen_after(std::vector<Key> keys, int bar = 0, std::optional<int> item = std::nullopt) {
    Screen seen;
    bool taken = false;
    backend.on_empty([&](HeadlessBackend& b) {
      if (!taken) seen = b.shown();
      taken = true;
      b.add({kEsc, kEsc});
    });
    Selection s = run_keys(std::move(keys), bar, item);
    EXPECT_FALSE(s.chosen()) << "the keys chose code " << s.code;
    backend.on_empty(nullptr);
    return seen;
  }
};

TEST(ShownCaption, DropsTheAmpersandAndFindsTheHotLetter) {
  struct Case {
    const char* caption;
    const char* text;
    int hot;
  } cases[] = {
      {"&Selecao", "Selecao", 0},
      {" Dec&laracao ", " Declaracao ", 4},
      {"Sem letra", "Sem letra", -1},
      {"fim&", "fim", -1},
      {"", "", -1},
      {"&8-Vias 1", "8-Vias 1", 0},
  };
  for (const auto& c : cases) {
    ShownCaption s = shown_caption(c.caption);
    EXPECT_EQ(s.text, c.text) << c.caption;
    EXPECT_EQ(s.hot, c.hot) << c.caption;
  }
}

TEST_F(MenuTest, BarFillsRowZeroWithTheCurrentItemSelected) {
  Screen s = seen_after({});
  std::string bar = "  Declaracao   Opcoes  Selecao  Impressao  Backup  Sair ";
  EXPECT_EQ(text(s, 0, 0, 80), bar + rep(80 - static_cast<int>(bar.size()), ' '));
  // Declaracao 0-13 (selected, hot "l" at 5), Opcoes 14-21 ("p" at 16),
  // Selecao 22-30 ("S" at 23), Impressao 31-41 ("I" at 32), Backup 42-49
  // ("k" at 46), Sair 50-55 ("r" at 54), then the bar's blank rest.
  std::string colours = std::string("sssssHssssssss") + "nnhnnnnn" + "nhnnnnnnn" + "nhnnnnnnnnn" + "nnnnhnnn" +
                        "nnnnhn" + rep(24, 'n');
  EXPECT_EQ(colour_map(s, 0, 0, 80), colours);
  // Nothing current on the bare bar: the status line is blank.
  EXPECT_EQ(text(s, 24, 0, 80), rep(80, ' '));
  EXPECT_EQ(colour_map(s, 24, 0, 80), rep(80, 'z'));
}

TEST_F(MenuTest, PulldownOpensFramedBelowItsBarItemWithSeparatorLine) {
  Screen s = seen_after({kEnter});
  struct Row {
    const char* text;
    std::string colours;
  };
  const Row rows[] = {
      {"┌───────────────────────┐", "f" + rep(23, 'f') + "f"},
      {"│ Atividade no Brasil   │", "f" + rep(14, 's') + "H" + rep(8, 's') + "f"},
      {"│ Atividade no Exterior │", "f" + rep(14, 'n') + "h" + rep(8, 'n') + "f"},
      {"│ Diretorios ZEP2009    │", "f" + rep(12, 'n') + "h" + rep(10, 'n') + "f"},
      {"│ Diretorios QX2009     │", "f" + rep(12, 'n') + "h" + rep(10, 'n') + "f"},
      {"│ Exclusao              │", "f" + rep(2, 'n') + "h" + rep(20, 'n') + "f"},
      {"├───────────────────────┤", "f" + rep(23, 'd') + "f"},
      {"│ Terminar              │", "f" + rep(1, 'n') + "h" + rep(21, 'n') + "f"},
      {"└───────────────────────┘", "f" + rep(23, 'f') + "f"},
  };
  for (int i = 0; i < 9; ++i) {
    EXPECT_EQ(text(s, 1 + i, 0, 25), rows[i].text) << "row " << 1 + i;
    EXPECT_EQ(colour_map(s, 1 + i, 0, 25), rows[i].colours) << "row " << 1 + i;
    EXPECT_EQ(text(s, 1 + i, 25, 55), rep(55, ' ')) << "row " << 1 + i;
  }
  EXPECT_EQ(text(s, 10, 0, 25), rep(25, ' '));
  EXPECT_EQ(text(s, 24, 0, 80),
            line("Contribuinte com atividade no Brasil - Criacao ou alteracao dos dados."));
  EXPECT_EQ(colour_map(s, 24, 0, 80), rep(80, 'z'));
  EXPECT_EQ(colour_map(s, 0, 0, 14), "sssssHssssssss");
}

TEST_F(MenuTest, CurrentItemMovesTheHighlightAndTheDescription) {
  Screen s = seen_after({kEnter, kDown, kDown, kDown, kDown});
  EXPECT_EQ(colour_map(s, 2, 0, 25), "f" + rep(14, 'n') + "h" + rep(8, 'n') + "f");
  EXPECT_EQ(colour_map(s, 6, 0, 25), "f" + rep(2, 's') + "H" + rep(20, 's') + "f");
  EXPECT_EQ(text(s, 24, 0, 80), line("Elimina um ou varios contribuinte(s) do banco de dados do ZEP."));
  // Descriptions with accented letters are code-page-860 bytes on the screen.
  Screen t = seen_after({Key::alt('S'), kDown, kDown});
  EXPECT_EQ(text(t, 24, 0, 80), line("Selecione qual a página ou páginas a ser impressa(s)."));
  EXPECT_EQ(t.text_at(24, 18, 1), "\xA0");  // á
  EXPECT_EQ(text(t, 7, 22, 22), "│6-Seleção Impressora│");
}

TEST_F(MenuTest, MainMenuColoursComeFromTheColourSet) {
  MenuBar real = main_menu(parse_colour_set("GR+/B,W/R+,W+/B,W+/B,W+/B,W+/B"));
  backend.add({kEnter});
  Screen s;
  backend.on_empty([&](HeadlessBackend& b) {
    s = b.shown();
    b.add({kEsc, kEsc});
  });
  EXPECT_FALSE(real.run(console, 0).chosen());
  const Attr bar = *parse_colour_pair("GR+/B"), selected = *parse_colour_pair("W/R+"),
             hot = *parse_colour_pair("W+/B");
  EXPECT_EQ(s.attr_at(0, 0), selected);
  EXPECT_EQ(s.attr_at(0, 5), hot);
  EXPECT_EQ(s.attr_at(0, 14), bar);
  EXPECT_EQ(s.attr_at(0, 16), hot);
  EXPECT_EQ(s.attr_at(0, 79), bar);
  EXPECT_EQ(s.attr_at(1, 0), hot);  // frame
  EXPECT_EQ(s.attr_at(2, 1), selected);
  EXPECT_EQ(s.attr_at(3, 1), bar);
  EXPECT_EQ(s.attr_at(24, 0), 30);  // the status line's own GR+/B
  EXPECT_EQ(s.attr_at(24, 79), 30);
}

struct NavigationCase {
  const char* name;
  std::vector<Key> keys;
  int code;  // 0: the menu was left with Esc on the bare bar
  int bar;
  int start_bar = 0;
  std::optional<int> start_item{};
};

TEST_F(MenuTest, KeysAndClicksChooseTheRightItem) {
  const NavigationCase cases[] = {
      {"Enter opens, Enter runs", {kEnter, kEnter}, 11, 0},
      {"Down opens on the first item", {kDown, kEnter}, 11, 0},
      {"Down moves", {kDown, kDown, kEnter}, 12, 0},
      {"Down passes the separator", {kEnter, kDown, kDown, kDown, kDown, kDown, kEnter}, 16, 0},
      {"Down wraps to the top", {kEnter, kDown, kDown, kDown, kDown, kDown, kDown, kEnter}, 11, 0},
      {"Up wraps to the bottom", {kEnter, kUp, kEnter}, 16, 0},
      {"Up passes the separator", {kEnter, kUp, kUp, kEnter}, 15, 0},
      {"Up on the bare bar does nothing", {kUp, kEsc}, 0, 0},
      {"Home and End", {kEnter, kEnd, kEnter}, 16, 0},
      {"Home after moving", {kEnter, kUp, kUp, kHome, kEnter}, 11, 0},
      {"Left wraps on the bare bar", {kLeft, kEnter, kEnter}, 71, 5},
      {"Right wraps on the bare bar",
       {kRight, kRight, kRight, kRight, kRight, kRight, kEnter, kEnter},
       11,
       0},
      {"Right on the bare bar opens nothing", {kRight, kEsc}, 0, 1},
      {"Right keeps the pull-down open", {kEnter, kRight, kEnter}, 21, 1},
      {"Left keeps the pull-down open, wrapping", {kEnter, kLeft, kEnter}, 71, 5},
      {"Next pull-down starts on its first item", {kEnter, kDown, kDown, kRight, kEnter}, 21, 1},
      {"Esc closes, Esc leaves", {kEnter, kEsc, kEsc}, 0, 0},
      {"Esc closes, Down opens again", {kEnter, kDown, kEsc, kDown, kEnter}, 11, 0},
      {"Esc leaves from where the bar stands", {kEnter, kRight, kRight, kEsc, kEsc}, 0, 2},
      {"Alt and a bar hot letter opens", {Key::alt('K'), kEnter}, 61, 4},
      {"Alt hot letter in lower case", {Key::alt('k'), kDown, kEnter}, 62, 4},
      {"Alt hot letter from inside another pull-down", {kEnter, kDown, Key::alt('I'), kDown, kEnter}, 52, 3},
      {"Alt with no hot letter is ignored", {Key::alt('Z'), kEnter, kEnter}, 11, 0},
      {"Hot letter inside", {kEnter, ch('x')}, 15, 0},
      {"Hot letter inside, upper case", {kEnter, ch('X')}, 15, 0},
      {"Hot letter of the last item", {kEnter, ch('t')}, 16, 0},
      {"Digits are hot letters too", {Key::alt('S'), ch('8')}, 48, 2},
      {"Shared hot letter: the first from the top", {Key::alt('P'), ch('D')}, 27, 1},
      {"Shared hot letter in lower case", {Key::alt('P'), ch('d')}, 27, 1},
      {"Hot letter in another pull-down", {Key::alt('K'), ch('r')}, 62, 4},
      {"Unknown letter inside is ignored", {kEnter, ch('w'), kEnter}, 11, 0},
      {"Letters on the bare bar are ignored", {ch('b'), ch('l'), kEsc}, 0, 0},
      {"Shortcut from the bare bar", {Key::alt('B')}, 11, 0},
      {"Shortcut of another bar item", {Key::alt('T')}, 16, 0},
      {"Shortcut from inside another pull-down", {Key::alt('K'), kDown, Key::alt('E')}, 12, 0},
      {"Shortcut wins over a bar hot letter", {Key::alt('R')}, 71, 5},
      {"Shortcut from the last pull-down", {kLeft, kEnter, Key::alt('T')}, 16, 0},
      {"Start on a bar item", {kDown, kDown, kEnter}, 52, 3, 3},
      {"Start with its item current", {kEnter}, 52, 3, 3, 1},
      {"Start item on the separator goes to the next", {kEnter}, 16, 0, 0, 5},
      {"Start item past the end wraps to the first", {kEnter}, 51, 3, 3, 9},
      {"Start bar past the end is the last", {kEnter, kEnter}, 71, 5, 9},
      {"Start bar before the start is the first", {kEnter, kEnter}, 11, 0, -3},
      {"Click on a bar item opens it, click on an item runs it",
       {Key::mouse(0, 35), Key::mouse(3, 33)},
       52,
       3},
      {"Click on the first column of a bar item", {Key::mouse(0, 31), kEnter}, 51, 3},
      {"Click on the last column of a bar item", {Key::mouse(0, 30), kEnter}, 41, 2},
      {"Click on another bar item while open", {kEnter, Key::mouse(0, 45), kEnter}, 61, 4},
      {"Click on the open bar item keeps it", {kEnter, kDown, Key::mouse(0, 3), kEnter}, 12, 0},
      {"Click on the frame is ignored",
       {Key::mouse(0, 35), Key::mouse(1, 33), Key::mouse(3, 31), kEsc, kEsc},
       0,
       3},
      {"Click on the separator is ignored", {kEnter, Key::mouse(7, 5), kEnter}, 11, 0},
      {"Click beside the bar items is ignored", {Key::mouse(0, 70), kEsc}, 0, 0},
      {"Click below a closed pull-down is ignored", {Key::mouse(3, 2), kEsc}, 0, 0},
      {"Click outside the open pull-down is ignored", {kEnter, Key::mouse(12, 40), kEnter}, 11, 0},
      {"Other keys are ignored", {Key::function(1), kTab, kEnter, Key::function(5), kEnter}, 11, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Selection s = run_keys(c.keys, c.start_bar, c.start_item);
    EXPECT_EQ(s.chosen(), c.code != 0);
    EXPECT_EQ(s.code, c.code);
    EXPECT_EQ(s.bar, c.bar);
    if (s.chosen()) {
      EXPECT_EQ(menu.items(s.bar).at(s.item).code, c.code);
    } else {
      EXPECT_EQ(s.item, -1);
    }
    EXPECT_EQ(backend.pending(), 0u) << "keys left over";
    while (backend.pending() > 0) (void)backend.read_key(0);
  }
}

TEST_F(MenuTest, DisabledItemsAreDrawnApartAndNeverChosen) {
  menu.item(0, 1).enabled = false;  // " Atividade no &Exterior ", Alt+E
  Screen s = seen_after({kEnter});
  EXPECT_EQ(colour_map(s, 3, 0, 25), "f" + rep(23, 'd') + "f");
  EXPECT_EQ(text(s, 3, 1, 23), " Atividade no Exterior ");

  const NavigationCase cases[] = {
      {"Down passes it", {kEnter, kDown, kEnter}, 13, 0},
      {"Up passes it", {kEnter, kDown, kUp, kEnter}, 11, 0},
      {"Its hot letter is ignored", {kEnter, ch('e'), kEnter}, 11, 0},
      {"Its shortcut is ignored", {Key::alt('E'), kEnter, kEnter}, 11, 0},
      {"A click on it is ignored", {kEnter, Key::mouse(3, 5), kEnter}, 11, 0},
      {"Starting on it goes to the next", {kEnter}, 13, 0, 0, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Selection r = run_keys(c.keys, c.start_bar, c.start_item);
    EXPECT_EQ(r.code, c.code);
    EXPECT_EQ(backend.pending(), 0u);
  }
}

TEST_F(MenuTest, PulldownWithNothingToChooseOpensAndEnterDoesNothing) {
  MenuBar m(parse_colour_set(kTestColours), kTestStatus);
  m.add("&Um", {MenuItem::separator(), {.caption = "&Dois", .code = 2, .enabled = false}});
  m.add("&Tres", {});
  backend.add({kEnter, kDown, kUp, kEnter, ch('d'), kHome, kRight, kEnter, kDown, kEsc, kEsc});
  Selection s = m.run(console, 0);
  EXPECT_FALSE(s.chosen());
  EXPECT_EQ(s.bar, 1);
}

TEST_F(MenuTest, PulldownNearTheRightEdgeIsShiftedLeft) {
  MenuBar m(parse_colour_set(kTestColours), kTestStatus);
  m.add(cp860(std::string(70, 'x')), {{.caption = "&a", .code = 1}});
  m.add("&Fim", {{.caption = "&Primeiro item largo", .description = "largo", .code = 2},
                 {.caption = "&Segundo", .code = 3}});
  Screen s;
  backend.add({kRight, kEnter});
  backend.on_empty([&](HeadlessBackend& b) {
    s = b.shown();
    b.add({kDown, kEnter});
  });
  Selection r = m.run(console, 0);
  EXPECT_EQ(r.code, 3);
  // The bar item "Fim" stands at columns 72 to 76; its 19-column pull-down
  // (21 with the frame) is moved left to end on column 79.
  EXPECT_EQ(text(s, 0, 72, 8), " Fim    ");
  EXPECT_EQ(text(s, 1, 59, 21), "┌───────────────────┐");
  EXPECT_EQ(text(s, 2, 59, 21), "│Primeiro item largo│");
  EXPECT_EQ(text(s, 3, 59, 21), "│Segundo            │");
  EXPECT_EQ(text(s, 4, 59, 21), "└───────────────────┘");
  EXPECT_EQ(text(s, 1, 57, 2), "  ");
  EXPECT_EQ(text(s, 24, 0, 5), "largo");
}

TEST_F(MenuTest, ScreenUnderAPulldownComesBack) {
  Screen& screen = console.screen();
  for (int r = 1; r < 24; ++r)
    for (int c = 0; c < 80; ++c)
      screen.put(r, c, {static_cast<std::uint8_t>('a' + (r + c) % 26), static_cast<Attr>(r)});
  screen.show_cursor(true);
  const Screen before = screen;
  auto same_as_before = [&](const Screen& s, int top, int left, int bottom, int right) {
    for (int r = top; r <= bottom; ++r)
      for (int c = left; c <= right; ++c)
        if (!(s.at(r, c) == before.at(r, c)))
          return ::testing::AssertionFailure() << "cell " << r << "," << c;
    return ::testing::AssertionSuccess();
  };

  // Moving from one pull-down to the next puts back the first one's cells.
  Screen mid = seen_after({kEnter, kRight});
  EXPECT_TRUE(same_as_before(mid, 1, 0, 23, 13));
  EXPECT_EQ(text(mid, 1, 14, 1), "┌");
  EXPECT_TRUE(same_as_before(screen, 1, 0, 23, 79));
  EXPECT_TRUE(screen.cursor_visible());

  // After a choice the pull-down is gone, the bar has nothing selected and the
  // status line keeps the chosen item's description.
  Selection s = run_keys({kEnter, kRight, kDown, kEnter});
  EXPECT_EQ(s.code, 22);
  EXPECT_TRUE(same_as_before(screen, 1, 0, 23, 79));
  EXPECT_EQ(colour_map(screen, 0, 0, 80).find_first_of("sH"), std::string::npos);
  EXPECT_EQ(text(screen, 24, 0, 46), "Transfere a declaracao de uma pasta para outra");
  EXPECT_TRUE(screen.cursor_visible());
}

TEST_F(MenuTest, CursorIsHiddenWhileTheMenuRuns) {
  console.screen().show_cursor(true);
  Screen s = seen_after({kEnter});
  EXPECT_FALSE(s.cursor_visible());
  EXPECT_TRUE(console.screen().cursor_visible());
}

TEST_F(MenuTest, CaptionsChangedBetweenRunsAreShown) {
  EXPECT_EQ(run_keys({Key::alt('S'), kEnter}).code, 41);
  auto place = menu.find(41);
  ASSERT_TRUE(place.has_value());
  EXPECT_EQ(place->bar, 2);
  EXPECT_EQ(place->item, 0);
  menu.item(place->bar, place->item).caption = cp860("&1-Livro caixa     ");
  Screen s = seen_after({}, 2, 0);
  EXPECT_EQ(text(s, 2, 23, 20), "1-Livro caixa       ");
  EXPECT_EQ(colour_map(s, 2, 23, 2), "Hs");
  EXPECT_FALSE(menu.find(99).has_value());
  EXPECT_FALSE(menu.find(0).has_value());  // a separator's code is never found
}

TEST_F(MenuTest, GlobalKeysRunAndTheMenuGoesOn) {
  int runs = 0;
  console.bind(Key::ctrl_function(12), [&] { ++runs; });
  EXPECT_EQ(run_keys({kEnter, Key::ctrl_function(12), kDown, kEnter}).code, 12);
  EXPECT_EQ(runs, 1);
}

}  // namespace
}  // namespace runtime::menu
