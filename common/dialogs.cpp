/*
 * Shows modal dialogs and runs two keyboard-driven list pickers on the console screen. ALERT turns
 * each caption into text plus a hot letter, splits the message into lines, and hands both to
 * ButtonDialog. ButtonDialog fixes its geometry in the constructor. Its run() saves the covered
 * area, draws the box, loops on keys until a button or Esc ends it, then restores the screen and
 * cursor. AVISOSN sits on top of ALERT and maps the button number to a letter. ESC_OPCAO and
 * ESC_ITEM move a highlight or a "*" over rows already written into a window slot; ESC_OPCAO keeps
 * its position in ctx.choice between calls.
 */
#include "common/dialogs.h"

#include <algorithm>

#include "common/diagnostics.h"
#include "common/messages.h"
#include "common/windows.h"
#include "runtime/codepage/cp860.h"
#include "runtime/keys/key.h"

namespace zep {
namespace {

using runtime::codepage::cp860;
using runtime::keys::Key;
using runtime::keys::KeyCode;
using runtime::terminal::Cell;
using runtime::terminal::make_attr;
using runtime::terminal::Screen;

// Width that dialog_lines wraps at. It bounds the text, not the box: the box is later clamped to
// the screen on its own.
constexpr std::size_t kMaxLineWidth = 50;
// A button is its caption plus two blanks on each side, but never narrower than this. For example
// "Ok" gives max(2 + 4, 10) = 10.
constexpr int kMinButtonWidth = 10;
constexpr int kButtonGap = 2;
constexpr Attr kShadowAttr = 8;  // dark grey on black; the characters stay
// The constructor drops message lines beyond this count so the box and its shadow fit on the
// screen.
constexpr int kMaxLines = Screen::kRows - 6;  // frame, margins, buttons, shadow

// body colours the fill, frame, title and text; button colours each button that is not current;
// focused colours the current one.
struct DialogColours {
  Attr body;
  Attr button;
  Attr focused;
};

// A hot letter stands out in white on an ordinary button and in yellow on
// the current one.
Attr hot_colour(Attr button) {
  const int fg = runtime::terminal::foreground(button) == 15 ? 14 : 15;
  return make_attr(fg, runtime::terminal::background(button));
}

// Geometry and state of one dialog on the screen.
class ButtonDialog {
 public:
  // Layout runs once here, so lines_, buttons_ and title_ must not change afterwards, or the
  // stored columns and widths would no longer match.
  ButtonDialog(Context& ctx, std::vector<std::string> lines, std::vector<ButtonCaption> buttons,
               std::string title, DialogColours colours)
      : ctx_(ctx), lines_(std::move(lines)), buttons_(std::move(buttons)), title_(std::move(title)),
        colours_(colours) {
    if (static_cast<int>(lines_.size()) > kMaxLines) lines_.resize(kMaxLines);
    layout();
  }

  // Returns the 1-based button number, or 0 for Esc. The box must be drawn after the save and
  // restored before the cursor is put back; otherwise the restore would overwrite the cursor or
  // the save would capture the dialog.
  int run() {
    Screen& s = ctx_.console.screen();
    // The saved rectangle reaches one row below and two columns right of the box so the shadow is
    // undone too. The min() keeps it on the screen.
    const auto saved = s.save(top_, left_, std::min(bottom_ + 1, Screen::kRows - 1),
                              std::min(right_ + 2, Screen::kCols - 1));
    const int cursor_row = s.cursor_row(), cursor_col = s.cursor_col();
    const bool cursor_visible = s.cursor_visible();
    s.show_cursor(false);
    draw_box();
    const int result = wait_for_button();
    s.restore(saved);
    s.set_cursor(cursor_row, cursor_col);
    s.show_cursor(cursor_visible);
    return result;
  }

