/*
 * Draws the declaration's screens through the window layer: the title screen with its large
 * digits, the top bar and time counter, the seven page frames, the two drop-down menus and the
 * conversion windows. Each drawing is composed on a PageCanvas or in a string and then shown in
 * three steps: DEFINEJAN sets up a slot, ABREJAN opens it, and ESCRJAN writes the text. Text
 * passes through cp860 so that one byte is one screen cell. The colour-switch characters kColour1,
 * kColour2 and kColour3 embedded in the text choose between the slot's colours.
 */
#include "entry/JANRUR.h"

#include <array>
#include <string>
#include <string_view>

#include "common/windows.h"
#include "entry/page_canvas.h"
#include "runtime/codepage/cp860.h"
#include "runtime/terminal/colour.h"

namespace zep {
namespace {

using runtime::codepage::cp860;

// The title screen's window slot, covering screen rows 6 to 21 and columns 20 to 69.
constexpr int kSlot = 7;
constexpr int kTop = 6, kLeft = 20, kBottom = 21, kRight = 69;
constexpr int kWidth = kRight - kLeft + 1;   // 50
constexpr int kHeight = kBottom - kTop + 1;  // 16

// The large digits, six rows of seven cells each (UTF-8).
constexpr std::string_view kTwo[] = {"╔═════╗", "╚═══╗ ║", "╔═══╝ ║", "║ ╔═══╝", "║ ╚═══╗", "╚═════╝"};
constexpr std::string_view kZero[] = {"╔═════╗", "║ ╔═╗ ║", "║ ║ ║ ║", "║ ║ ║ ║", "║ ╚═╝ ║", "╚═════╝"};
constexpr std::string_view kNine[] = {"╔═════╗", "║ ╔═╗ ║", "║ ╚═╝ ║", "╚═══╗ ║", "╔═══╝ ║", "╚═════╝"};
constexpr int kDigitRows = 6;
constexpr int kDigitsTop = 4;  // window row (from 0) of the digits' top
// Four digits of seven cells with three-cell gaps take 4 × 7 + 3 × 3 = 37 cells.
constexpr int kGap = 3;

// A row of the window: blanks in the text colour, box characters in the
// frame colour. `cp` is code page 860, exactly kWidth cells.
std::string coloured(const std::string& cp) {
  std::string out;
  // Tracks which colour is in force, so a switch character is written only where blanks and box
  // characters change.
  bool frame = false;
  for (char c : cp) {
    const bool box = c != ' ';
    if (box != frame) {
      out += box ? kColour2 : kColour1;
      frame = box;
    }
    out += c;
  }
  // The row always ends back on the text colour, so the next row starts from a known colour.
  if (frame) out += kColour1;
  return out;
}

std::string centred(const std::string& cp) {
  // For the 37-cell digit row, the pad is (50 − 37) / 2 = 6. A row wider than the window gets no
  // pad and is cut by the resize.
  const int pad = (kWidth - static_cast<int>(cp.size())) / 2;
  std::string row(static_cast<std::size_t>(pad > 0 ? pad : 0), ' ');
  row += cp;
  row.resize(kWidth, ' ');
  return row;
}

}  // namespace

void draw_title_screen(Context& ctx) {
  DEFINEJAN(ctx, kSlot, ctx.colours.COR_ENCHE, ctx.colours.COR_TEL2, ctx.colours.COR_TEL1, kTop, kLeft, kBottom, kRight,
            WindowKind::kPlain);
  ABREJAN(ctx, kSlot);
  std::string text;
  const std::string blank_row(kWidth, ' ');
  // Fifteen rows are drawn. Rows 4 to 9 carry the digits, the rest are blank, and the window's
  // last row holds the terminal line.
  for (int r = 0; r < kHeight - 1; ++r) {
    const int d = r - kDigitsTop;
    if (d < 0 || d >= kDigitRows) {
      text += blank_row;
      continue;
    }
    std::string digits = cp860(kTwo[d]) + std::string(kGap, ' ') + cp860(kZero[d]) + std::string(kGap, ' ') +
                         cp860(kZero[d]) + std::string(kGap, ' ') + cp860(kNine[d]);
    text += coloured(centred(digits));
  }
  // Shows the terminal's NUSU and the VERSAO from the folder settings.
  text += centred(cp860("Terminal ") + ctx.folders.NUSU + cp860("   ZEP Versão ") + ctx.folders.VERSAO);
  ESCRJAN(ctx, kSlot, text);
}

// --- The declaration's screens.

namespace {

using Tone = PageCanvas::Tone;

// Opens slot 3 for a page over rows top..bottom, columns left..right and
// writes rows top..last of the drawing.
void show_page(Context& ctx, const PageCanvas& canvas, int top, int left, int bottom, int right, int last, int fill) {
  // Every page uses kPageSlot, so drawing a page redefines the slot the previous page used.
  DEFINEJAN(ctx, kPageSlot, ctx.colours.COR_TEL1, ctx.colours.COR_TEL2, fill, top, left, bottom, right,
            WindowKind::kPlain);
  ABREJAN(ctx, kPageSlot);
  // Only rows top..last of the canvas are written. Page 2 writes up to row 20 in a window that
  // reaches row 26.
  ESCRJAN(ctx, kPageSlot, canvas.window_text(top, last));
}

void page1(Context& ctx, const PageLook& look) {
  PageCanvas c(1, 0, 23, 78);
  c.text(1, 31, "(1) IDENTIFICAÇÃO");
  c.box(2, 5, 5, 73);
  c.vline(25, 2, 5);
  c.text(2, 7, "CPF do Declarante");
  c.text(2, 27, "Nome do Declarante");
  c.text(4, 26, look.abroad ? "Atividade Rural exercida no Exterior" : "Atividade Rural exercida no Brasil",
         Tone::kFrame);
  c.text(7, 0,
         look.abroad ? "(2) IDENTIFICAÇÃO DA ATIVIDADE, DO IMOVEL E LANCAMENTO DAS RECEITAS E DEPESAS  "
                     : "(2) IDENTIFICAÇÃO DA ATIVIDADE E DO IMOVEL EXPLORADO");
  c.box(8, 0, 22, 78);
  c.glyph(10, 0, "├");
  c.glyph(10, 78, "┤");
  if (look.abroad) {
    c.text(20, 1, "TOTAIS Resultado 1 U$                20% da Receita Bruta US$");
    c.text(21, 38, "20% da Receita Bruta  R$");
  }
  show_page(ctx, c, 1, 0, 23, 78, 23, ctx.colours.COR_ENCHE);
}

constexpr const char* kMonths[] = {"Janeiro", "Fevereiro", "Março",    "Abril",   "Maio",     "Junho",
                                   "Julho",   "Agosto",    "Setembro", "Outubro", "Novembro", "Dezembro"};

void page2(Context& ctx, const PageLook&) {
  PageCanvas c(2, 20, 26, 61);
  c.box(2, 20, 20, 61);
  c.vline(31, 2, 20);
  c.vline(46, 6, 20);
  c.text(2, 33, "(3) RECEITAS E DESPESAS");
  c.text(3, 39, "Valores em REAIS");
  c.text(4, 23, "Meses");
  c.hline(5, 20, 31);
  c.glyph(5, 31, "┼");
  c.hline(18, 20, 61);
  for (int m = 0; m < 12; ++m) c.text(6 + m, 21, kMonths[m]);
  c.text(19, 22, "TOTAIS");
  show_page(ctx, c, 2, 20, 26, 61, 20, ctx.colours.COR_ENCHE);
}

// Page 3's line: numbers at columns 2 and 60 (or the shade), caption from 6.
void line3(PageCanvas& c, int row, std::string_view number, std::string_view caption, bool shaded = false) {
  c.text(row, 2, number);
  c.text(row, 6, caption);
  if (shaded) {
    c.glyph(row, 60, "░░");
  } else {
    c.text(row, 60, number);
  }
}

void page3_box(PageCanvas& c, int top, int bottom) {
  c.box(top, 1, bottom, 77);
  for (int col : {4, 59, 62}) c.vline(col, top, bottom);
}

void page3(Context& ctx, const PageLook& look) {
  PageCanvas c(4, 1, 21, 77);
  page3_box(c, 4, 12);
  page3_box(c, 13, 17);
  page3_box(c, 18, 20);
  c.text(4, 15, "(4) APURAÇÃO DO RESULTADO TRIBUTAVEL");
  if (look.abroad) {
    c.text(4, 64, "Valor em US$");
    line3(c, 5, "02", "Resultado I em US$");
    c.hline(6, 1, 77);
    c.text(6, 64, "Valor em R$ ");
    line3(c, 7, "03", "Resultado I em R$ (item 02x" + std::string(look.dollar_value) + ")");
  } else {
    c.text(4, 65, "Valor em R$");
    line3(c, 5, "01", "Receita Bruta Total");
    line3(c, 6, "02", "Despesas de Custeio e Investimentos");
    line3(c, 7, "03", "Resultado I");
  }
  line3(c, 8, "04", "Prejuízo de Exercício Anterior");
  line3(c, 9, "05", "Resultado após a Compensação do Prejuízo");
  line3(c, 10, "06", "Opção pelo arbitramento sobre a Receita Bruta");
  line3(c, 11, "07", "Resultado tributável");
  c.text(13, 11, "(5) INFORMAÇOES PARA O EXERCICIO SEGUINTE");
  c.text(13, 65, "Valor em R$");
  line3(c, 14, "08", "Prejuizo a compensar (linha 07)");
  line3(c, 15, "09", "Receita recebida em 2008 de vendas p/entrega futura");
  line3(c, 16, "10", "Adiantamento até 2007 de produtos entregues em 2008", true);
  c.text(18, 8, "(6) RESULTADO NAO TRIBUTAVEL DA ATIVIDADE RURAL");
  c.text(18, 65, "Valor em R$");
  line3(c, 19, "10", "Apuração do resultado");
  show_page(ctx, c, 4, 1, 21, 77, 21, ctx.colours.COR_ENCHE);
}

void page4(Context& ctx, const PageLook&) {
  PageCanvas c(5, 1, 20, 78);
  c.text(5, 5, "(7) MOVIMENTAÇÃO DO REBANHO (Indicar somente a quantidade de animais)");
  c.box(6, 1, 19, 78);
  // Six seven-cell columns, eight cells apart, one for each heading pair below.
  for (int col : {30, 38, 46, 54, 62, 70}) c.vline(col, 6, 19);
  for (int row : {9, 11, 13, 15, 17}) c.hline(row, 1, 78);
  c.text(7, 11, "ESPECIE");
  constexpr const char* kHeads[][2] = {{"ESTOQUE", "INICIAL"}, {"COMPRAS", "NO  ANO"}, {"NASCIDO", " NO ANO"},
                                       {"CONSUMO", " PERDAS"}, {"VENDAS ", "NO ANO "}, {"ESTOQUE", " FINAL "}};
  for (int i = 0; i < 6; ++i) {
    c.text(7, 31 + 8 * i, kHeads[i][0]);
    c.text(8, 31 + 8 * i, kHeads[i][1]);
  }
  constexpr const char* kSpecies[] = {"Bovinos e Bufalinos", "Suinos", "Caprinos e Ovinos",
                                      "Asininos, Equinos e Muares", "Outros"};
  for (int i = 0; i < 5; ++i) c.text(10 + 2 * i, 3, kSpecies[i]);
  show_page(ctx, c, 5, 1, 20, 78, 20, ctx.colours.COR_ENCHE);
}

void page5(Context& ctx, const PageLook& look) {
  PageCanvas c(1, 1, 24, 79);
  c.text(1, 20, look.abroad ? "(8) BENS DA ATIVIDADE RURAL NO EXTERIOR" : "(8) BENS DA ATIVIDADE RURAL NO BRASIL");
  c.box(2, 1, 21, 79);
  if (look.abroad) {
    // The bottom-edge joins differ between the abroad and Brazil layouts of the assets list's
    // columns.
    for (int col : {4, 58, 61, 65}) c.glyph(21, col, "┴");
  } else {
    for (int col : {6, 60, 64}) c.glyph(21, col, "┴");
  }
  show_page(ctx, c, 1, 1, 24, 79, 24, ctx.colours.COR_ENCHE);
}

void page6(Context& ctx, const PageLook&) {
  PageCanvas c(1, 0, 23, 78);
  c.text(1, 6, "(9) DIVIDAS VINCULADAS A ATIVIDADE RURAL");
  c.box(2, 35, 3, 63);
  c.box(3, 0, 18, 78);
  c.text(3, 36, std::string(27, ' '));  // the main box opens under the small one
  c.text(3, 43, "Contraídas  em");
  c.glyph(3, 35, "┤");
  c.glyph(3, 63, "├");
  c.glyph(18, 4, "┴");
  c.glyph(18, 26, "┬");
  for (int col : {35, 49, 63}) c.glyph(18, col, "┼");
  c.box(18, 26, 20, 78);
  for (int col : {35, 49, 63}) c.vline(col, 18, 20);
  c.glyph(18, 78, "┤");
  c.text(19, 27, "Totais");
  show_page(ctx, c, 1, 0, 23, 78, 23, ctx.colours.COR_ENCHE);
}

void page7(Context& ctx, const PageLook&) {
  PageCanvas c(5, 9, 21, 70);
  c.box(5, 9, 20, 70);
  c.glyph(7, 9, "├");
  c.glyph(7, 70, "┤");
  // Page 7 uses COR_TEL3 as its fill, where the other pages use COR_ENCHE.
  show_page(ctx, c, 5, 9, 21, 70, 21, ctx.colours.COR_TEL3);
}

// A box with a shadow: the window layer's shadowed kind draws the box's
// text and then the shadow, two shades right of every row but the first and
// a row of shades under the box from left + 1; the corners the shadow
// leaves keep the screen beneath. The canvas is the box alone.
void open_shadowed(Context& ctx, int slot, const PageCanvas& box, int top, int left, int bottom, int right,
                   std::array<int, 3> colours) {
  // The slot is one row taller and two columns wider than the box to hold the shadow.
  DEFINEJAN(ctx, slot, colours[0], colours[1], colours[2], top, left, bottom + 1, right + 2, WindowKind::kShadowed);
  ABREJAN(ctx, slot);
  ESCRJAN(ctx, slot, box.window_text());
}

constexpr const char* kIndexItems[] = {
    "Identificação/Imoveis            (F1)", "Quadro de Atualização            (F2)",
    "Apuração do Resultado Tributável (F3)", "Movimentação do Rebanho          (F4)",
    "Bens da Atividade Rural          (F5)", "Dividas da Atividade Rural       (F6)",
    "Tela de anotações especiais      (F7)", "Encerra Declaração              (ESC)"};

// Items drawn as their first letter in the text colour and the rest in the frame colour.
void hot_items(PageCanvas& c, int top, int col, std::initializer_list<const char*> items) {
  int row = top;
  for (const char* item : items) {
    c.text(row, col, item, Tone::kFrame);
    // The first letter is recoloured in the text tone after the whole item is written in the frame
    // tone.
    c.tone(row, col, 1, Tone::kText);
    ++row;
  }
}

}  // namespace

// Items 1 to 8 map to the index entries; any other number gives an empty string.
std::string index_item(int item) { return item >= 1 && item <= 8 ? cp860(kIndexItems[item - 1]) : std::string(); }

void draw_background(Context& ctx) { ENCHETELA(ctx, ' ', ctx.colours.COR_ENCH_C); }

void draw_top_bar(Context& ctx, std::string_view name) {
  DEFINEJAN(ctx, kTopBarSlot, ctx.colours.COR_TEL2, ctx.colours.COR_TEL1, ctx.colours.COR_TEL1, 0, 0, 0, 80,
            WindowKind::kPlain);
  ABREJAN(ctx, kTopBarSlot);
  // The name is cut or padded to exactly 40 cells.
  std::string shown(name.substr(0, std::min<std::size_t>(40, name.size())));
  shown.resize(40, ' ');
  std::string text;
  text += kColour1 + std::string("I") + kColour2 + "ndice    ";
  text += kColour1 + std::string("H") + kColour2 + "elp      ";
  text += shown + " ";
  // The visible text takes 10 + 10 + 41 + 5 = 66 cells, so the counter that show_time_counter
  // writes at column 67 falls inside these 16 blanks.
  text += kColour1 + std::string("T") + kColour2 + "empo" + std::string(16, ' ');
  ESCRJAN(ctx, kTopBarSlot, text);
}

void show_time_counter(Context& ctx, std::string_view text) {
  // Attribute 31 is used when COR_2_CLI does not parse as a colour pair.
  const Attr attr = runtime::terminal::parse_colour_pair(ctx.colours.COR_2_CLI).value_or(31);
  // Writes straight to the screen at row 0, column 67, over the top bar rather than through a
  // window slot.
  ctx.console.screen().write(0, 67, text, attr);
}

void draw_page(Context& ctx, int page, const PageLook& look) {
  using Draw = void (*)(Context&, const PageLook&);
  constexpr Draw kPages[] = {page1, page2, page3, page4, page5, page6, page7};
  // Page numbers outside 1..7 draw nothing.
  if (page >= 1 && page <= 7) kPages[page - 1](ctx, look);
}

void draw_mode_caption(Context& ctx, bool so_total) {
  ctx.console.screen().write(3, 21, cp860(so_total ? "Só Totais " : " L. Caixa "),
                             static_cast<Attr>(ctx.colours.COR_TEL1));
}

void draw_index_dropdown(Context& ctx) {
  PageCanvas c(1, 0, 10, 38);
  c.box(1, 0, 10, 38);
  c.text(1, 2, "Indice");
  for (int i = 0; i < 8; ++i) {
    c.text(2 + i, 1, kIndexItems[i], Tone::kFrame);
    c.tone(2 + i, 1, 1, Tone::kText);
  }
  open_shadowed(ctx, kDropDownSlot, c, 1, 0, 10, 38,
                {ctx.colours.COR_TEL1, ctx.colours.COR_TEL2, ctx.colours.COR_TEL3});
  // Then recolours part of the open drop-down in COR_ESCOL; the help menu repeats this with 4 in
  // place of 6.
  ESCRATR(ctx, kDropDownSlot, 1, 3, ctx.colours.COR_ESCOL, 6);
}

void draw_help_dropdown(Context& ctx) {
  PageCanvas c(1, 10, 6, 19);
  c.box(1, 10, 6, 19);
  c.text(1, 12, "Help");
  hot_items(c, 2, 11, {"Geral   ", "Tela    ", "Campo   ", "Funções "});
  open_shadowed(ctx, kDropDownSlot, c, 1, 10, 6, 19,
                {ctx.colours.COR_TEL1, ctx.colours.COR_TEL2, ctx.colours.COR_TEL3});
  ESCRATR(ctx, kDropDownSlot, 1, 3, ctx.colours.COR_ESCOL, 4);
}

void draw_conversion_window(Context& ctx, int top, int left) {
  PageCanvas c(top, left, top + 4, left + 21);
  c.box(top, left, top + 4, left + 21);
  c.text(top + 1, left + 1, " R$ ");
  c.text(top + 2, left + 1, " US$");
  c.text(top + 3, left + 1, " Mês");
  c.set_switches(kColour2, kColour1, kColour3);  // captions COR_TEL2, box COR_TEL1
  open_shadowed(ctx, kConversionSlot, c, top, left, top + 4, left + 21,
                {ctx.colours.COR_TEL1, ctx.colours.COR_TEL2, ctx.colours.COR_TEL3});
}

void open_monthly_conversion_window(Context& ctx) {
  // Opens an empty framed window for the monthly conversion table; unlike the other windows, no
  // text is written here.
  DEFINEJAN(ctx, kConversionSlot, ctx.colours.COR_TEL1, ctx.colours.COR_TEL2, ctx.colours.COR_TEL3, 5, 10, 21, 48,
            WindowKind::kFramedEdge);
  ABREJAN(ctx, kConversionSlot);
}

}  // namespace zep
