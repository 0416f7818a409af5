#pragma once
// The text an entry field edits: one character per position of the picture,
// which says what each position takes. The form (runtime/form) moves the
// cursor and reads the keys; this class knows the picture.
//
// Positions are 0-based columns of the field before any S scrolling. An
// editable position belongs to a run: the positions a Del or an insert shifts
// within. A text's editable positions are one run (the literals of "@R" are
// skipped over), a number has its integer run and its decimal run, a date one
// run per group of digits.
//
// Numbers are edited as they show: digits placed where they are typed, the
// separators drawn where digits stand to their left. Typing "." or ","
// moves the integer digits right against the decimal point and the cursor to
// the first decimal. Reading the value takes the integer digits in order and
// blanks in the decimals as zeros, so "123      ,  " (under "@E") is 123;
// the form then shows the value reformatted, right-aligned.
//
// Invariants:
//  (1) text() has width() characters.
//  (2) value() is the value made with while nothing was changed, so passing
//      through a field never rounds or re-cases what it holds.

#include <cstdint>
#include <string>
#include <vector>

#include "runtime/base/status.h"
#include "runtime/base/value.h"
#include "runtime/picture/picture.h"

namespace runtime::picture {

class EditBuffer {
 public:
  static EditBuffer make(const Value& value, const Picture& picture, const Options& options = {});

  int width() const { return static_cast<int>(buf_.size()); }
  // What the field shows now (separators of numbers drawn as typed so far).
  std::string text() const;

  bool editable(int pos) const;
  // -1 when there is no such position.
  int first_editable() const { return next_editable(-1); }
  int last_editable() const { return prev_editable(width()); }
  int next_editable(int pos) const;
  int prev_editable(int pos) const;
  // Where End goes: just after the last character typed, or the last
  // editable position when that is filled; the first one for a blank field.
  int end_position() const;

  bool is_number() const { return kind_ == Kind::kNumber; }
  // The typed character as the position stores it (upper-cased for "!"),
  // or -1 when the position does not take it.
  int accepts(int pos, std::uint8_t ch) const;

  // Puts a typed character at pos. With insert the rest of its run moves
  // right. False, nothing changed, when the position refuses the character
  // or, inserting, the run's last position is not blank (nothing is pushed
  // out and lost).
  bool type(int pos, std::uint8_t ch, bool insert);
  // Del: removes the character at pos; the rest of its run moves left.
  void erase(int pos);
  // Blanks pos and every editable position after it.
  void clear_from(int pos);
  void clear() { clear_from(0); }
  // Numbers, on "." or ",": the integer digits move right against the
  // point. Returns the first decimal position, or -1 (nothing changed) when
  // the template has no decimals or this is not a number.
  int jump_to_decimals();

  bool changed() const { return changed_; }
  // The value held: the starting value while nothing was changed; an invalid
  // Status for a date that does not exist ("31/02/2009").
  Result<Value> value() const;

 private:
  enum class Kind : std::uint8_t { kText, kNumber, kDate, kLogical };
  enum class Slot : std::uint8_t {
    kLiteral,    // shown, not editable
    kThousands,  // number separator, shown after a digit
    kPoint,      // number decimal point, shown once anything is typed
    kDigit,      // 9 (a number's integer run also takes "-")
    kHash,       // # digit, blank or sign
    kAny,        // X, or a text without a template
    kUpper,      // !
    kAlpha,      // A
    kAlnum,      // N
    kLogical,    // L: T F Y N S
    kYesNo,      // Y: Y N S
  };
  struct Pos {
    Slot slot = Slot::kLiteral;
    int run = -1;  // -1 for positions that are not editable
  };

  void add(Slot slot, int run, char shown);
  void prepare_edit();
  int run_end(int run) const;
  std::string stored_text() const;
  double number_value() const;

  Kind kind_ = Kind::kText;
  std::vector<Pos> pos_;
  std::string buf_;
  Value original_;
  std::string rest_;  // text beyond the template, kept as it was
  bool r_ = false;
  bool upper_ = false;
  bool e_ = false;
  bool overflow_ = false;  // a number too wide: buf_ is asterisks
  bool changed_ = false;
};

}  // namespace runtime::picture
