#pragma once
// One key as the program reads it: a code, and for characters and Alt/Ctrl
// chords the character; a mouse click carries its screen row and column.
// Every key the program names has a code here; terminals produce them through
// KeyDecoder (key_decoder.h).

#include <cstdint>
#include <string>

namespace runtime::keys {

enum class KeyCode : std::uint8_t {
  kNone,        // nothing read (a wait that timed out)
  kChar,        // a printable character; ch holds its code-page-860 byte
  kEnter,
  kCtrlEnter,
  kEsc,
  kTab,
  kShiftTab,
  kBackspace,
  kUp, kDown, kLeft, kRight,
  kHome, kEnd, kPgUp, kPgDn,
  kIns, kDel,
  kCtrlUp, kCtrlDown, kCtrlLeft, kCtrlRight,
  kCtrlHome, kCtrlEnd, kCtrlPgUp, kCtrlPgDn,
  kF1, kF2, kF3, kF4, kF5, kF6, kF7, kF8, kF9, kF10, kF11, kF12,
  kShiftF,      // Shift with a function key; ch holds 1..12
  kCtrlF,       // Ctrl with a function key; ch holds 1..12 (Ctrl+F12 is ch 12)
  kAltF,        // Alt with a function key; ch holds 1..12 (Alt+F2, Alt+F5)
  kAlt,         // Alt with a letter, digit or '=', '+' (keypad), '-'; ch holds
                // the upper-case letter or the character
  kCtrl,        // Ctrl with a letter; ch holds the upper-case letter
  kMouseLeft,   // left button pressed at row, col
};

struct Key {
  KeyCode code = KeyCode::kNone;
  std::uint8_t ch = 0;
  std::uint8_t row = 0;  // mouse only
  std::uint8_t col = 0;  // mouse only

  static Key plain(KeyCode c) { return {c, 0, 0, 0}; }
  static Key character(std::uint8_t cp860) { return {KeyCode::kChar, cp860, 0, 0}; }
  // REQUIRES: letter (either case), digit, '=', '+' or '-'.
  static Key alt(char c);
  // REQUIRES: a letter, either case.
  static Key ctrl(char c);
  static Key function(int n) { return plain(static_cast<KeyCode>(static_cast<int>(KeyCode::kF1) + n - 1)); }
  static Key ctrl_function(int n) { return {KeyCode::kCtrlF, static_cast<std::uint8_t>(n), 0, 0}; }
  static Key shift_function(int n) { return {KeyCode::kShiftF, static_cast<std::uint8_t>(n), 0, 0}; }
  static Key alt_function(int n) { return {KeyCode::kAltF, static_cast<std::uint8_t>(n), 0, 0}; }
  static Key mouse(int row, int col) {
    return {KeyCode::kMouseLeft, 0, static_cast<std::uint8_t>(row), static_cast<std::uint8_t>(col)};
  }

  bool is(KeyCode c) const { return code == c; }
  bool is_char() const { return code == KeyCode::kChar; }
  // 1..12 for F1..F12 without modifiers, else 0.
  int function_number() const;
  // Row and column are only compared for mouse clicks.
  friend bool operator==(const Key& a, const Key& b) {
    if (a.code != b.code || a.ch != b.ch) return false;
    return a.code != KeyCode::kMouseLeft || (a.row == b.row && a.col == b.col);
  }
};

// A readable name for messages and test failures: "Enter", "Alt+R", "F5",
// "Ctrl+F12", "'a'", "Mouse(3,10)".
std::string key_name(const Key& k);

}  // namespace runtime::keys
