/*
 * Checks the fixed screen drawings against the exact text and colours they leave on a test screen.
 * Each page test draws into a fresh TestContext and compares whole rows or single cells, so it
 * does not depend on what an earlier test drew. The drop-down and conversion tests first fill the
 * screen with "x", which makes the shadow and the uncovered corners visible. They then close slot
 * 6 between windows with FECHAJAN, so each window is checked over the same screen. The colour
 * tests give each colour a distinct number, so an attribute shows which colour reached a cell.
 */
#include "entry/JANRUR.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "common/test_context.h"
#include "common/windows.h"

namespace zep {
namespace {

using test_support::TestContext;

// One page's expected rows. For an abroad entry only the rows that differ from the Brazil drawing
// are listed, so EveryPageRowAsDrawn leaves the shared rows to the Brazil entry of the same page.
struct PageRows {
  int page;
  bool abroad;
  std::vector<std::pair<int, std::string>> rows;  // screen row, its text without trailing blanks
};

// Drops trailing blanks only, so box characters at the edge stay. "abc  " has its last non-blank
// at index 2, giving substr(0, 3) = "abc". An all-blank row gives npos, and npos + 1 wraps to 0,
// so it becomes "". That is why the expected blank rows are written as "".
std::string trimmed(const std::string& row) { return row.substr(0, row.find_last_not_of(' ') + 1); }

// Whole rows of each page, Brazil then the rows that differ abroad.
const std::vector<PageRows> kPages = {
    {1, false, {
        {1, "                               (1) IDENTIFICAÇÃO"},
        {2, "     ┌─CPF do Declarante─┬─Nome do Declarante────────────────────────────┐"},
        {3, "     │                   │                                               │"},
        {4, "     │                   │Atividade Rural exercida no Brasil             │"},
        {5, "     └───────────────────┴───────────────────────────────────────────────┘"},
        {6, ""},
        {7, "(2) IDENTIFICAÇÃO DA ATIVIDADE E DO IMOVEL EXPLORADO"},
        {8, "┌─────────────────────────────────────────────────────────────────────────────┐"},
        {9, "│                                                                             │"},
        {10, "├                                                                             ┤"},
        {11, "│                                                                             │"},
        {12, "│                                                                             │"},
        {13, "│                                                                             │"},
        {14, "│                                                                             │"},
        {15, "│                                                                             │"},
        {16, "│                                                                             │"},
        {17, "│                                                                             │"},
        {18, "│                                                                             │"},
        {19, "│                                                                             │"},
        {20, "│                                                                             │"},
        {21, "│                                                                             │"},
        {22, "└─────────────────────────────────────────────────────────────────────────────┘"},
        {23, ""},
    }},
    {2, false, {
        {2, "                    ┌──────────┬─(3) RECEITAS E DESPESAS─────┐"},
        {3, "                    │          │       Valores em REAIS      │"},
        {4, "                    │  Meses   │                             │"},
        {5, "                    ├──────────┼                             │"},
        {6, "                    │Janeiro   │              │              │"},
        {7, "                    │Fevereiro │              │              │"},
        {8, "                    │Março     │              │              │"},
        {9, "                    │Abril     │              │              │"},
        {10, "                    │Maio      │              │              │"},
        {11, "                    │Junho     │              │              │"},
        {12, "                    │Julho     │              │              │"},
        {13, "                    │Agosto    │              │              │"},
        {14, "                    │Setembro  │              │              │"},
        {15, "                    │Outubro   │              │              │"},
        {16, "                    │Novembro  │              │              │"},
        {17, "                    │Dezembro  │              │              │"},
        {18, "                    ├──────────┼──────────────┼──────────────┤"},
        {19, "                    │ TOTAIS   │              │              │"},
        {20, "                    └──────────┴──────────────┴──────────────┘"},
    }},
    {3, false, {
        {4, " ┌──┬──────────(4) APURAÇÃO DO RESULTADO TRIBUTAVEL────────┬──┬──Valor em R$─┐"},
        {5, " │01│ Receita Bruta Total                                  │01│              │"},
        {6, " │02│ Despesas de Custeio e Investimentos                  │02│              │"},
        {7, " │03│ Resultado I                                          │03│              │"},
        {8, " │04│ Prejuízo de Exercício Anterior                       │04│              │"},
        {9, " │05│ Resultado após a Compensação do Prejuízo             │05│              │"},
        {10, " │06│ Opção pelo arbitramento sobre a Receita Bruta        │06│              │"},
        {11, " │07│ Resultado tributável                                 │07│              │"},
        {12, " └──┴──────────────────────────────────────────────────────┴──┴──────────────┘"},
        {13, " ┌──┬──────(5) INFORMAÇOES PARA O EXERCICIO SEGUINTE───────┬──┬──Valor em R$─┐"},
        {14, " │08│ Prejuizo a compensar (linha 07)                      │08│              │"},
        {15, " │09│ Receita recebida em 2008 de vendas p/entrega futura  │09│              │"},
        {16, " │10│ Adiantamento até 2007 de produtos entregues em 2008  │░░│              │"},
        {17, " └──┴──────────────────────────────────────────────────────┴──┴──────────────┘"},
        {18, " ┌──┬───(6) RESULTADO NAO TRIBUTAVEL DA ATIVIDADE RURAL────┬──┬──Valor em R$─┐"},
        {19, " │10│ Apuração do resultado                                │10│              │"},
        {20, " └──┴──────────────────────────────────────────────────────┴──┴──────────────┘"},
        {21, ""},
    }},
    {4, false, {
        {5, "     (7) MOVIMENTAÇÃO DO REBANHO (Indicar somente a quantidade de animais)"},
        {6, " ┌────────────────────────────┬───────┬───────┬───────┬───────┬───────┬───────┐"},
        {7, " │         ESPECIE            │ESTOQUE│COMPRAS│NASCIDO│CONSUMO│VENDAS │ESTOQUE│"},
        {8, " │                            │INICIAL│NO  ANO│ NO ANO│ PERDAS│NO ANO │ FINAL │"},
        {9, " ├────────────────────────────┼───────┼───────┼───────┼───────┼───────┼───────┤"},
        {10, " │ Bovinos e Bufalinos        │       │       │       │       │       │       │"},
        {11, " ├────────────────────────────┼───────┼───────┼───────┼───────┼───────┼───────┤"},
        {12, " │ Suinos                     │       │       │       │       │       │       │"},
        {13, " ├────────────────────────────┼───────┼───────┼───────┼───────┼───────┼───────┤"},
        {14, " │ Caprinos e Ovinos          │       │       │       │       │       │       │"},
        {15, " ├────────────────────────────┼───────┼───────┼───────┼───────┼───────┼───────┤"},
        {16, " │ Asininos, Equinos e Muares │       │       │       │       │       │       │"},
        {17, " ├────────────────────────────┼───────┼───────┼───────┼───────┼───────┼───────┤"},
        {18, " │ Outros                     │       │       │       │       │       │       │"},
        {19, " └────────────────────────────┴───────┴───────┴───────┴───────┴───────┴───────┘"},
        {20, ""},
    }},
    {5, false, {
        {1, "                    (8) BENS DA ATIVIDADE RURAL NO BRASIL"},
        {2, " ┌─────────────────────────────────────────────────────────────────────────────┐"},
        {3, " │                                                                             │"},
        {4, " │                                                                             │"},
        {5, " │                                                                             │"},
        {6, " │                                                                             │"},
        {7, " │                                                                             │"},
        {8, " │                                                                             │"},
        {9, " │                                                                             │"},
        {10, " │                                                                             │"},
        {11, " │                                                                             │"},
        {12, " │                                                                             │"},
        {13, " │                                                                             │"},
        {14, " │                                                                             │"},
        {15, " │                                                                             │"},
        {16, " │                                                                             │"},
        {17, " │                                                                             │"},
        {18, " │                                                                             │"},
        {19, " │                                                                             │"},
        {20, " │                                                                             │"},
        {21, " └────┴─────────────────────────────────────────────────────┴───┴──────────────┘"},
        {22, ""},
        {23, ""},
        {24, ""},
    }},
    {6, false, {
        {1, "      (9) DIVIDAS VINCULADAS A ATIVIDADE RURAL"},
        {2, "                                   ┌───────────────────────────┐"},
        {3, "┌──────────────────────────────────┤       Contraídas  em      ├──────────────┐"},
        {4, "│                                                                             │"},
        {5, "│                                                                             │"},
        {6, "│                                                                             │"},
        {7, "│                                                                             │"},
        {8, "│                                                                             │"},
        {9, "│                                                                             │"},
        {10, "│                                                                             │"},
        {11, "│                                                                             │"},
        {12, "│                                                                             │"},
        {13, "│                                                                             │"},
        {14, "│                                                                             │"},
        {15, "│                                                                             │"},
        {16, "│                                                                             │"},
        {17, "│                                                                             │"},
        {18, "└───┴─────────────────────┬────────┼─────────────┼─────────────┼──────────────┤"},
        {19, "                          │Totais  │             │             │              │"},
        {20, "                          └────────┴─────────────┴─────────────┴──────────────┘"},
        {21, ""},
        {22, ""},
        {23, ""},
    }},
    {7, false, {
        {5, "         ┌────────────────────────────────────────────────────────────┐"},
        {6, "         │                                                            │"},
        {7, "         ├                                                            ┤"},
        {8, "         │                                                            │"},
        {9, "         │                                                            │"},
        {10, "         │                                                            │"},
        {11, "         │                                                            │"},
        {12, "         │                                                            │"},
        {13, "         │                                                            │"},
        {14, "         │                                                            │"},
        {15, "         │                                                            │"},
        {16, "         │                                                            │"},
        {17, "         │                                                            │"},
        {18, "         │                                                            │"},
        {19, "         │                                                            │"},
        {20, "         └────────────────────────────────────────────────────────────┘"},
        {21, ""},
    }},
    {1, true, {
        {4, "     │                   │Atividade Rural exercida no Exterior           │"},
        {7, "(2) IDENTIFICAÇÃO DA ATIVIDADE, DO IMOVEL E LANCAMENTO DAS RECEITAS E DEPESAS"},
        {20, "│TOTAIS Resultado 1 U$                20% da Receita Bruta US$                │"},
        {21, "│                                     20% da Receita Bruta  R$                │"},
    }},
    {3, true, {
        {4, " ┌──┬──────────(4) APURAÇÃO DO RESULTADO TRIBUTAVEL────────┬──┬─Valor em US$─┐"},
        {5, " │02│ Resultado I em US$                                   │02│              │"},
        {6, " ├──┼──────────────────────────────────────────────────────┼──┼─Valor em R$ ─┤"},
        {7, " │03│ Resultado I em R$ (item 02x2.3362)                   │03│              │"},
    }},
    {5, true, {
        {1, "                    (8) BENS DA ATIVIDADE RURAL NO EXTERIOR"},
        {21, " └──┴─────────────────────────────────────────────────────┴──┴───┴─────────────┘"},
    }},
};

// Rows missing from an entry are not checked. A listed row that should be blank has to appear as
// "" to prove that nothing spills onto it.
TEST(PageLayout, EveryPageRowAsDrawn) {
  for (const PageRows& p : kPages) {
    TestContext t;
    // The dollar value is passed explicitly because page 3 abroad prints it inside its own
    // caption: row 7 reads "(item 02x2.3362)".
    draw_page(t.ctx, p.page, {.abroad = p.abroad, .dollar_value = "2.3362"});
    for (const auto& [row, text] : p.rows)
      EXPECT_EQ(trimmed(t.row(row)), text) << "page " << p.page << (p.abroad ? " abroad" : "") << ", row " << row;
  }
}

// Each colour gets a different number (30, 31, 23, 63), so each expected attribute below names the
// colour that drew that cell.
TEST(PageLayout, CaptionsBoxesAndFillTakeTheirColours) {
  TestContext t;
  t.ctx.colours.COR_TEL1 = 30;
  t.ctx.colours.COR_TEL2 = 31;
  t.ctx.colours.COR_ENCHE = 23;
  t.ctx.colours.COR_TEL3 = 63;
  draw_page(t.ctx, 1, {});
  // Row 1 has 31 blanks before "(", so column 31 is "(". Columns 32 and 33 are "1)", and column 34
  // is the blank between "(1)" and "IDENTIFICAÇÃO", which still counts as caption text.
  EXPECT_EQ(t.attr(1, 31), 30);  // "(1) IDENTIFICAÇÃO"
  EXPECT_EQ(t.attr(1, 34), 30);  // the blank inside the caption
  EXPECT_EQ(t.attr(1, 10), 23);  // outside every box
  EXPECT_EQ(t.attr(2, 5), 31);   // a corner
  EXPECT_EQ(t.attr(3, 10), 30);  // a blank inside a box
  // Row 4 has the box line at column 25, so column 26 is the "A" of the caption. This caption
  // takes the frame colour, unlike the others.
  EXPECT_EQ(t.attr(4, 26), 31);  // "Atividade Rural exercida no Brasil" in the frame colour
  // Page 7 is drawn on the same context as page 1. Row 21 lies below page 7's box, which ends on
  // row 20, so it shows the page-7 fill colour. Row 2 held page 1's box, and page 7 draws nothing
  // there, so an empty row 2 means reopening slot 3 put page 1's area back.
  draw_page(t.ctx, 7, {});
  EXPECT_EQ(t.attr(21, 20), 63);  // page 7 fills with COR_TEL3
  EXPECT_EQ(trimmed(t.row(2)), "");  // the previous page was put back
}

// Draws page 2 over a painted background, switches the mode caption both ways and closes slot 3.
// The screen must then match the snapshot cell for cell, including the cells the caption
// overwrote.
TEST(PageLayout, PageTwoReachesBelowTheScreenAndClosesCleanly) {
  TestContext t;
  t.paint_background();
  const runtime::terminal::Screen before = t.screen();
  draw_page(t.ctx, 2, {});
  draw_mode_caption(t.ctx, true);
  // Row 3 of page 2 has box lines at columns 20 and 31, so the ten-character caption fills exactly
  // columns 21-30 between them in both modes.
  EXPECT_EQ(t.text(3, 21, 10), "Só Totais ");
  draw_mode_caption(t.ctx, false);
  EXPECT_EQ(t.text(3, 21, 10), " L. Caixa ");
  FECHAJAN(t.ctx, kPageSlot);
  EXPECT_TRUE(test_support::same_cells(t.screen(), before));
}

// The name is longer than 40 characters, so only its first 40 are shown: "…MAIS LON" ends at
// column 59. Column 60 is blank, "Tempo" starts at 61, and the 14 trailing blanks bring the row to
// 80 columns.
TEST(TopBar, WordsAndTheirFirstLetters) {
  TestContext t;
  t.ctx.colours.COR_TEL1 = 30;
  t.ctx.colours.COR_TEL2 = 31;
  draw_top_bar(t.ctx, test_support::cp("JOSÉ DA SILVA COM UM NOME MUITO MAIS LONGO QUE QUARENTA"));
  EXPECT_EQ(t.row(0), "Indice    Help      JOSÉ DA SILVA COM UM NOME MUITO MAIS LON Tempo" + std::string(14, ' '));
  // Columns 0, 10 and 61 hold the first letters of "Indice", "Help" and "Tempo" and take COR_TEL2.
  // Column 20, the name's first letter, is checked with the rest in COR_TEL1, because only the
  // three fixed words have a highlighted first letter.
  for (int col : {0, 10, 61}) EXPECT_EQ(t.attr(0, col), 31) << col;
  for (int col : {1, 11, 62, 20}) EXPECT_EQ(t.attr(0, col), 30) << col;
  // "Tempo " covers columns 61-66, so the 13-character counter fills columns 67-79 to the row's
  // end. The 19 characters read back span 61-79.
  show_time_counter(t.ctx, "00D01h05m On ");
  EXPECT_EQ(t.text(0, 61, 19), "Tempo 00D01h05m On ");
}

// The drop-downs and the conversion window cast their shadow as the
// window layer does: right of every row but the first and under the box from
// its second column; the two corners the shadow leaves show the screen
// beneath ("x" here).
TEST(DropDowns, IndexHelpAndConversionWindows) {
  // Filling the screen with "x" makes every cell a window leaves uncovered show through, which is
  // how the shadow's gaps are told apart from blanks.
  TestContext t;
  ENCHETELA(t.ctx, 'x', "W/N");
  const std::string shade = "░";
  auto shades = [&](int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += shade;
    return out;
  };
  draw_index_dropdown(t.ctx);
  // The box spans columns 0-38, which is 39 characters. The first row casts no shadow, so columns
  // 39-41 are all "x".
  EXPECT_EQ(t.text(1, 0, 42), "┌─Indice──────────────────────────────┐xxx");
  EXPECT_EQ(t.text(2, 0, 42), "│Identificação/Imoveis            (F1)│" + shades(2) + "x");
  EXPECT_EQ(t.text(9, 0, 42), "│Encerra Declaração              (ESC)│" + shades(2) + "x");
  EXPECT_EQ(t.text(10, 0, 42), "└─────────────────────────────────────┘" + shades(2) + "x");
  // The shadow row under the box starts at its second column. Column 0 stays "x", columns 1-40 are
  // shaded, and column 41, outside the slot's columns 0-40, stays "x".
  EXPECT_EQ(t.text(11, 0, 42), "x" + shades(40) + "x");
  // Column 2 is the "I" of "Indice" in the box's top line. It is drawn in the selection colour,
  // not the frame colour.
  EXPECT_EQ(t.attr(1, 2), t.ctx.colours.COR_ESCOL);  // "Indice" highlighted
  FECHAJAN(t.ctx, kDropDownSlot);
  // Closing slot 6 must restore the shadow row too, not just the box.
  EXPECT_EQ(t.text(11, 0, 42), std::string(42, 'x'));
  draw_help_dropdown(t.ctx);
  // The help box spans columns 10-19 and its shadow columns 20-21, matching the slot's columns
  // 10-21. Column 9 is left of the slot and stays "x".
  EXPECT_EQ(t.text(1, 9, 14), "x┌─Help───┐xxx");
  // Row 5 is the fourth inner row, so it holds the last of the four items.
  EXPECT_EQ(t.text(5, 9, 14), "x│Funções │" + shades(2) + "x");
  EXPECT_EQ(t.text(7, 9, 14), "xx" + shades(11) + "x");
  FECHAJAN(t.ctx, kDropDownSlot);
  // With top 12 and left 30 the box covers rows 12-16 and columns 30-51. The shadow takes columns
  // 52-53 on rows 13-16 and columns 31-53 on row 17.
  draw_conversion_window(t.ctx, 12, 30);
  EXPECT_EQ(t.text(12, 29, 26), "x┌────────────────────┐xxx");
  EXPECT_EQ(t.text(13, 29, 26), "x│ R$                 │" + shades(2) + "x");
  EXPECT_EQ(t.text(15, 29, 26), "x│ Mês                │" + shades(2) + "x");
  // Columns 29 and 30 stay "x": 29 lies left of the window, and 30 is the corner the shadow leaves
  // under the box's first column. Twenty-three shades follow, then column 54 is "x".
  EXPECT_EQ(t.text(17, 29, 26), "xx" + shades(23) + "x");
  EXPECT_EQ(t.attr(12, 30), t.ctx.colours.COR_TEL1);  // frame
  // Column 30 is the box line and column 31 a blank, so column 32 is the "R" of " R$ " in the
  // caption colour.
  EXPECT_EQ(t.attr(13, 32), t.ctx.colours.COR_TEL2);  // caption
  EXPECT_EQ(t.attr(13, 52), t.ctx.colours.COR_TEL3);  // shadow
}

}  // namespace
}  // namespace zep