 private:
  // Example: one line "Teste" and one button "Ok". text_width is 5, buttons_width is 10, and the
  // empty title gives 2, so inner is 10. Width is 16 and height is 6 (frame, blank, text, blank,
  // buttons, frame). The -1 and -2 in the centring leave room for the shadow row and columns. The
  // button starts at left + (16 - 10) / 2 = left + 3.
  void layout() {
    int text_width = 0;
    for (const auto& l : lines_) text_width = std::max(text_width, static_cast<int>(l.size()));
    int buttons_width = 0;
    for (const auto& b : buttons_) {
      const int w = std::max(static_cast<int>(b.text.size()) + 4, kMinButtonWidth);
      widths_.push_back(w);
      buttons_width += w;
    }
    // Gaps go only between buttons: n buttons have n - 1 gaps.
    if (!buttons_.empty()) buttons_width += kButtonGap * static_cast<int>(buttons_.size() - 1);
    const int inner = std::max({text_width, buttons_width, static_cast<int>(title_.size()) + 2});
    // The extra 6 is the two frame columns plus a two-blank margin on each side; the text starts
    // at left_ + 3 for the same reason.
    const int width = std::min(inner + 6, Screen::kCols - 2);
    const int height = static_cast<int>(lines_.size()) + 5;
    top_ = std::max(0, (Screen::kRows - height - 1) / 2);
    left_ = std::max(0, (Screen::kCols - width - 2) / 2);
    bottom_ = top_ + height - 1;
    right_ = left_ + width - 1;
    button_row_ = bottom_ - 1;
    int col = left_ + (width - buttons_width) / 2;
    for (int w : widths_) {
      columns_.push_back(col);
      col += w + kButtonGap;
    }
  }

  // Fills the whole box first, then draws the edges, and then the corners over the edge ends. The
  // shadow only repaints attributes, so whatever characters lie under it stay visible.
  void draw_box() {
    Screen& s = ctx_.console.screen();
    // Indexed by byte, one per glyph: 0 top-left, 1 top, 2 top-right, 3 right side, 4
    // bottom-right, 5 bottom, 6 bottom-left, 7 left side. Being static, the conversion happens
    // once.
    static const std::string kFrame = cp860("╔═╗║╝═╚║");
    s.fill(top_, left_, bottom_, right_, ' ', colours_.body);
    s.fill(top_, left_ + 1, top_, right_ - 1, kFrame[1], colours_.body);
    s.fill(bottom_, left_ + 1, bottom_, right_ - 1, kFrame[5], colours_.body);
    s.fill(top_ + 1, left_, bottom_ - 1, left_, kFrame[7], colours_.body);
    s.fill(top_ + 1, right_, bottom_ - 1, right_, kFrame[3], colours_.body);
    s.fill(top_, left_, top_, left_, kFrame[0], colours_.body);
    s.fill(top_, right_, top_, right_, kFrame[2], colours_.body);
    s.fill(bottom_, right_, bottom_, right_, kFrame[4], colours_.body);
    s.fill(bottom_, left_, bottom_, left_, kFrame[6], colours_.body);
    if (!title_.empty()) {
      const std::string t = " " + title_ + " ";
      // The title sits centred in the top border. With width 16 and " T " (3 bytes) it starts at
      // left_ + 6.
      s.write(top_, left_ + (right_ - left_ + 1 - static_cast<int>(t.size())) / 2, t, colours_.body);
    }
    for (std::size_t i = 0; i < lines_.size(); ++i)
      s.write(top_ + 2 + static_cast<int>(i), left_ + 3, lines_[i], colours_.body);
    // The shadow: two columns on the right, one row below, shifted right.
    s.paint(top_ + 1, right_ + 1, bottom_ + 1, right_ + 2, kShadowAttr);
    // The bottom shadow row starts two columns in from the box's left edge, which gives the offset
    // look.
    s.paint(bottom_ + 1, left_ + 2, bottom_ + 1, right_ + 2, kShadowAttr);
  }

  // Redraws every button on each key, since only the attribute of the old and new focus changes. A
  // caption is centred inside its width: "Ok" in 10 columns starts 4 columns in.
  void draw_buttons(int focus) {
    Screen& s = ctx_.console.screen();
    for (std::size_t i = 0; i < buttons_.size(); ++i) {
      const Attr attr = static_cast<int>(i) == focus ? colours_.focused : colours_.button;
      const ButtonCaption& b = buttons_[i];
      s.fill(button_row_, columns_[i], button_row_, columns_[i] + widths_[i] - 1, ' ', attr);
      const int text_col = columns_[i] + (widths_[i] - static_cast<int>(b.text.size())) / 2;
      s.write(button_row_, text_col, b.text, attr);
      if (b.hot != 0) {
        for (std::size_t k = 0; k < b.text.size(); ++k)
          if (runtime::codepage::upper(static_cast<std::uint8_t>(b.text[k])) == static_cast<std::uint8_t>(b.hot)) {
            s.paint(button_row_, text_col + static_cast<int>(k), button_row_, text_col + static_cast<int>(k),
                    hot_colour(attr));
            break;
          }
      }
    }
    // The cursor rests on the current button (hidden, but screen readers and
    // terminals that show it anyway point at the right place).
    if (focus >= 0 && focus < static_cast<int>(columns_.size())) s.set_cursor(button_row_, columns_[focus] + 1);
  }

