#pragma once
// The pocket calculator over the screen (Alt+S while a declaration is open).
//
// The window, 14 rows by 26 columns in slot 9, holds a display line and
// five rows of key labels:
//
//   ┌────────────────────────┐
//   │M  99.999.999.999,9999 ÷│   display: "M" at column 2 when the memory
//   │                        │   is not 0, the number from column 5, the
//   ├───┬───┬───┬───┬────────┤   last operator at column 25
//   │Mr │Mc │M- │M+ │ ^Enter │
//   ├───┼───┼───┼───┼────────┤
//   │ 7 │ 8 │ 9 │ * │  ESC   │
//   ... (4 5 6 +, 1 2 3 - (C)lear, 0 . = / I +/-)
//   └───┴───┴───┴───┴────────┘
//
// Operations run from left to right as they come, without precedence
// (5 + 3 * 2 = gives 16). A number ended by an operator becomes the result;
// each later number is applied with the pending operator. "C" starts a new
// calculation; Ctrl+Enter, Esc and "X" close, a pending operation not
// carried out (12 + 3 Ctrl+Enter accepts 12). Division by 0 beeps and makes
// the result an error, shown as asterisks, that Ctrl+Enter does not accept.
// A result beyond what the amounts hold is the same error.
//
// The key logic (CalculatorMachine) is apart from the window (CALCULADORA)
// and from the hand-over into the field under the cursor.

#include <functional>
#include <string>
#include <variant>

#include "common/context.h"
#include "runtime/base/decimal.h"
#include "runtime/base/status.h"
#include "runtime/keys/key.h"

namespace zep {

using runtime::Decimal;

// What lives while the declaration command runs, from one opening to the
// next: the memory register and the window's position (both start anew with
// the command), and the outcome of the last opening.
struct CalculatorState {
  Decimal memory;
  int row = 5;  // top-left corner; follows the window when it is moved
  int col = 10;
  Decimal result;       // Result: the accepted value after CALCULADORA answered true
  std::string shown{};  // the display's number as it was at closing, leading blanks removed
};

// The keys of one opening, without the window.
class CalculatorMachine {
 public:
  enum class Outcome { kGoOn, kAccepted, kClosed };
  static constexpr const char* kWholePicture = "@E 99,999,999,999";
  static constexpr const char* kDecimalPicture = "@E 99,999,999,999.9999";

  // The memory register outlives the machine.
  explicit CalculatorMachine(Decimal& memory) : memory_(memory) {}

  // One key, letters in either case. Arrow keys are the window's, not read
  // here (they beep like any other key the calculator does not know).
  Outcome press(runtime::keys::Key key);

  // What the display shows: the number with the display picture (asterisks
  // for the error), the operator column's character (code page 860), and
  // whether the memory mark stands.
  std::string display() const;
  char operator_mark() const { return op_mark_; }
  bool memory_mark() const { return memory_mark_; }
  // Whether the last key asked for a beep.
  bool beeped() const { return beep_; }

  Decimal result() const { return result_; }
  bool error() const { return error_; }

 private:
  enum class Phase { kFirst, kPending };  // no operation pending / one pending

  Outcome end_number(char key);
  void type_key(char c);
  void memory_key(char c);
  void carry_out(char op, Decimal number);
  void start_number(bool clear_display);
  Decimal number() const;
  void show_number();

  Decimal& memory_;
  Decimal result_;
  bool error_ = false;
  Phase phase_ = Phase::kFirst;
  char pending_ = 0;
  // The number being typed: sign, integer digits ("0" for none), decimals.
  bool negative_ = false;
  std::string int_digits_ = "0";
  std::string frac_digits_{};
  bool point_ = false;
  bool typed_ = false;  // any key of the number typed since it started
  bool memory_prefix_ = false;
  // The display.
  Decimal shown_;
  bool shown_error_ = false;
  bool four_decimals_ = false;
  char op_mark_ = ' ';
  bool memory_mark_ = false;
  bool beep_ = false;
};

// Opens the calculator with its top-left corner at (row, column), the row
// kept at most 11 and the column at most 48 so that it stays on the screen,
// and runs it until it closes. True when the user accepted the result with
// Ctrl+Enter and it is not the error; state.result then holds it. The arrow
// keys move the window one step within the screen and state.row/col follow
// it. The screen under the window and the cursor come back as they were.
bool CALCULADORA(Context& ctx, CalculatorState& state, int window = 9, int row = 11, int column = 11);

// --- Into the field under the cursor.

// The field the cursor is on, as the page describes it.
struct CalculatorField {
  char type = 'N';     // 'N', 'C', 'D' or 'L'
  int width = 0;       // the stored field's width (N: sign and point included)
  int decimals = 0;
  std::string text{};  // a text field's present text
};
using CalculatorValue = std::variant<Decimal, std::string>;

// What the field takes from an accepted result: a number field the result
// (unrounded), refused when rounded to the field's decimals it does not fit
// the width; a text field its own text without trailing blanks, one blank
// and the result as the calculator showed it, cut or blank-padded to the
// width. A date or logical field takes nothing (a failure).
runtime::Result<CalculatorValue> calculator_value(const CalculatorField& field, const CalculatorState& state);

// Alt+S on a page: on a date or logical field does nothing and answers
// false; otherwise opens the calculator where it was left and, when a result
// is accepted, hands the field's value to `take`, or shows why it does not
// fit and hands nothing. True when `take` ran.
bool calculator_into_field(Context& ctx, CalculatorState& state, const CalculatorField& field,
                           const std::function<void(const CalculatorValue&)>& take);

// The calculator as a service of the program (Context::calculator, Alt+A in
// the choice lists): opens it where it was left, places nothing. The state
// outlives the service.
std::function<void(Context&)> calculator_service(CalculatorState& state);

}  // namespace zep
