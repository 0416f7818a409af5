#include "common/windows.h"

#include <algorithm>

#include "runtime/codepage/cp860.h"

namespace zep {
namespace {

using runtime::codepage::cp860;
using runtime::terminal::Cell;
using runtime::terminal::Screen;

constexpr Attr kStatusColour1 = 30;  // GR+/B
constexpr Attr kStatusColour23 = 31;  // W+/B
constexpr int kStatusRow = 24;
constexpr int kUpOrLeft = 129;

WindowSlot* slot_record(Context& ctx, int slot) {
  for (WindowSlot& w : ctx.windows.slots)
    if (w.number == slot) return &w;
  return nullptr;
}

bool on_screen(int row, int col) { return row >= 0 && row < Screen::kRows && col >= 0 && col < Screen::kCols; }

void put(Screen& s, int row, int col, char ch, Attr attr) {
  if (on_screen(row, col)) s.put(row, col, Cell{static_cast<std::uint8_t>(ch), attr});
}

// Writes a character keeping the attribute already in the cell.
void put_keep_colour(Screen& s, int row, int col, char ch) {
  if (on_screen(row, col)) s.put(row, col, Cell{static_cast<std::uint8_t>(ch), s.attr_at(row, col)});
}

bool is_colour_switch(char c) { return c == kColour1 || c == kColour2 || c == kColour3; }

// Rightmost column that takes text: the right column for plain windows,
// two less for the others.
int text_right(const WindowSlot& w) { return w.kind == WindowKind::kPlain ? w.right : w.right - 2; }

// Single-line frame "┌─┐│┘─└│" on the rectangle's edge.
void draw_frame(Screen& s, int top, int left, int bottom, int right, Attr attr) {
  static const std::string kChars = cp860("┌─┐│┘─└│");
  for (int c = left + 1; c < right; ++c) {
    put(s, top, c, kChars[1], attr);
    put(s, bottom, c, kChars[5], attr);
  }
  for (int r = top + 1; r < bottom; ++r) {
    put(s, r, left, kChars[7], attr);
    put(s, r, right, kChars[3], attr);
  }
  put(s, top, left, kChars[0], attr);
  put(s, top, right, kChars[2], attr);
  put(s, bottom, right, kChars[4], attr);
  put(s, bottom, left, kChars[6], attr);
}

void restore_entry(Screen& s, const SavedScreen& e) {
  if (!e.region.cells.empty()) s.restore(e.region);
}

// Drops the slot's saved entry after putting its cells back; false when the
// slot was not open.
bool put_back(Context& ctx, int slot) {
  auto& stack = ctx.windows.saved_screens;
  auto it = std::find_if(stack.begin(), stack.end(), [slot](const SavedScreen& e) { return e.slot == slot; });
  if (it == stack.end()) return false;
  restore_entry(ctx.console.screen(), *it);
  stack.erase(it);
  return true;
}

void save_cells(Context& ctx, int slot, int top, int left, int bottom, int right) {
  put_back(ctx, slot);
  top = std::max(top, 0);
  left = std::max(left, 0);
  bottom = std::min(bottom, Screen::kRows - 1);
  right = std::min(right, Screen::kCols - 1);
  SavedScreen entry;
  entry.slot = slot;
  if (top <= bottom && left <= right) entry.region = ctx.console.screen().save(top, left, bottom, right);
  ctx.windows.saved_screens.push_back(std::move(entry));
}

void write_status_line(Context& ctx, std::string_view text) {
  Screen& s = ctx.console.screen();
  if (text.find_first_not_of(' ') == std::string_view::npos) {
    s.fill(kStatusRow, 0, kStatusRow, Screen::kCols - 1, ' ', kStatusColour1);
    return;
  }
  Attr colour = kStatusColour1;
  int col = 0;
  for (char c : text) {
    if (c == kColour1) {
      colour = kStatusColour1;
    } else if (c == kColour2 || c == kColour3) {
      colour = kStatusColour23;
    } else if (c != kRepeat) {
      put(s, kStatusRow, col++, c, colour);
    }
  }
}

struct Rect {
  int top, left, bottom, right;
  bool contains(int r, int c) const { return r >= top && r <= bottom && c >= left && c <= right; }
};

// The cells a slot saves when it opens: its frame, text area and shadow.
Rect saved_rect(const WindowSlot& w) {
  switch (w.kind) {
    case WindowKind::kFramed: return {w.top - 1, w.left - 1, w.bottom, w.right};
    case WindowKind::kShadowed: return {w.top, w.left, w.bottom + 2, w.right + 1};
    default: return {w.top, w.left, w.bottom, w.right};
  }
}

// Text is written only inside the slot's saved rectangle, so closing always
// puts back every cell a text touched, however long the text.
void write_window(Context& ctx, WindowSlot& w, std::string_view text) {
  Screen& s = ctx.console.screen();
  const Rect area = saved_rect(w);
  auto draw = [&](int row, int col, char ch, Attr attr) {
    if (area.contains(row, col)) put(s, row, col, ch, attr);
  };
  const std::string expanded = XREP(text);
  w.last_text.clear();
  for (char c : expanded)
    if (!is_colour_switch(c) && c != kRepeat) w.last_text += c;

  const int limit = text_right(w);
  const Attr shade_colour = w.colour[2];
  static const char kShade = cp860("░")[0];
  int row = w.top, col = w.left;
  Attr colour = w.colour[0];
  for (char c : expanded) {
    if (col > limit) {
      if (w.kind == WindowKind::kShadowed && row != w.top) {
        draw(row, col, kShade, shade_colour);
        draw(row, col + 1, kShade, shade_colour);
      }
      ++row;
      col = w.left;
    }
    if (is_colour_switch(c)) {
      colour = w.colour[c - kColour1];
    } else if (c != kRepeat) {
      draw(row, col++, c, colour);
    }
  }
  if (w.kind == WindowKind::kShadowed) {
    draw(row, col, kShade, shade_colour);
    draw(row, col + 1, kShade, shade_colour);
    for (int i = 0; i < limit - w.left + 2; ++i) draw(row + 1, w.left + 1 + i, kShade, shade_colour);
  }
  s.set_cursor(std::clamp(row, 0, Screen::kRows - 1), std::clamp(col, 0, Screen::kCols - 1));
}

void open_window(Context& ctx, const WindowSlot& w) {
  Screen& s = ctx.console.screen();
  const Rect r = saved_rect(w);
  save_cells(ctx, w.number, r.top, r.left, r.bottom, r.right);
  if (w.kind == WindowKind::kFramed) draw_frame(s, w.top - 1, w.left - 1, w.bottom - 1, w.right - 1, w.colour[1]);
  if (w.kind == WindowKind::kFramedEdge) draw_frame(s, w.top, w.left, w.bottom, w.right, w.colour[1]);
}

// Shared by MOVEVER and MOVEHOR: dr/dc is the step, allowed says whether the
// window may take it.
void move_window(Context& ctx, int slot, int dr, int dc) {
  WindowSlot* w = slot_record(ctx, slot);
  if (w == nullptr) return;
  const bool allowed = (dr < 0 && w->top > 0) || (dr > 0 && w->bottom < Screen::kRows) ||
                       (dc < 0 && w->left > 0) || (dc > 0 && w->right < Screen::kCols);
  if (!allowed) return;
  w->top += dr;
  w->bottom += dr;
  w->left += dc;
  w->right += dc;
  const std::string text = w->last_text;
  FECHAJAN(ctx, slot);
  open_window(ctx, *w);
  write_window(ctx, *w, text);
}

}  // namespace

const WindowSlot* find_slot(const Context& ctx, int slot) {
  for (const WindowSlot& w : ctx.windows.slots)
    if (w.number == slot) return &w;
  return nullptr;
}

bool is_open(const Context& ctx, int slot) {
  return std::any_of(ctx.windows.saved_screens.begin(), ctx.windows.saved_screens.end(),
                     [slot](const SavedScreen& e) { return e.slot == slot; });
}

void DEFINEJAN(Context& ctx, int slot, int attr1, int attr2, int attr3, int top, int left, int bottom, int right,
               WindowKind kind) {
  if (slot <= 0) return;  // 0 is the status line and never stored
  WindowSlot* w = slot_record(ctx, slot);
  if (w == nullptr) {
    ctx.windows.slots.push_back(WindowSlot{});
    w = &ctx.windows.slots.back();
  }
  w->number = slot;
  w->colour[0] = static_cast<Attr>(attr1);
  w->colour[1] = static_cast<Attr>(attr2);
  w->colour[2] = static_cast<Attr>(attr3);
  w->top = top;
  w->left = left;
  w->bottom = kind == WindowKind::kShadowed ? bottom + 2 : bottom;
  w->right = right;
  w->kind = kind;
  w->last_text.clear();
}

void REDEFJAN(Context& ctx, int slot, int attr1, int attr2, int attr3, int top, int left, int bottom, int right,
              WindowKind kind) {
  DEFINEJAN(ctx, slot, attr1, attr2, attr3, top, left, bottom, right, kind);
}

void REDFATR(Context& ctx, int slot, int which, int attr) {
  WindowSlot* w = slot_record(ctx, slot == 0 ? kMessageSlot : slot);
  if (w == nullptr || which < 1 || which > 3) return;
  w->colour[which - 1] = static_cast<Attr>(attr);
}

void ABREJAN(Context& ctx, int slot) {
  if (const WindowSlot* w = slot_record(ctx, slot)) open_window(ctx, *w);
}

void ESCRJAN(Context& ctx, int slot, std::string_view text) {
  if (slot == 0) {
    write_status_line(ctx, text);
    return;
  }
  if (WindowSlot* w = slot_record(ctx, slot)) write_window(ctx, *w, text);
}

void ESCRLCOL(Context& ctx, int slot, int row, int col, std::string_view text) {
  Screen& s = ctx.console.screen();
  if (slot == 0) {
    for (char c : text) {
      if (is_colour_switch(c)) continue;
      put_keep_colour(s, kStatusRow, col++, c);
    }
    return;
  }
  const WindowSlot* w = slot_record(ctx, slot);
  if (w == nullptr) return;
  const int r = w->top + row - 1;
  int c = w->left + col - 1;
  for (char ch : text) put_keep_colour(s, r, c++, ch);
}

void ESCRATR(Context& ctx, int slot, int row, int col, int attr, int length) {
  const WindowSlot* w = slot_record(ctx, slot);
  if (w == nullptr || length <= 0) return;
  const int width = w->kind == WindowKind::kPlain ? w->right - w->left + 1 : w->right - w->left - 1;
  const long start = static_cast<long>(width) * (row - 1) + col - 1;  // 0-based
  if (start < 0 || start >= static_cast<long>(w->last_text.size())) return;
  const std::string piece = w->last_text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(length));
  Screen& s = ctx.console.screen();
  int c = w->left + col - 1;
  for (char ch : piece) put(s, w->top + row - 1, c++, ch, static_cast<Attr>(attr));
}

