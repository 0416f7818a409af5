#pragma once
// Numbered text windows over the 25 × 80 screen.
//
// A slot is defined (position, size, kind, three colours), opened (the cells
// under it are saved and, for framed kinds, a frame is drawn), written (the
// text wraps by columns inside the window, switches colours with codes 1 to 3
// and packs repeats with code 4), highlighted in part and closed, which puts
// back exactly the cells saved when it opened. Slot 0 is the status line on
// row 24; it is never defined and is written in fixed colours.
//
// Invariants:
//  (1) the registry holds at most one record per slot number, in the order of
//      first definition; a definition is never removed;
//  (2) the saved-screen stack holds at most one entry per slot; a slot is open
//      exactly when it has one;
//  (3) every routine given an undefined slot does nothing;
//  (4) writing a slot's text touches only cells its opening saves (frame,
//      text area, shadow), so closing puts back every cell the text changed.
//
// Window-relative positions count from 1: row 1, column 1 is the slot's top
// row and left column. All texts are code-page-860 bytes.

#include <string>
#include <string_view>

#include "common/context.h"

namespace zep {


// Markup characters inside window texts (they take no screen column).
constexpr char kColour1 = '\x01';
constexpr char kColour2 = '\x02';
constexpr char kColour3 = '\x03';
constexpr char kRepeat = '\x04';  // then a byte n, then a character: n copies

// Defines or redefines a slot (the two names do the same). The attributes
// become colours 1 to 3; the last text becomes empty; the shadowed kind gets
// two more rows at the bottom. Never draws and never closes an open window.
void DEFINEJAN(Context& ctx, int slot, int attr1, int attr2, int attr3, int top, int left, int bottom,
               int right, WindowKind kind);
void REDEFJAN(Context& ctx, int slot, int attr1, int attr2, int attr3, int top, int left, int bottom,
              int right, WindowKind kind);
// Changes colour `which` (1 to 3) of a slot; slot 0 means the message window 10.
void REDFATR(Context& ctx, int slot, int which, int attr);
// Opens a slot: saves the cells under it (putting back an earlier save of the
// same slot first) and draws the frame of the framed kinds.
void ABREJAN(Context& ctx, int slot);
// Writes a text into the window from its first row, wrapping by columns and
// drawing the shadow of kind 7; remembers the text. Slot 0: the status line.
void ESCRJAN(Context& ctx, int slot, std::string_view text);
// Writes a text at a window-relative position keeping the colours on the
// screen; the last text does not change. Slot 0: row 24 from column col.
void ESCRLCOL(Context& ctx, int slot, int row, int col, std::string_view text);
// Re-writes `length` characters of the last text, from the one shown at
// (row, col), in the colour of attribute attr.
void ESCRATR(Context& ctx, int slot, int row, int col, int attr, int length);
// Closes a slot: puts back its saved cells. A slot not open is ignored.
void FECHAJAN(Context& ctx, int slot);
// Moves an open window one row (MOVEVER) or column (MOVEHOR) and redraws it:
// direction 129 is up or left, anything else down or right.
void MOVEVER(Context& ctx, int slot, int direction);
void MOVEHOR(Context& ctx, int slot, int direction);
// Fills the whole screen with one character in a colour pair.
void ENCHETELA(Context& ctx, char ch, std::string_view colour_pair);

// The colour pair of an attribute: 30 gives "GR+/B", 7 gives "W/N". A bright
// background is written with "*" (248 gives "N+/W*"), the form the colour
// parser reads back as the same attribute.
std::string ACHACOR(int attr);
// The repeat prefix: REP(n) followed by c stands for n copies of c.
std::string REP(int count);
// The text with every repeat code expanded; a code 4 without its two bytes is
// kept as it is.
std::string XREP(std::string_view text);

// The slot's record, or nullptr when it was never defined.
const WindowSlot* find_slot(const Context& ctx, int slot);
// Whether the slot has saved cells (is open).
bool is_open(const Context& ctx, int slot);
// The start-up definition of slots 1 to 10: attributes 48, 112 and 7, rows 1
// to 6, columns 5 to 12, shadowed.
void define_start_slots(Context& ctx);

}  // namespace zep