  // The button whose hot letter or cell the key names, or -1.
  int button_for(const Key& key) const {
    for (std::size_t i = 0; i < buttons_.size(); ++i) {
      const char hot = buttons_[i].hot;
      if (hot != 0 && key.is_char() && runtime::codepage::upper(key.ch) == static_cast<std::uint8_t>(hot))
        return static_cast<int>(i);
      if (hot != 0 && key.is(KeyCode::kAlt) && key.ch == static_cast<std::uint8_t>(hot)) return static_cast<int>(i);
      if (key.is(KeyCode::kMouseLeft) && key.row == button_row_ && key.col >= columns_[i] &&
          key.col < columns_[i] + widths_[i])
        return static_cast<int>(i);
    }
    return -1;
  }

  // Focus starts on the first button and wraps both ways. For example, with 3 buttons, Left from 0
  // gives (0 + 3 - 1) % 3 = 2. Keys that neither move the focus nor name a button are ignored, and
  // the loop waits again.
  int wait_for_button() {
    const int n = static_cast<int>(buttons_.size());
    int focus = 0;
    for (;;) {
      draw_buttons(focus);
      const Key key = ctx_.console.read_key();
      switch (key.code) {
        case KeyCode::kEnter:
          // The n == 0 test lets the class accept an empty button list; ALERT itself always passes
          // at least one button.
          return n == 0 ? 0 : focus + 1;
        case KeyCode::kEsc:
          return 0;
        case KeyCode::kRight:
        case KeyCode::kTab:
          if (n > 0) focus = (focus + 1) % n;
          continue;
        case KeyCode::kLeft:
        case KeyCode::kShiftTab:
          if (n > 0) focus = (focus + n - 1) % n;
          continue;
        default:
          break;
      }
      if (const int b = button_for(key); b >= 0) return b + 1;
    }
  }