void FECHAJAN(Context& ctx, int slot) {
  if (put_back(ctx, slot) && slot == ctx.windows.message_slot) ctx.windows.TAM_OLD = 0;
}

void MOVEVER(Context& ctx, int slot, int direction) {
  move_window(ctx, slot, direction == kUpOrLeft ? -1 : 1, 0);
}

void MOVEHOR(Context& ctx, int slot, int direction) {
  move_window(ctx, slot, 0, direction == kUpOrLeft ? -1 : 1);
}

void ENCHETELA(Context& ctx, char ch, std::string_view colour_pair) {
  const Attr attr = runtime::terminal::parse_colour(colour_pair).value_or(7);
  ctx.console.screen().fill(0, 0, Screen::kRows - 1, Screen::kCols - 1, static_cast<std::uint8_t>(ch), attr);
}

std::string ACHACOR(int attr) {
  static const char* const kNames[8] = {"N", "B", "G", "BG", "R", "BR", "GR", "W"};
  const int fg = attr & 15, bg = (attr >> 4) & 15;
  std::string out = kNames[fg & 7];
  if (fg >= 8) out += '+';
  out += '/';
  out += kNames[bg & 7];
  if (bg >= 8) out += '*';
  return out;
}

std::string REP(int count) {
  return std::string{kRepeat, static_cast<char>(static_cast<std::uint8_t>(std::clamp(count, 0, 255)))};
}

std::string XREP(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == kRepeat && i + 2 < text.size()) {
      out.append(static_cast<std::uint8_t>(text[i + 1]), text[i + 2]);
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

void define_start_slots(Context& ctx) {
  for (int n = 1; n <= 10; ++n) DEFINEJAN(ctx, n, 48, 112, 7, 1, 5, 6, 12, WindowKind::kShadowed);
}

}  // namespace zep
