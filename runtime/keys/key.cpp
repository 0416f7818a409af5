#include "runtime/keys/key.h"

#include <cassert>

#include "runtime/codepage/cp860.h"

namespace runtime::keys {

namespace {

char upper_ascii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
[[maybe_unused]] bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

const char* plain_name(KeyCode c) {
  switch (c) {
    case KeyCode::kNone: return "None";
    case KeyCode::kEnter: return "Enter";
    case KeyCode::kCtrlEnter: return "Ctrl+Enter";
    case KeyCode::kEsc: return "Esc";
    case KeyCode::kTab: return "Tab";
    case KeyCode::kShiftTab: return "Shift+Tab";
    case KeyCode::kBackspace: return "Backspace";
    case KeyCode::kUp: return "Up";
    case KeyCode::kDown: return "Down";
    case KeyCode::kLeft: return "Left";
    case KeyCode::kRight: return "Right";
    case KeyCode::kHome: return "Home";
    case KeyCode::kEnd: return "End";
    case KeyCode::kPgUp: return "PgUp";
    case KeyCode::kPgDn: return "PgDn";
    case KeyCode::kIns: return "Ins";
    case KeyCode::kDel: return "Del";
    case KeyCode::kCtrlUp: return "Ctrl+Up";
    case KeyCode::kCtrlDown: return "Ctrl+Down";
    case KeyCode::kCtrlLeft: return "Ctrl+Left";
    case KeyCode::kCtrlRight: return "Ctrl+Right";
    case KeyCode::kCtrlHome: return "Ctrl+Home";
    case KeyCode::kCtrlEnd: return "Ctrl+End";
    case KeyCode::kCtrlPgUp: return "Ctrl+PgUp";
    case KeyCode::kCtrlPgDn: return "Ctrl+PgDn";
    default: return nullptr;
  }
}

}  // namespace

Key Key::alt(char c) {
  assert(is_letter(c) || (c >= '0' && c <= '9') || c == '=' || c == '+' || c == '-');
  return {KeyCode::kAlt, static_cast<std::uint8_t>(upper_ascii(c)), 0, 0};
}

Key Key::ctrl(char c) {
  assert(is_letter(c));
  return {KeyCode::kCtrl, static_cast<std::uint8_t>(upper_ascii(c)), 0, 0};
}

int Key::function_number() const {
  auto n = static_cast<int>(code) - static_cast<int>(KeyCode::kF1) + 1;
  return n >= 1 && n <= 12 ? n : 0;
}

std::string key_name(const Key& k) {
  if (const char* name = plain_name(k.code)) return name;
  if (int n = k.function_number()) return "F" + std::to_string(n);
  switch (k.code) {
    case KeyCode::kChar:
      return "'" + codepage::to_utf8(std::string(1, static_cast<char>(k.ch))) + "'";
    case KeyCode::kShiftF: return "Shift+F" + std::to_string(k.ch);
    case KeyCode::kCtrlF: return "Ctrl+F" + std::to_string(k.ch);
    case KeyCode::kAltF: return "Alt+F" + std::to_string(k.ch);
    case KeyCode::kAlt: return std::string("Alt+") + static_cast<char>(k.ch);
    case KeyCode::kCtrl: return std::string("Ctrl+") + static_cast<char>(k.ch);
    case KeyCode::kMouseLeft:
      return "Mouse(" + std::to_string(k.row) + "," + std::to_string(k.col) + ")";
    default: return "Key(" + std::to_string(static_cast<int>(k.code)) + ")";
  }
}

}  // namespace runtime::keys
