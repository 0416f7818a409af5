/*
 * Runs the pocket calculator. CalculatorMachine turns each key into changes of the number being
 * typed, the running result and the display state. CALCULADORA draws the window and reads keys; it
 * moves the window on arrow keys and hands every other key to the machine until the machine
 * answers accepted or closed. Inside the machine, press sorts the keys, type_key builds the
 * number, end_number ends a number and applies the pending operator through carry_out, and
 * memory_key handles the key after "M". The memory register is held by reference from
 * CalculatorState, so it lasts from one opening to the next, and calculator_value turns an
 * accepted result into a field's value.
 */
#include "maintenance/calculator.h"

#include <algorithm>
#include <cctype>

#include "common/dialogs.h"
#include "common/windows.h"
#include "runtime/codepage/cp860.h"
#include "runtime/picture/picture.h"

namespace zep {
namespace {

using runtime::keys::Key;
using runtime::keys::KeyCode;

constexpr int kRows = 14;
constexpr int kCols = 26;
constexpr int kMaxRow = 11;  // so that the window's last row is the screen's row 24
// At this limit the window's right border is column 48 + kCols - 1 = 73.
constexpr int kMaxCol = 48;
constexpr char kDivide = '\xf6';  // "÷" in code page 860
constexpr int kBeepHz = 800;
constexpr double kBeepTicks = 10;

// The window's rows, UTF-8 as written here.
constexpr const char* kLayout[kRows] = {
    "┌────────────────────────┐",
    "│                        │",
    "│                        │",
    "├───┬───┬───┬───┬────────┤",
    "│Mr │Mc │M- │M+ │ ^Enter │",
    "├───┼───┼───┼───┼────────┤",
    "│ 7 │ 8 │ 9 │ * │  ESC   │",
    "├───┼───┼───┼───┼────────┤",
    "│ 4 │ 5 │ 6 │ + │        │",
    "├───┼───┼───┼───┼────────┤",
    "│ 1 │ 2 │ 3 │ - │(C)lear │",
    "├───┼───┼───┼───┼────────┤",
    "│ 0 │ . │ = │ / │ I +/-  │",
    "└───┴───┴───┴───┴────────┘",
};

bool is_operator(char c) { return c == '+' || c == '-' || c == '*' || c == '/'; }

char mark_of(char key) { return key == '/' ? kDivide : key; }

// All blanks, or an empty string, give an empty string, so npos never reaches substr.
std::string trim_left(std::string s) {
  const std::size_t i = s.find_first_not_of(' ');
  return i == std::string::npos ? std::string() : s.substr(i);
}

}  // namespace

// --- The keys.

CalculatorMachine::Outcome CalculatorMachine::press(Key key) {
  // Cleared on every key so that beeped() reports only this key's beep.
  beep_ = false;
  // Keys that are not characters give '\0', so after an "M" they reach memory_key's default and do
  // nothing. Upper-casing makes 'c', 'x', 'm', 'r' and 'i' act as their capitals.
  const char c = key.is_char() ? static_cast<char>(std::toupper(key.ch)) : '\0';
  if (memory_prefix_) {
    memory_prefix_ = false;
    memory_key(c);
    return Outcome::kGoOn;
  }
  switch (key.code) {
    // Enter acts as "=". Ctrl+Enter and Esc become the internal keys 'A' and 'X' that end_number
    // reads.
    case KeyCode::kEnter: return end_number('=');
    case KeyCode::kCtrlEnter: return end_number('A');
    case KeyCode::kEsc: return end_number('X');
    // Backspace drops the typed number, shows 0 and returns to the whole-number picture. The
    // result and the pending operator stay: "12.5" then Backspace shows "0".
    case KeyCode::kBackspace:
      start_number(false);
      four_decimals_ = false;
      show_number();
      op_mark_ = ' ';
      return Outcome::kGoOn;
    case KeyCode::kChar: break;
    default: beep_ = true; return Outcome::kGoOn;
  }
  if ((c >= '0' && c <= '9') || c == '.' || c == ',' || c == 'I') {
    // A comma is taken as the decimal point, so "1,5" and "1.5" type the same number.
    type_key(c == ',' ? '.' : c);
  } else if (c == 'M') {
    memory_prefix_ = true;
  } else if (is_operator(c) || c == '=' || c == 'C' || c == 'X') {
    return end_number(c);
  } else {
    beep_ = true;
  }
  return Outcome::kGoOn;
}

void CalculatorMachine::type_key(char c) {
  if (c == 'I') {
    negative_ = !negative_;
  } else if (c == '.') {
    // A second point beeps and changes nothing: "1..5" shows 1,5000 with one beep.
    if (point_) {
      beep_ = true;
      return;
    }
    point_ = true;
    // From here the display keeps four decimals until Backspace turns them off.
    four_decimals_ = true;
  } else if (point_) {
    // At most four decimals. A fifth digit beeps and is dropped: "1.23456" shows 1,2345.
    if (frac_digits_.size() == 4) {
      beep_ = true;
      return;
    }
    frac_digits_ += c;
  } else if (int_digits_ == "0") {
    int_digits_ = std::string(1, c);
  } else {
    // At most ten integer digits: "12345678901" keeps 1234567890 and beeps once.
    if (int_digits_.size() == 10) {
      beep_ = true;
      return;
    }
    int_digits_ += c;
  }
  typed_ = true;
  show_number();
  // Typing clears the operator column, because the display now shows the typed number, not a
  // result.
  op_mark_ = ' ';
}

void CalculatorMachine::memory_key(char c) {
  switch (c) {
    // M+ and M- use the last result, not the number being typed. After an error they add nothing.
    case '+': memory_ += error_ ? Decimal() : result_; break;
    case '-': memory_ -= error_ ? Decimal() : result_; break;
    case 'C': memory_ = Decimal(); break;
    case 'R': {
      // The memory becomes the number being typed.
      const Decimal::Digits d = memory_.digits(4);
      negative_ = d.negative;
      int_digits_ = d.int_digits;
      // Trailing zeros of the decimals are dropped. When all of them are zeros, find_last_not_of
      // gives npos, and npos + 1 wraps to 0, so no decimals remain.
      frac_digits_ = d.frac_digits.substr(0, d.frac_digits.find_last_not_of('0') + 1);
      point_ = !frac_digits_.empty();
      // A recalled fraction turns on four decimals. A whole number leaves the picture as it was.
      four_decimals_ = four_decimals_ || point_;
      typed_ = true;
      show_number();
      op_mark_ = ' ';
      break;
    }
    default: return;  // any other key after "M" does nothing
  }
  // Runs after every case except the default, so the mark follows each change of the memory.
  memory_mark_ = !memory_.is_zero();
}

CalculatorMachine::Outcome CalculatorMachine::end_number(char key) {
  const Decimal n = number();
  // Esc closes at once and leaves the result as it stands.
  if (key == 'X') return Outcome::kClosed;
  if (key == 'A') {
    // A number typed and accepted with no operation pending is the result:
    // the user sees it on the display.
    if (phase_ == Phase::kFirst && typed_) {
      result_ = n;
      error_ = false;
    }
    // An error result is never accepted; Ctrl+Enter then closes instead.
    return error_ ? Outcome::kClosed : Outcome::kAccepted;
  }
  if (key == 'C') {
    phase_ = Phase::kFirst;
    result_ = Decimal();
    error_ = false;
    start_number(true);
    return Outcome::kGoOn;
  }
  // In kFirst an operator right after "=" takes the number being typed, which is 0 if nothing was
  // typed: "5+3=+2=" gives 0 + 2 = 2.
  if (phase_ == Phase::kFirst) {
    result_ = n;  // "=" or an operator after the first number
    error_ = false;
  } else {
    carry_out(pending_, n);
  }
  shown_ = result_;
  shown_error_ = error_;
  op_mark_ = mark_of(key);
  memory_mark_ = !memory_.is_zero();
  if (key == '=') {
    phase_ = Phase::kFirst;
  } else {
    phase_ = Phase::kPending;
    pending_ = key;
  }
  start_number(false);
  return Outcome::kGoOn;
}

void CalculatorMachine::carry_out(char op, Decimal n) {
  if (error_) return;  // an error stays until a new calculation
  switch (op) {
    case '+': result_ += n; break;
    case '-': result_ -= n; break;
    case '*': result_ *= n; break;
    // end_number stores only +, -, * or / in pending_, so this branch is division.
    default:
      if (n.is_zero()) {
        error_ = true;
        beep_ = true;
        return;
      }
      result_ /= n;
      four_decimals_ = true;
      break;
  }
  // A result that saturated, as when four ten-digit nines are multiplied, becomes the same error
  // as dividing by 0.
  if (result_.saturated()) {
    error_ = true;
    beep_ = true;
  }
}

void CalculatorMachine::start_number(bool clear_display) {
  negative_ = false;
  int_digits_ = "0";
  frac_digits_.clear();
  point_ = false;
  typed_ = false;
  // Only "C" clears the display. After an operator the result stays shown until a key of the next
  // number is typed.
  if (clear_display) {
    shown_ = Decimal();
    shown_error_ = false;
    op_mark_ = ' ';
  }
}

Decimal CalculatorMachine::number() const {
  const std::string text = (negative_ ? "-" : "") + int_digits_ + "." + frac_digits_;
  // Text that does not parse gives 0.
  return Decimal::parse(text).value_or(Decimal());
}

void CalculatorMachine::show_number() {
  shown_ = number();
  shown_error_ = false;
}

std::string CalculatorMachine::display() const {
  const char* picture = four_decimals_ ? kDecimalPicture : kWholePicture;
  // The asterisks are as many as the picture's template characters, so the error fills the same
  // width that a number would.
  if (shown_error_) return std::string(runtime::picture::Picture::parse(picture).tmpl.size(), '*');
  return runtime::picture::format(shown_, picture);
}

// --- The window.

namespace {

// The display line: window row 2; "M" at column 2, the number from column 5,
// the operator at column 25.
void draw_display(Context& ctx, int window, const CalculatorMachine& m) {
  std::string line(kCols - 2, ' ');  // window columns 2 to 25
  if (m.memory_mark()) line[0] = 'M';
  const std::string shown = m.display();
  // The number starts at index 3 (window column 5) and is cut to 20 characters, so it never
  // reaches the operator at index 23 (window column 25).
  line.replace(3, std::min(shown.size(), line.size() - 4), shown.substr(0, line.size() - 4));
  line[line.size() - 1] = m.operator_mark();
  ESCRLCOL(ctx, window, 2, 2, line);
}

}  // namespace

bool CALCULADORA(Context& ctx, CalculatorState& state, int window, int row, int column) {
  auto& screen = ctx.console.screen();
  const bool cursor_was_visible = screen.cursor_visible();
  // Clamped so that the 14 by 26 window stays on the screen. A call with (20, 70) opens at (11,
  // 48).
  row = std::clamp(row, 0, kMaxRow);
  column = std::clamp(column, 0, kMaxCol);
  DEFINEJAN(ctx, window, ctx.colours.COR_MENS, ctx.colours.COR_MENS, ctx.colours.COR_ESCOL, row, column, row + kRows - 1,
            column + kCols - 1, WindowKind::kPlain);
  ABREJAN(ctx, window);
  std::string text;
  // Each UTF-8 layout row is converted to code page 860, then all rows are written as one text.
  for (const char* line : kLayout) text += runtime::codepage::cp860(line);
  ESCRJAN(ctx, window, text);
  screen.show_cursor(false);

  CalculatorMachine machine(state.memory);
  state.result = Decimal();
  CalculatorMachine::Outcome outcome = CalculatorMachine::Outcome::kGoOn;
  while (outcome == CalculatorMachine::Outcome::kGoOn) {
    draw_display(ctx, window, machine);
    const Key key = ctx.console.read_key();
    const WindowSlot* slot = find_slot(ctx, window);
    if (key.is(KeyCode::kUp) || key.is(KeyCode::kDown)) {
      const bool up = key.is(KeyCode::kUp);
      // The window moves only when it is not already at that screen edge, so an extra arrow does
      // nothing.
      if (up ? slot->top > 0 : slot->bottom < runtime::terminal::Screen::kRows - 1) MOVEVER(ctx, window, up ? 129 : 0);
    } else if (key.is(KeyCode::kLeft) || key.is(KeyCode::kRight)) {
      const bool left = key.is(KeyCode::kLeft);
      if (left ? slot->left > 0 : slot->right < runtime::terminal::Screen::kCols - 1) MOVEHOR(ctx, window, left ? 129 : 0);
    } else {
      outcome = machine.press(key);
      if (machine.beeped()) ctx.console.tone(kBeepHz, kBeepTicks);
      // continue skips the position update, which only a move needs.
      continue;
    }
    // Read again after the move so that state.row and state.col follow the new corner, and the
    // next opening starts there.
    slot = find_slot(ctx, window);
    state.row = slot->top;
    state.col = slot->left;
  }
  // Stored whatever the outcome, together with the display text without leading blanks, for
  // calculator_value.
  state.result = machine.result();
  state.shown = trim_left(machine.display());
  FECHAJAN(ctx, window);
  screen.show_cursor(cursor_was_visible);
  return outcome == CalculatorMachine::Outcome::kAccepted;
}

// --- Into the field.

runtime::Result<CalculatorValue> calculator_value(const CalculatorField& field, const CalculatorState& state) {
  using runtime::Status;
  // A negative width becomes 0 so that resize gets a valid size.
  const auto width = static_cast<std::size_t>(std::max(field.width, 0));
  switch (field.type) {
    case 'N':
      if (!state.result.fits(field.width, field.decimals))
        return Status::invalid(runtime::codepage::cp860("O resultado ") + state.shown +
                               runtime::codepage::cp860(" não cabe neste campo."));
      return CalculatorValue(state.result);
    case 'C': {
      // Trailing blanks are stripped, and an all-blank text becomes empty because npos + 1 wraps
      // to 0. For example, "Total   " at width 12 with "15" gives "Total 15", padded to "Total 15
      // ".
      std::string text = field.text.substr(0, field.text.find_last_not_of(' ') + 1);
      text += ' ' + state.shown;
      text.resize(width, ' ');
      return CalculatorValue(text);
    }
    default: return Status::invalid("campo sem valor para a calculadora");
  }
}

bool calculator_into_field(Context& ctx, CalculatorState& state, const CalculatorField& field,
                           const std::function<void(const CalculatorValue&)>& take) {
  if (field.type != 'N' && field.type != 'C') return false;  // dates and logicals take no result
  // Opens in slot 9 where the calculator was last left. Esc, or Ctrl+Enter on an error, hands
  // nothing.
  if (!CALCULADORA(ctx, state, 9, state.row, state.col)) return false;
  runtime::Result<CalculatorValue> value = calculator_value(field, state);
  if (!value) {
    // Shows why the result does not fit, and the field keeps its value.
    ALERT(ctx, value.status().message());
    return false;
  }
  take(*value);
  return true;
}

std::function<void(Context&)> calculator_service(CalculatorState& state) {
  // The lambda keeps a reference to state, which must outlive the returned function. The outcome
  // is dropped because nothing is placed.
  return [&state](Context& ctx) { (void)CALCULADORA(ctx, state, 9, state.row, state.col); };
}

}  // namespace zep