  Context& ctx_;
  std::vector<std::string> lines_;
  std::vector<ButtonCaption> buttons_;
  std::string title_;
  DialogColours colours_;
  // Inclusive corners of the box. button_row_ is one row above the bottom border.
  int top_ = 0, left_ = 0, bottom_ = 0, right_ = 0, button_row_ = 0;
  // Both run parallel to buttons_: widths_[i] is the width of button i and columns_[i] is its left
  // column.
  std::vector<int> widths_, columns_;
};

}  // namespace

// "&x" drops the "&", keeps x, and makes the first such x, upper-cased, the hot letter. "&&"
// yields a literal "&" and marks nothing. A trailing lone "&" stays as text. Examples: "Sa&ir"
// gives "Sair" with 'I'; "A&&B" gives "A&B" with 0; "&a&b" gives "ab" with 'A'.
ButtonCaption parse_caption(std::string_view caption) {
  ButtonCaption out;
  for (std::size_t i = 0; i < caption.size(); ++i) {
    if (caption[i] == '&' && i + 1 < caption.size()) {
      ++i;
      if (out.hot == 0 && caption[i] != '&')
        out.hot = static_cast<char>(runtime::codepage::upper(static_cast<std::uint8_t>(caption[i])));
    }
    out.text += caption[i];
  }
  return out;
}

// Turns each ";" into kDataSemicolon so dialog_lines does not split there; dialog_lines turns it
// back into ";" after splitting.
std::string dialog_data(std::string_view text) {
  std::string out(text);
  std::replace(out.begin(), out.end(), ';', kDataSemicolon);
  return out;
}

// Each element is split at ";", and each piece is then wrapped. An empty element or a trailing ";"
// yields an empty line. Example: "palavras " + 45 'y' + " fim" is 58 bytes. rfind(' ', 50) finds
// the blank at 8, so "palavras" is cut off, that blank is dropped, and the 49 bytes left fit on
// one line.
std::vector<std::string> dialog_lines(const MessageLines& message) {
  std::vector<std::string> out;
  for (const std::string& element : message) {
    std::size_t start = 0;
    for (;;) {
      const std::size_t semi = element.find(';', start);
      std::string line = element.substr(start, semi == std::string::npos ? std::string::npos : semi - start);
      std::replace(line.begin(), line.end(), kDataSemicolon, ';');  // dialog_data's ";" are text
      while (line.size() > kMaxLineWidth) {
        std::size_t cut = line.rfind(' ', kMaxLineWidth);
        // A blank at index 0 would cut off an empty line, so that case, like a line with no blank,
        // is cut hard at 50.
        if (cut == std::string::npos || cut == 0) cut = kMaxLineWidth;
        out.push_back(line.substr(0, cut));
        // A blank at the cut is dropped; a hard cut keeps every byte.
        line.erase(0, line[cut] == ' ' ? cut + 1 : cut);
      }
      out.push_back(line);
      if (semi == std::string::npos) break;
      start = semi + 1;
    }
  }
  return out;
}

// Captions without a hot letter can still be pressed with Enter or a click. The CallFrame lives
// for the whole call, including the wait for a key.
int ALERT(Context& ctx, const MessageLines& message, const std::vector<std::string>& buttons,
          std::string_view title) {
  CallFrame frame(ctx, "ALERT", __LINE__, __FILE__);
  std::vector<ButtonCaption> captions;
  for (const std::string& b : buttons) captions.push_back(parse_caption(b));
  // An empty button list still gets one button, so the dialog can always be answered with Enter.
  if (captions.empty()) captions.push_back(parse_caption("&Fechar"));
  const DialogColours colours{static_cast<Attr>(ctx.colours.COR_MENS), make_attr(0, 3), static_cast<Attr>(ctx.colours.COR_ESCOL)};
  ButtonDialog dialog(ctx, dialog_lines(message), std::move(captions), std::string(title), colours);
  return dialog.run();
}

// The single string becomes one element, so any ";" in it still starts a new line.
int ALERT(Context& ctx, std::string_view message, const std::vector<std::string>& buttons, std::string_view title) {
  return ALERT(ctx, MessageLines{std::string(message)}, buttons, title);
}

// Any kind other than kOk and kYesNoIgnore gets two buttons.
char AVISOSN(Context& ctx, const MessageLines& message, DialogKind kind) {
  CallFrame frame(ctx, "AVISOSN", __LINE__, __FILE__);
  std::vector<std::string> buttons;
  if (kind == DialogKind::kOk) {
    buttons = {"&Ok"};
  } else if (kind == DialogKind::kYesNoIgnore) {
    buttons = {"&Sim", "&Nao", "&Ignore"};
  } else {
    buttons = {"&Sim", "&Nao"};
  }
  // Button 1 gives 'S' and button 3 gives 'I'. Button 2 and Esc (0) give 'N'. With kOk, the single
  // button answers 'S'.
  switch (ALERT(ctx, message, buttons)) {
    case 1: return 'S';
    case 3: return 'I';
    default: return 'N';
  }
}

char AVISOSN(Context& ctx, std::string_view message, DialogKind kind) {
  return AVISOSN(ctx, MessageLines{std::string(message)}, kind);
}

namespace {

// Step 2 of the highlight list: the current item's description, centred on
// the status line, or a clear status line.
void show_description(Context& ctx, int describe) {
  // MENSMENU is 0-based while POSVER counts from 1, so item 1 shows MENSMENU[0]. An item outside
  // that list clears the line instead of indexing past it.
  const int item = ctx.choice.POSVER;
  if (describe == 1 && item >= 1 && item <= static_cast<int>(ctx.choice.MENSMENU.size())) {
    MensOptions centred;
    centred.column = std::string("C");
    MENS(ctx, MessageMode::kStatusLine, ctx.choice.MENSMENU[static_cast<std::size_t>(item - 1)], centred);
  } else {
    MENS(ctx);
  }
}

}  // namespace

// POSVER is the current item and ULTPOS the last item the list ended on. move_to repaints the old
// item in COR_TEL1 before moving, so only one row is ever highlighted. The description is redrawn
// at the top of each pass. The return value equals POSVER, which is 0 after Esc.
int ESC_OPCAO(Context& ctx, int slot, int last, int column, int width, int row_offset, int close, int describe) {
  CallFrame frame(ctx, "ESC_OPCAO", __LINE__, __FILE__);
  auto& screen = ctx.console.screen();
  // An item outside the list (0 after an earlier Esc) starts on item 1.
  if (ctx.choice.POSVER < 1 || ctx.choice.POSVER > last) ctx.choice.POSVER = 1;
  // Window row item + row_offset; with row_offset 1, item 1 sits on window row 2.
  auto paint_item = [&](int item, int attr) { ESCRATR(ctx, slot, item + row_offset, column, attr, width); };
  auto move_to = [&](int item) {
    paint_item(ctx.choice.POSVER, ctx.colours.COR_TEL1);
    ctx.choice.POSVER = item;
    paint_item(item, ctx.colours.COR_ESCOL);
  };
  paint_item(ctx.choice.POSVER, ctx.colours.COR_ESCOL);
  ctx.choice.ULTPOS = ctx.choice.POSVER;
  // In this loop, continue skips the hot-letter lookup and goes straight to the !done test, so
  // Enter and Esc end the loop at once. Cases that break fall through to the lookup, which only
  // acts on character keys.
  for (bool done = false; !done;) {
    show_description(ctx, describe);
    screen.show_cursor(false);
    const Key key = ctx.console.read_key();
    switch (key.code) {
      case KeyCode::kEnter:
        ctx.choice.ULTPOS = ctx.choice.POSVER;
        done = true;
        continue;
      case KeyCode::kEsc:
        ctx.choice.ULTPOS = ctx.choice.POSVER;
        ctx.choice.POSVER = 0;
        done = true;
        continue;
      case KeyCode::kHome:
        move_to(1);
        continue;
      case KeyCode::kEnd:
        move_to(last);
        continue;
      case KeyCode::kDown:
        if (ctx.choice.POSVER < last) move_to(ctx.choice.POSVER + 1);
        break;
      case KeyCode::kUp:
        if (ctx.choice.POSVER > 1) move_to(ctx.choice.POSVER - 1);
        break;
      // Only Alt+A acts. It sets NADA and QUALHLP before calling the calculator, and does nothing
      // more when no calculator is set.
      case KeyCode::kAlt:
        if (key.ch == 'A') {
          ctx.choice.NADA = " ";
          ctx.choice.QUALHLP = "NADA";
          if (ctx.services.calculator) ctx.services.calculator(ctx);
        }
        break;
      default:
        break;
    }
    if (!key.is_char()) continue;
    const auto p = ctx.choice.OPCOES.find(static_cast<char>(runtime::codepage::upper(key.ch)));
    // A letter whose position lies past last is ignored. For example, with OPCOES "GTCF" and last
    // 3, 'F' is at 3, giving item 4 > 3.
    if (p == std::string::npos || static_cast<int>(p) + 1 > last) continue;
    move_to(static_cast<int>(p) + 1);
    ctx.choice.ULTPOS = ctx.choice.POSVER;
    // The description is shown once more for the picked item, since the loop ends before its next
    // pass.
    show_description(ctx, describe);
    done = true;
  }
  screen.show_cursor(true);
  // The message slot is closed on every exit; the list's own slot closes only when close is 1.
  FECHAJAN(ctx, kMessageSlot);
  if (close == 1) FECHAJAN(ctx, slot);
  return ctx.choice.POSVER;
}

// Clamping keeps the marker on an item. A start of 0 or below becomes 1, one past last becomes
// last, and last 0 still gives item 1. Moves never wrap. The old marker is overwritten with a
// blank before the new "*" is written.
int ESC_ITEM(Context& ctx, int slot, int last, int column, int row_offset, int start) {
  CallFrame frame(ctx, "ESC_ITEM", __LINE__, __FILE__);
  auto& screen = ctx.console.screen();
  int item = std::clamp(start, 1, std::max(last, 1));
  ESCRLCOL(ctx, slot, item + row_offset, column, "*");
  screen.show_cursor(false);
  int result = 0;
  for (;;) {
    ctx.console.clear_typeahead();
    const Key key = ctx.console.read_key();
    int next = item;
    if (key.is(KeyCode::kEnter)) {
      result = item;
      break;
    }
    if (key.is(KeyCode::kEsc)) break;
    if (key.is(KeyCode::kHome)) next = 1;
    if (key.is(KeyCode::kEnd)) next = last;
    if (key.is(KeyCode::kDown) && item < last) next = item + 1;
    if (key.is(KeyCode::kUp) && item > 1) next = item - 1;
    // Redraws only when the item changes, so a blocked move such as Up on item 1 leaves the screen
    // alone.
    if (next != item) {
      ESCRLCOL(ctx, slot, item + row_offset, column, " ");
      item = next;
      ESCRLCOL(ctx, slot, item + row_offset, column, "*");
    }
  }
  screen.show_cursor(true);
  return result;
}

}  // namespace zep
