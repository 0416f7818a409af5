/*
 * A colour editor for the workstation's screen elements and the storage of the result. Each row of
 * kElements ties a menu item to a Colours attribute, an optional colour-pair member and a Shown
 * mode, all reached through member pointers. MODCOR runs the element menu; after a pick,
 * choose_colour moves a mark over the palette and writes each new colour into the Colours fields
 * at once, redrawing only what that element's Shown mode calls for. When the choice ends, the
 * message window is recoloured, the colour sets are composed again and GRAVACOR stores all the
 * colours in the terminal's CORES row.
 */
#include "maintenance/MODCOR.h"

#include <string>

#include "common/diagnostics.h"
#include "common/dialogs.h"
#include "common/messages.h"
#include "common/windows.h"
#include "entry/JANRUR.h"
#include "entry/page_canvas.h"
#include "runtime/codepage/cp860.h"
#include "runtime/table/table.h"
#include "runtime/terminal/colour.h"
#include "store/ROTIRUR.h"
#include "store/access.h"
#include "store/report.h"
#include "store/settings.h"

namespace zep {

using runtime::Value;
using runtime::codepage::cp860;
using runtime::keys::Key;
using runtime::keys::KeyCode;
using Tone = PageCanvas::Tone;

namespace {

// Window slots: each draw function closes its slot and opens it again, so a redraw replaces the
// old window.
constexpr int kMenuSlot = 5, kPaletteSlot = 4, kSampleSlot = 6;
constexpr int kMenuTop = 8, kMenuLeft = 38, kMenuRight = 56;  // the menu's box, 19 columns
// Palette 18 columns wide: 16 colour cells between two border columns.
constexpr int kPaletteTop = 4, kPaletteLeft = 61, kPaletteRight = 78;
constexpr int kSampleTop = 15, kSampleLeft = 61, kSampleRight = 78;

// What must be redrawn for a change to be visible: the editor's own windows, the message window,
// nothing yet, or the whole screen.
enum class Shown { kAtOnce, kMessages, kLater, kBackground };

struct Element {
  const char* item;  // UTF-8, 17 characters
  // Member pointers, so one loop can edit any element's fields in ctx.colours.
  int Colours::*attr;
  std::string Colours::*pair;  // nullptr: no colour pair
  Shown shown;
};

const Element kElements[] = {
    {" Texto           ", &Colours::COR_TEL1, &Colours::COR_1_CLI, Shown::kAtOnce},
    {" Contorno        ", &Colours::COR_TEL2, &Colours::COR_2_CLI, Shown::kAtOnce},
    {" Item Escolhido  ", &Colours::COR_ESCOL, &Colours::COR_ESC_CL, Shown::kAtOnce},
    {" Sombra 3D       ", &Colours::COR_TEL3, nullptr, Shown::kAtOnce},
    {" Entr. de dados  ", &Colours::COR_PEGA, &Colours::COR_GET, Shown::kLater},
    {" Mensagens       ", &Colours::COR_MENS, &Colours::COR_SAY, Shown::kMessages},
    {" Help e Avisos   ", &Colours::COR_HELP, &Colours::COR_CLI_HE, Shown::kLater},
    {" Fundo Geral     ", &Colours::COR_ENCHE, &Colours::COR_ENCH_C, Shown::kBackground},
};
// Must match the number of kElements rows and the letters in OPCOES.
constexpr int kElementCount = 8;

void shadow(PageCanvas& c, int top, int left, int bottom, int right) {
  // Two shadow columns to the right from the second row down, then the row below shifted two
  // columns right.
  for (int r = top + 1; r <= bottom; ++r) c.text(r, right + 1, "░░", Tone::kFill);
  for (int col = left + 2; col <= right + 2; ++col) c.text(bottom + 1, col, "░", Tone::kFill);
}

int pair_attr(const std::string& pair, int fallback) {
  // A pair that does not parse falls back to the element's plain attribute.
  return runtime::terminal::parse_colour_pair(pair).value_or(static_cast<runtime::terminal::Attr>(fallback));
}

// The element menu (slot 5): a box with a shadow, the chosen item highlighted.
void draw_menu(Context& ctx, int highlighted) {
  // 8 + 8 + 1 = 17: one box row above and below the eight items; the canvas adds a row and two
  // columns for the shadow.
  const int bottom = kMenuTop + kElementCount + 1;
  PageCanvas c(kMenuTop, kMenuLeft, bottom + 1, kMenuRight + 2);
  c.box(kMenuTop, kMenuLeft, bottom, kMenuRight);
  for (int i = 0; i < kElementCount; ++i) c.text(kMenuTop + 1 + i, kMenuLeft + 1, kElements[i].item);
  shadow(c, kMenuTop, kMenuLeft, bottom, kMenuRight);
  FECHAJAN(ctx, kMenuSlot);
  DEFINEJAN(ctx, kMenuSlot, ctx.colours.COR_TEL1, ctx.colours.COR_TEL2, ctx.colours.COR_TEL3, kMenuTop, kMenuLeft,
            bottom + 1, kMenuRight + 2, WindowKind::kPlain);
  ABREJAN(ctx, kMenuSlot);
  ESCRJAN(ctx, kMenuSlot, c.window_text());
  // Window row highlighted + 1 is the item's row, since items start on the second row of the box;
  // 0 highlights nothing.
  if (highlighted >= 1) ESCRATR(ctx, kMenuSlot, highlighted + 1, 2, ctx.colours.COR_ESCOL, 17);
}

// The palette (slot 4): eight rows of sixteen "■", each in its attribute.
void draw_palette(Context& ctx) {
  const int bottom = kPaletteTop + 9;
  PageCanvas c(kPaletteTop, kPaletteLeft, bottom, kPaletteRight);
  c.box(kPaletteTop, kPaletteLeft, bottom, kPaletteRight);
  std::string cells;
  for (int f = 0; f < 16; ++f) cells += "■";
  for (int b = 0; b < 8; ++b) c.text(kPaletteTop + 1 + b, kPaletteLeft + 1, cells);
  FECHAJAN(ctx, kPaletteSlot);
  DEFINEJAN(ctx, kPaletteSlot, ctx.colours.COR_TEL1, ctx.colours.COR_TEL2, ctx.colours.COR_TEL3, kPaletteTop,
            kPaletteLeft, bottom, kPaletteRight, WindowKind::kPlain);
  ABREJAN(ctx, kPaletteSlot);
  ESCRJAN(ctx, kPaletteSlot, c.window_text());
  for (int b = 0; b < 8; ++b)
    for (int f = 0; f < 16; ++f) ESCRATR(ctx, kPaletteSlot, b + 2, f + 2, f + 16 * b, 1);
}

// The sample box (slot 6) with the four samples in their colour pairs.
void draw_samples(Context& ctx) {
  const int bottom = kSampleTop + 6;
  PageCanvas c(kSampleTop, kSampleLeft, bottom, kSampleRight);
  c.box(kSampleTop, kSampleLeft, bottom, kSampleRight);
  c.text(kSampleTop + 1, kSampleLeft + 1, " Cor do texto   ");
  const Colours& k = ctx.colours;
  const struct {
    const char* text;
    int attr;
  } samples[] = {{"Item Escolhido", pair_attr(k.COR_ESC_CL, k.COR_ESCOL)},
                 {"Entrada Dados ", pair_attr(k.COR_GET, k.COR_PEGA)},
                 {"Mensagens     ", pair_attr(k.COR_SAY, k.COR_MENS)},
                 {"Telas de Help ", pair_attr(k.COR_CLI_HE, k.COR_HELP)}};
  for (int i = 0; i < 4; ++i) c.text(kSampleTop + 2 + i, kSampleLeft + 2, samples[i].text);
  FECHAJAN(ctx, kSampleSlot);
  DEFINEJAN(ctx, kSampleSlot, ctx.colours.COR_TEL1, ctx.colours.COR_TEL2, ctx.colours.COR_TEL3, kSampleTop,
            kSampleLeft, bottom, kSampleRight, WindowKind::kPlain);
  ABREJAN(ctx, kSampleSlot);
  ESCRJAN(ctx, kSampleSlot, c.window_text());
  // Highlights the 14 characters of each sample text, placed one row and column inside the box.
  for (int i = 0; i < 4; ++i) ESCRATR(ctx, kSampleSlot, 3 + i, 3, samples[i].attr, 14);
}

// The editor's background: the screen in COR_ENCH_C and the title screen.
void editor_background(Context& ctx) {
  ENCHETELA(ctx, ' ', ctx.colours.COR_ENCH_C);
  draw_title_screen(ctx);
}

void put_mark(Context& ctx, int fg, int bg, bool on) {
  // Off rewrites "■" in code page 860, so the cell shows its colour again.
  ESCRLCOL(ctx, kPaletteSlot, bg + 2, fg + 2, on ? "*" : cp860("■"));
}

// Step 3: the palette mark moved over the colours of element `e` (from 1),
// each move taking effect as the element's row of the table says.
void choose_colour(Context& ctx, int e) {
  const Element& el = kElements[e - 1];
  int& attr = ctx.colours.*el.attr;
  // The bright-background bit (128) is dropped, since the palette has only backgrounds 0 to 7; 30
  // gives foreground 14, background 1.
  int fg = attr & 15;
  int bg = (attr >> 4) & 7;
  put_mark(ctx, fg, bg, true);
  for (;;) {
    const Key key = ctx.console.read_key();
    // Both keys end the choice and neither undoes it, since each move has already been written
    // into ctx.colours.
    if (key.is(KeyCode::kEnter) || key.is(KeyCode::kEsc)) break;
    int nfg = fg, nbg = bg;
    // Moves stop at the palette's edges; a key that moves nothing is skipped without any redraw.
    if (key.is(KeyCode::kRight) && fg < 15) ++nfg;
    if (key.is(KeyCode::kLeft) && fg > 0) --nfg;
    if (key.is(KeyCode::kDown) && bg < 7) ++nbg;
    if (key.is(KeyCode::kUp) && bg > 0) --nbg;
    if (nfg == fg && nbg == bg) continue;
    // The old mark is removed before any redraw, and the new one is put after it, since
    // draw_palette repaints every cell.
    put_mark(ctx, fg, bg, false);
    fg = nfg;
    bg = nbg;
    attr = fg + 16 * bg;
    // The pair is derived from the new attribute, so the two stay in step.
    if (el.pair != nullptr) ctx.colours.*el.pair = ACHACOR(attr);
    switch (el.shown) {
      case Shown::kAtOnce:
        draw_menu(ctx, e);
        draw_palette(ctx);
        draw_samples(ctx);
        break;
      case Shown::kMessages:
        REDFATR(ctx, kMessageSlot, 1, attr);
        break;
      case Shown::kBackground:
        // Everything is closed and the screen refilled in the new background, then the menu and
        // palette drawn again on top; the sample box is left closed.
        FECHAJAN(ctx, kSampleSlot);
        FECHAJAN(ctx, kPaletteSlot);
        FECHAJAN(ctx, kMenuSlot);
        editor_background(ctx);
        draw_menu(ctx, e);
        draw_palette(ctx);
        break;
      case Shown::kLater:
        break;
    }
    put_mark(ctx, fg, bg, true);
  }
}

}  // namespace

bool GRAVACOR(Context& ctx) {
  CallFrame frame(ctx, "GRAVACOR", __LINE__, __FILE__);
  const int cores = number(Table::kCores);
  // Opening failures return false.
  if (!ABERTURA(ctx, Table::kCores)) return false;
  runtime::table::WorkArea& area = ctx.engine.area(cores);
  if (!area.used()) return false;
  ctx.engine.select(cores);
  const runtime::Result<bool> found = area.seek(Value{ctx.folders.NUSU});
  bool ok = found.is_ok();
  // A terminal with no row gets a new one, keyed with its NUSU as NRO_TERM, before the colours are
  // written.
  if (ok && !*found) {
    ok = ADD_REC(ctx, 5);
    if (ok) {
      if (runtime::Status s = area.put("NRO_TERM", Value{ctx.folders.NUSU}); !s) {
        tell_not_saved(ctx, s, cp860("As cores do terminal não foram gravadas."), {});
        ok = false;
      }
    }
  } else if (!ok) {
    tell_not_saved(ctx, found.status(), cp860("As cores do terminal não foram gravadas."), {});
  }
  if (ok) ok = store_row(ctx, colours_binding(), ctx.colours, cp860("As cores do terminal não foram gravadas."));
  // Closed even after a failure, so the table is never left open; a failed close is reported and
  // turns the result false.
  if (StoreStatus closed = close_area(ctx, cores); !closed) {
    tell_write_failure(ctx, closed.why(), closed.file(), cp860("Não foi possível gravar as cores do terminal em "));
    ok = false;
  }
  return ok;
}

void MODCOR(Context& ctx) {
  CallFrame frame(ctx, "MODCOR", __LINE__, __FILE__);
  editor_background(ctx);
  draw_menu(ctx, 0);
  int last = 1;
  for (;;) {
    // One hot letter per item, in menu order: the first letter of each name.
    ctx.choice.OPCOES = "TCISEMHF";
    ctx.choice.MENSMENU.clear();
    // The menu reopens on the element edited last.
    ctx.choice.POSVER = last;
    const int e = ESC_OPCAO(ctx, kMenuSlot, kElementCount, 2, 17, 1, 0, 0);
    if (e == 0) break;
    last = e;
    draw_palette(ctx);
    draw_samples(ctx);
    choose_colour(ctx, e);
    // The message window is recoloured with the new message, outline and shadow colours.
    REDFATR(ctx, kMessageSlot, 1, ctx.colours.COR_MENS);
    REDFATR(ctx, kMessageSlot, 2, ctx.colours.COR_TEL2);
    REDFATR(ctx, kMessageSlot, 3, ctx.colours.COR_TEL3);
    compose_colour_sets(ctx);
    // Its result is ignored: GRAVACOR already tells the user itself, and the colours stay in use.
    GRAVACOR(ctx);
    // The palette and samples are closed here and drawn again on the next pick.
    FECHAJAN(ctx, kSampleSlot);
    FECHAJAN(ctx, kPaletteSlot);
    close_message_window(ctx);
  }
  FECHAJAN(ctx, kSampleSlot);
  FECHAJAN(ctx, kPaletteSlot);
  FECHAJAN(ctx, kMenuSlot);
}

}  // namespace zep
