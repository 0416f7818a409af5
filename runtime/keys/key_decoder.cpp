#include "runtime/keys/key_decoder.h"

#include <algorithm>

#include "runtime/codepage/cp860.h"

namespace runtime::keys {

namespace {

constexpr unsigned char kEscByte = 0x1B;
// A CSI or SS3 sequence longer than this is nobody's key; its remainder is skipped.
constexpr std::size_t kMaxSequence = 32;
// Numeric parameters are clamped here; no key needs more.
constexpr int kMaxParam = 100000;

// One decoded unit of input: how many bytes it took and the key it gave.
struct Unit {
  std::size_t used = 0;  // 0: the unit is not complete yet
  std::optional<Key> key;
  bool too_long = false;  // an over-long sequence continues after `used`
};

Unit need_more() { return {}; }
Unit swallow(std::size_t n) { return {n, std::nullopt, false}; }
Unit give(std::size_t n, std::optional<Key> k) { return {n, k, false}; }

unsigned char byte_at(std::string_view s, std::size_t i) { return static_cast<unsigned char>(s[i]); }
bool is_digit(unsigned char b) { return b >= '0' && b <= '9'; }
bool is_letter(unsigned char b) { return (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z'); }
// The characters that have an Alt chord of their own.
bool has_alt_form(unsigned char b) {
  return is_letter(b) || is_digit(b) || b == '=' || b == '+' || b == '-';
}

struct Mods {
  bool shift = false;
  bool alt = false;
  bool ctrl = false;
};

// xterm's modifier parameter: 1 + Shift 1 + Alt 2 + Ctrl 4 + Meta 8 (read as Alt).
Mods mods_of(int m) {
  int bits = m > 1 ? m - 1 : 0;
  return {(bits & 1) != 0, (bits & (2 | 8)) != 0, (bits & 4) != 0};
}

// Numbers of a parameter string "1;5" -> {1, 5}; empty fields are 0 and
// kitty's ":" sub-parameters are ignored.
std::vector<int> numbers(std::string_view params) {
  std::vector<int> out(1, 0);
  bool in_sub = false;
  for (unsigned char b : params) {
    if (b == ';') {
      out.push_back(0);
      in_sub = false;
    } else if (b == ':') {
      in_sub = true;
    } else if (is_digit(b) && !in_sub) {
      out.back() = std::min(out.back() * 10 + (b - '0'), kMaxParam);
    }
  }
  return out;
}

bool is_function(KeyCode c) {
  return static_cast<int>(c) >= static_cast<int>(KeyCode::kF1) &&
         static_cast<int>(c) <= static_cast<int>(KeyCode::kF12);
}

std::optional<KeyCode> ctrl_variant(KeyCode c) {
  switch (c) {
    case KeyCode::kUp: return KeyCode::kCtrlUp;
    case KeyCode::kDown: return KeyCode::kCtrlDown;
    case KeyCode::kLeft: return KeyCode::kCtrlLeft;
    case KeyCode::kRight: return KeyCode::kCtrlRight;
    case KeyCode::kHome: return KeyCode::kCtrlHome;
    case KeyCode::kEnd: return KeyCode::kCtrlEnd;
    case KeyCode::kPgUp: return KeyCode::kCtrlPgUp;
    case KeyCode::kPgDn: return KeyCode::kCtrlPgDn;
    default: return std::nullopt;
  }
}

// A navigation or function key with modifiers. Ctrl wins over Alt, Alt over
// Shift; a modifier the key has no code for is dropped.
Key modified(KeyCode base, Mods m) {
  if (is_function(base)) {
    int n = static_cast<int>(base) - static_cast<int>(KeyCode::kF1) + 1;
    if (m.ctrl) return Key::ctrl_function(n);
    if (m.alt) return Key::alt_function(n);
    if (m.shift) return Key::shift_function(n);
    return Key::function(n);
  }
  // Alt stands for Ctrl on the keys the Linux console sends no Ctrl form of.
  if (m.ctrl || m.alt)
    if (auto c = ctrl_variant(base)) return Key::plain(*c);
  return Key::plain(base);
}

// The key "ESC ESC <sequence>" stands for: the sequence's key with Alt.
Key with_alt(const Key& k) {
  if (int n = k.function_number()) return Key::alt_function(n);
  if (auto c = ctrl_variant(k.code)) return Key::plain(*c);  // Esc, then an arrow: Ctrl+arrow
  if (k.is_char() && has_alt_form(k.ch)) return Key::alt(static_cast<char>(k.ch));
  return k;
}

// The keys read as others because terminals keep the others for themselves:
// Shift+F1 is F1 (desktop terminals open their help on F1), Shift+F11 is F11
// (they switch to full screen on F11).
Key alternative(const Key& k) {
  if (k.code == KeyCode::kShiftF && (k.ch == 1 || k.ch == 11)) return Key::function(k.ch);
  return k;
}

// The key of a single control byte (0x00-0x1F, 0x7F); nullopt for the ones
// that mean nothing here.
std::optional<Key> control_key(unsigned char b) {
  switch (b) {
    case 0x0D: return Key::plain(KeyCode::kEnter);
    case 0x0A: return Key::plain(KeyCode::kCtrlEnter);  // Ctrl+J
    case 0x09: return Key::plain(KeyCode::kTab);
    case 0x08:
    case 0x7F: return Key::plain(KeyCode::kBackspace);
    default: break;
  }
  if (b >= 0x01 && b <= 0x1A) return Key::ctrl(static_cast<char>('A' + b - 1));
  return std::nullopt;
}

// A typed character as a key: its code-page-860 byte, or nothing when the page
// lacks it or it is a control character.
std::optional<Key> char_key(char32_t cp) {
  if (cp < 0x20 || cp == 0x7F || cp == 0xFFFD || !codepage::has_byte(cp)) return std::nullopt;
  std::uint8_t b = codepage::from_unicode(cp);
  if (b < 0x20 || b == 0x7F) return std::nullopt;  // the OEM pictures of control bytes
  return Key::character(b);
}

// A character reported with modifiers (CSI 27;m;c~ and CSI c;m u). Ctrl with a
// letter gives what the letter's control byte gives, so every terminal agrees.
std::optional<Key> modified_char(int code, int mod) {
  Mods m = mods_of(mod);
  switch (code) {
    case 13: return Key::plain(m.ctrl ? KeyCode::kCtrlEnter : KeyCode::kEnter);
    case 9: return Key::plain(m.shift ? KeyCode::kShiftTab : KeyCode::kTab);
    case 27: return Key::plain(KeyCode::kEsc);
    case 8:
    case 127: return Key::plain(KeyCode::kBackspace);
    default: break;
  }
  if (code < 0x80 && is_letter(static_cast<unsigned char>(code))) {
    char c = static_cast<char>(code);
    if (m.ctrl) return control_key(static_cast<unsigned char>((c & 0x1F)));
    if (m.alt) return Key::alt(c);
    if (m.shift && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return Key::character(static_cast<std::uint8_t>(c));
  }
  if (m.ctrl) return std::nullopt;
  if (m.alt) {
    if (code < 0x80 && has_alt_form(static_cast<unsigned char>(code))) return Key::alt(static_cast<char>(code));
    return std::nullopt;
  }
  if (code < 0 || code > 0x10FFFF) return std::nullopt;
  return char_key(static_cast<char32_t>(code));
}

// Keys numbered in "CSI n ~" (xterm/vt220, Linux console, rxvt).
std::optional<KeyCode> tilde_key(int n) {
  switch (n) {
    case 1:
    case 7: return KeyCode::kHome;
    case 2: return KeyCode::kIns;
    case 3: return KeyCode::kDel;
    case 4:
    case 8: return KeyCode::kEnd;
    case 5: return KeyCode::kPgUp;
    case 6: return KeyCode::kPgDn;
    case 11: case 12: case 13: case 14: case 15:
      return static_cast<KeyCode>(static_cast<int>(KeyCode::kF1) + n - 11);
    case 17: case 18: case 19: case 20: case 21:
      return static_cast<KeyCode>(static_cast<int>(KeyCode::kF6) + n - 17);
    case 23: return KeyCode::kF11;
    case 24: return KeyCode::kF12;
    default: return std::nullopt;  // 25-34 are Shift+F keys, numbered differently by each terminal
  }
}

// Keys named by the final letter of "CSI 1;m X" and "SS3 X".
std::optional<KeyCode> letter_key(unsigned char f) {
  switch (f) {
    case 'A': return KeyCode::kUp;
    case 'B': return KeyCode::kDown;
    case 'C': return KeyCode::kRight;
    case 'D': return KeyCode::kLeft;
    case 'H': return KeyCode::kHome;
    case 'F': return KeyCode::kEnd;
    case 'P': return KeyCode::kF1;
    case 'Q': return KeyCode::kF2;
    case 'R': return KeyCode::kF3;
    case 'S': return KeyCode::kF4;
    default: return std::nullopt;
  }
}

// rxvt's lower-case arrow finals: CSI a-d is Shift, SS3 a-d is Ctrl.
std::optional<KeyCode> rxvt_arrow(unsigned char f) {
  if (f < 'a' || f > 'd') return std::nullopt;
  return letter_key(static_cast<unsigned char>(f - 'a' + 'A'));
}

// A mouse report; b is the button code without its offset of 32, x and y
// 1-based. Only a left-button press is a key.
std::optional<Key> mouse_key(int b, int x, int y) {
  bool left_press = b >= 0 && (b & 3) == 0 && (b & (32 | 64 | 128)) == 0;
  if (!left_press || x < 1 || y < 1 || x > 256 || y > 256) return std::nullopt;
  return Key::mouse(y - 1, x - 1);
}

std::optional<Key> csi_key(std::string_view params, unsigned char final_byte) {
  if (!params.empty() && params[0] == '<') {  // SGR mouse: CSI < b;x;y M (press) or m (release)
    auto p = numbers(params.substr(1));
    if (p.size() != 3 || final_byte != 'M') return std::nullopt;
    return mouse_key(p[0], p[1], p[2]);
  }
  if (!params.empty() && !is_digit(byte_at(params, 0)) && params[0] != ';') return std::nullopt;
  auto p = numbers(params);
  int first = p[0];
  int second = p.size() >= 2 ? p[1] : 1;
  switch (final_byte) {
    case '~':
      if (first == 27 && p.size() >= 3) return modified_char(p[2], second);  // xterm modifyOtherKeys
      if (auto base = tilde_key(first)) return modified(*base, mods_of(second));
      return std::nullopt;
    case '^':  // rxvt: Ctrl
      if (auto base = tilde_key(first)) return modified(*base, mods_of(5));
      return std::nullopt;
    case '$':  // rxvt: Shift
      if (auto base = tilde_key(first)) return modified(*base, mods_of(2));
      return std::nullopt;
    case '@':  // rxvt: Ctrl+Shift
      if (auto base = tilde_key(first)) return modified(*base, mods_of(6));
      return std::nullopt;
    case 'u': return modified_char(first, second);  // kitty / fixterms
    case 'Z': return Key::plain(KeyCode::kShiftTab);
    case 'M':  // urxvt mouse: CSI b;x;y M
      if (p.size() == 3) return mouse_key(p[0] - 32, p[1], p[2]);
      return std::nullopt;
    default: break;
  }
  if (auto base = letter_key(final_byte)) {
    // "CSI 1;5A"; older xterms sent the modifier alone, "CSI 5A".
    int mod = p.size() >= 2 ? p[1] : first;
    return modified(*base, mods_of(mod));
  }
  if (auto base = rxvt_arrow(final_byte)) return Key::plain(*base);
  return std::nullopt;
}

// The characters of the application keypad, SS3 j..y, X and M.
std::optional<Key> keypad_key(unsigned char f, Mods m) {
  if (f == 'M') return Key::plain(m.ctrl ? KeyCode::kCtrlEnter : KeyCode::kEnter);
  unsigned char c;
  if (f >= 'p' && f <= 'y') {
    c = static_cast<unsigned char>('0' + f - 'p');
  } else {
    static constexpr std::string_view kFinals = "jklmnoX";
    static constexpr std::string_view kChars = "*+,-./=";
    auto i = kFinals.find(static_cast<char>(f));
    if (i == std::string_view::npos) return std::nullopt;
    c = static_cast<unsigned char>(kChars[i]);
  }
  if (m.alt) return has_alt_form(c) ? std::optional<Key>(Key::alt(static_cast<char>(c))) : std::nullopt;
  return Key::character(c);
}

std::optional<Key> ss3_key(std::string_view params, unsigned char final_byte) {
  auto p = numbers(params);
  Mods m = mods_of(p.back() ? p.back() : 1);
  if (auto base = letter_key(final_byte)) return modified(*base, m);
  if (auto base = rxvt_arrow(final_byte)) return modified(*base, mods_of(5));
  return keypad_key(final_byte, m);
}

// s starts with "ESC [".
Unit parse_csi(std::string_view s, bool timed_out) {
  if (s.size() < 3) return timed_out ? swallow(s.size()) : need_more();
  unsigned char c = byte_at(s, 2);
  if (c == 'M') {  // X10 mouse: three raw bytes follow
    if (s.size() < 6) return timed_out ? swallow(s.size()) : need_more();
    return give(6, mouse_key(byte_at(s, 3) - 32, byte_at(s, 4) - 32, byte_at(s, 5) - 32));
  }
  if (c == '[') {  // Linux console F1-F5: CSI [ A..E
    if (s.size() < 4) return timed_out ? swallow(s.size()) : need_more();
    unsigned char f = byte_at(s, 3);
    if (f >= 'A' && f <= 'E') return give(4, Key::function(f - 'A' + 1));
    return swallow(f >= 0x20 && f <= 0x7E ? 4 : 3);
  }
  std::size_t i = 2;
  for (; i < s.size(); ++i) {
    unsigned char b = byte_at(s, i);
    // '$' is an intermediate byte in the standard but ends rxvt's Shift keys.
    if (b == '$' || (b >= 0x40 && b <= 0x7E)) break;
    if (b < 0x20 || b > 0x3F) return swallow(i);
    if (i >= kMaxSequence) return {i, std::nullopt, true};
  }
  if (i == s.size()) return timed_out ? swallow(s.size()) : need_more();
  return give(i + 1, csi_key(s.substr(2, i - 2), byte_at(s, i)));
}

// s starts with "ESC O".
Unit parse_ss3(std::string_view s, bool timed_out) {
  std::size_t i = 2;
  while (i < s.size() && i < kMaxSequence && (is_digit(byte_at(s, i)) || s[i] == ';')) ++i;
  if (i == s.size()) {
    if (!timed_out) return need_more();
    return i == 2 ? give(2, Key::alt('O')) : swallow(i);  // "ESC O" alone is Alt+O
  }
  if (i >= kMaxSequence) return {i, std::nullopt, true};
  unsigned char f = byte_at(s, i);
  if (f >= 0x40 && f <= 0x7E) return give(i + 1, ss3_key(s.substr(2, i - 2), f));
  return i == 2 ? give(2, Key::alt('O')) : swallow(i);
}

Unit parse_unit(std::string_view s, bool timed_out);

// s starts with ESC.
Unit parse_escape(std::string_view s, bool timed_out) {
  if (s.size() == 1) return timed_out ? give(1, Key::plain(KeyCode::kEsc)) : need_more();
  unsigned char c = byte_at(s, 1);
  if (c == '[') return parse_csi(s, timed_out);
  if (c == 'O') return parse_ss3(s, timed_out);
  if (c == kEscByte) {
    // "ESC ESC [" and "ESC ESC O" start a key with Alt (rxvt); any other
    // ESC ESC is an Esc, and the second ESC starts afresh.
    if (s.size() == 2) return timed_out ? give(1, Key::plain(KeyCode::kEsc)) : need_more();
    unsigned char d = byte_at(s, 2);
    if (d != '[' && d != 'O') return give(1, Key::plain(KeyCode::kEsc));
    if (timed_out && s.size() == 3) return give(1, Key::plain(KeyCode::kEsc));
    Unit inner = parse_escape(s.substr(1), timed_out);
    if (inner.used == 0) return need_more();
    inner.used += 1;
    if (inner.key) inner.key = with_alt(*inner.key);
    return inner;
  }
  if (has_alt_form(c)) return give(2, Key::alt(static_cast<char>(c)));
  if (c >= 0x80) {  // Alt with a non-ASCII character: swallow the whole character
    Unit ch = parse_unit(s.substr(1), timed_out);
    if (ch.used == 0) return need_more();
    return swallow(1 + ch.used);
  }
  // ESC before Enter, Tab, Backspace or a Ctrl letter is an Esc typed just
  // before it (tmux's "send-keys Escape Enter" writes exactly that); the
  // program has no Alt chords with those keys.
  if (c < 0x20 || c == 0x7F) return give(1, Key::plain(KeyCode::kEsc));
  return swallow(2);  // Alt with a printable key that has no Alt chord
}

// Length of the UTF-8 sequence a lead byte starts; 0 for a byte that cannot lead.
std::size_t utf8_length(unsigned char b) {
  if (b >= 0xC2 && b < 0xE0) return 2;
  if (b >= 0xE0 && b < 0xF0) return 3;
  if (b >= 0xF0 && b < 0xF5) return 4;
  return 0;
}

Unit parse_utf8(std::string_view s, bool timed_out) {
  std::size_t n = utf8_length(byte_at(s, 0));
  if (n == 0) return swallow(1);
  for (std::size_t k = 1; k < n; ++k) {
    if (k >= s.size()) return timed_out ? swallow(s.size()) : need_more();
    if ((byte_at(s, k) & 0xC0) != 0x80) return swallow(k);
  }
  std::size_t i = 0;
  char32_t cp = codepage::decode_utf8(s.substr(0, n), i);
  return give(n, char_key(cp));
}

// Decodes the unit at the start of s (not empty).
Unit parse_unit(std::string_view s, bool timed_out) {
  unsigned char b = byte_at(s, 0);
  if (b == kEscByte) return parse_escape(s, timed_out);
  if (b < 0x20 || b == 0x7F) return give(1, control_key(b));
  if (b < 0x80) return give(1, Key::character(b));
  return parse_utf8(s, timed_out);
}

}  // namespace

void KeyDecoder::feed(std::string_view bytes, std::int64_t now_ms, std::vector<Key>& out) {
  if (auto due = deadline(); due && now_ms >= *due) decode(true, out);
  if (bytes.empty()) return;
  pending_.append(bytes);
  last_byte_ms_ = now_ms;
  decode(false, out);
}

void KeyDecoder::tick(std::int64_t now_ms, std::vector<Key>& out) {
  if (auto due = deadline(); due && now_ms >= *due) decode(true, out);
}

std::optional<std::int64_t> KeyDecoder::deadline() const {
  if (pending_.empty() && !skipping_) return std::nullopt;
  return last_byte_ms_ + kEscTimeoutMs;
}

void KeyDecoder::reset() {
  pending_.clear();
  skipping_ = false;
}

std::size_t KeyDecoder::skip_long_sequence(std::string_view s) {
  for (std::size_t i = 0; i < s.size(); ++i) {
    auto b = byte_at(s, i);
    if (b == '$' || (b >= 0x40 && b <= 0x7E)) {
      skipping_ = false;
      return i + 1;
    }
    if (b < 0x20 || b > 0x3F) {
      skipping_ = false;
      return i;
    }
  }
  return s.size();
}

void KeyDecoder::decode(bool timed_out, std::vector<Key>& out) {
  std::string_view s = pending_;
  std::size_t pos = 0;
  while (pos < s.size()) {
    if (skipping_) {
      pos += skip_long_sequence(s.substr(pos));
      continue;
    }
    Unit u = parse_unit(s.substr(pos), timed_out);
    if (u.used == 0) break;
    pos += u.used;
    if (u.key) out.push_back(alternative(*u.key));
    if (u.too_long) skipping_ = true;
  }
  pending_.erase(0, pos);
  if (timed_out) skipping_ = false;
}

}  // namespace runtime::keys
