#pragma once
// Fixed drawings of the screens: the title screen and the declaration's
// pages with the windows that go with them (top bar, index and help
// drop-downs, dollar conversion window, monthly conversion table).
//
// Every page is drawn into window slot 3 (plain) as one text through the
// window layer: captions in the text colour (COR_TEL1), box lines in the
// frame colour (COR_TEL2) and what lies outside the boxes in the fill colour
// (COR_ENCHE; page 7 COR_TEL3). Opening slot 3 for a page first puts back
// what the previous page covered, so one page shows at a time. Values, entry
// fields and lists are placed over the drawing by the pages.
//
// Screen positions are rows 0-24 and columns 0-79.

#include <string_view>

#include "common/context.h"

namespace zep {

inline constexpr int kPageSlot = 3;
inline constexpr int kConversionSlot = 5;
inline constexpr int kDropDownSlot = 6;
inline constexpr int kTopBarSlot = 7;

// Defines window slot 7 at rows 6-21, columns 20-69 (plain; text colour
// COR_ENCHE, frame colour COR_TEL2), opens it and writes the title screen:
// the digits 2009 drawn large with box characters and, on its last row,
// "Terminal " NUSU "   ZEP Versão " VERSAO, centred.
void draw_title_screen(Context& ctx);

// The declaration's background: the whole screen blank in COR_ENCH_C.
void draw_background(Context& ctx);

// The top bar on row 0 (slot 7): "Indice", "Help" from column 10, the first
// 40 characters of the name (code page 860) from column 20 and "Tempo" from
// column 61, each first letter in the text colour COR_TEL2, the rest in
// COR_TEL1.
void draw_top_bar(Context& ctx, std::string_view name);
// The time counter over the top bar's blanks, row 0 from column 67, in COR_2_CLI.
void show_time_counter(Context& ctx, std::string_view text);

// What a page's drawing depends on besides its number.
struct PageLook {
  bool abroad = false;
  std::string_view dollar_value = "2.3362";  // CVALDOLAR: page 3 abroad, line 03
};
// Defines slot 3 for page 1 to 7, opens it and writes the page's drawing.
void draw_page(Context& ctx, int page, const PageLook& look);
// Page 2's mode caption at row 3, columns 21-30: "Só Totais " in totals
// mode, " L. Caixa " in cash-book mode.
void draw_mode_caption(Context& ctx, bool so_total);

// The index drop-down (slot 6: rows 1-11, columns 0-40, its box 0-38 on rows
// 1-10 and a shadow of "░") with its eight items, "Indice" highlighted.
void draw_index_dropdown(Context& ctx);
// The help drop-down (slot 6: rows 1-7, columns 10-21) with Geral, Tela,
// Campo and Funções.
void draw_help_dropdown(Context& ctx);
// The index drop-down's items from 1 (37 characters, code page 860).
std::string index_item(int item);

// The conversion window (slot 5) with its box at rows top..top+4, columns
// left..left+21, " R$ ", " US$" and " Mês" on its three inner rows, and a
// shadow; text COR_TEL2, frame COR_TEL1, shadow COR_TEL3.
void draw_conversion_window(Context& ctx, int top, int left);
// The monthly conversion table's window: slot 5 framed on its edge, rows
// 5-21, columns 10-48.
void open_monthly_conversion_window(Context& ctx);

}  // namespace zep
