/*
 * Tests KeyDecoder on a shared table of byte strings and the keys they must give. Each row is
 * decoded whole, one byte at a time, cut in two at every point, and joined with all the other rows
 * into one stream. Random byte streams check that any split decodes like the whole, and timing
 * tests drive feed() and tick() with explicit times around the 200 ms deadline. A tmux-driven test
 * checks the bytes send-keys really writes, and the last tests cover key names and
 * function_number().
 */
#include "runtime/keys/key_decoder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace runtime::keys {

// Lets failures print keys by name.
void PrintTo(const Key& k, std::ostream* os) { *os << key_name(k); }

namespace {

using namespace std::string_literals;

// P builds a key that is only a code, and C builds a character key from an ASCII char. Code-page
// bytes above 0x7F are written with Key::character directly.
Key P(KeyCode c) { return Key::plain(c); }
Key C(char c) { return Key::character(static_cast<std::uint8_t>(c)); }

// One table row: a label for SCOPED_TRACE, the bytes a terminal sends, and the keys they must
// decode to, in order.
struct Case {
  const char* what;
  std::string bytes;
  std::vector<Key> keys;
  // Set for rows whose last key is settled only by the timeout, such as a lone ESC. Such rows are
  // left out of the back-to-back stream, because the next row's bytes would join their pending
  // bytes.
  bool needs_timeout = false;  // the last key is only settled by tick()
};

// A function-local static, so the table is built once and shared by every table test. Rows holding
// a NUL use the "s" suffix, because a plain literal turned into std::string stops at the first
// zero byte.
const std::vector<Case>& cases() {
  static const std::vector<Case> kCases = {
      // Single bytes.
      {"Enter", "\r", {P(KeyCode::kEnter)}},
      {"Ctrl+J is Ctrl+Enter", "\n", {P(KeyCode::kCtrlEnter)}},
      {"Tab", "\t", {P(KeyCode::kTab)}},
      {"Backspace DEL", "\x7f", {P(KeyCode::kBackspace)}},
      {"Backspace BS", "\b", {P(KeyCode::kBackspace)}},
      {"Ctrl+A", "\x01", {Key::ctrl('A')}},
      {"Ctrl+Q", "\x11", {Key::ctrl('q')}},
      {"Ctrl+Z", "\x1a", {Key::ctrl('Z')}},
      {"NUL and FS mean nothing", "\x00\x1c\x1f"s, {}},
      {"lone Esc", "\x1b", {P(KeyCode::kEsc)}, true},
      {"Shift+Tab", "\x1b[Z", {P(KeyCode::kShiftTab)}},

      // Printable characters, as code-page-860 bytes.
      {"ASCII", "aZ ~1", {C('a'), C('Z'), C(' '), C('~'), C('1')}},
      {"c cedilla", "ç", {Key::character(0x87)}},
      {"A tilde and o circumflex", "Ãô", {Key::character(0x8E), Key::character(0x93)}},
      {"shade", "░", {Key::character(0xB0)}},
      {"euro is not in the page", "€x", {C('x')}},
      {"CJK is not in the page", "日", {}},
      {"OEM picture of a control byte", "►", {}},
      {"stray continuation byte", "\x80" "a", {C('a')}},
      {"invalid lead byte", "\xff" "a", {C('a')}},
      {"lead byte cut short", "\xc3(", {C('(')}},
      {"overlong slash", "\xe0\x80\xaf" "b", {C('b')}},

      // Arrows.
      {"Up", "\x1b[A", {P(KeyCode::kUp)}},
      {"Down", "\x1b[B", {P(KeyCode::kDown)}},
      {"Right", "\x1b[C", {P(KeyCode::kRight)}},
      {"Left", "\x1b[D", {P(KeyCode::kLeft)}},
      {"Up, application mode", "\x1bOA", {P(KeyCode::kUp)}},
      {"Ctrl+Up", "\x1b[1;5A", {P(KeyCode::kCtrlUp)}},
      {"Ctrl+Down", "\x1b[1;5B", {P(KeyCode::kCtrlDown)}},
      {"Ctrl+Right", "\x1b[1;5C", {P(KeyCode::kCtrlRight)}},
      {"Ctrl+Left", "\x1b[1;5D", {P(KeyCode::kCtrlLeft)}},
      {"Ctrl+Left, old xterm", "\x1b[5D", {P(KeyCode::kCtrlLeft)}},
      {"Ctrl+Left, application mode", "\x1bO5D", {P(KeyCode::kCtrlLeft)}},
      {"Ctrl+Left, rxvt", "\x1bOd", {P(KeyCode::kCtrlLeft)}},
      {"Shift+Up, rxvt, is Up", "\x1b[a", {P(KeyCode::kUp)}},
      {"Shift+Up is Up", "\x1b[1;2A", {P(KeyCode::kUp)}},
      {"Alt+Up is Ctrl+Up", "\x1b[1;3A", {P(KeyCode::kCtrlUp)}},
      {"Alt+PgDn is Ctrl+PgDn", "\x1b[6;3~", {P(KeyCode::kCtrlPgDn)}},
      {"Alt+Home is Ctrl+Home", "\x1b[1;3H", {P(KeyCode::kCtrlHome)}},
      {"Ctrl+Shift+Up is Ctrl+Up", "\x1b[1;6A", {P(KeyCode::kCtrlUp)}},

      // Home, End, PgUp, PgDn, Ins, Del.
      {"Home xterm", "\x1b[H", {P(KeyCode::kHome)}},
      {"End xterm", "\x1b[F", {P(KeyCode::kEnd)}},
      {"Home application", "\x1bOH", {P(KeyCode::kHome)}},
      {"End application", "\x1bOF", {P(KeyCode::kEnd)}},
      {"Home vt220", "\x1b[1~", {P(KeyCode::kHome)}},
      {"End vt220", "\x1b[4~", {P(KeyCode::kEnd)}},
      {"Home rxvt", "\x1b[7~", {P(KeyCode::kHome)}},
      {"End rxvt", "\x1b[8~", {P(KeyCode::kEnd)}},
      {"Ctrl+Home", "\x1b[1;5H", {P(KeyCode::kCtrlHome)}},
      {"Ctrl+End", "\x1b[1;5F", {P(KeyCode::kCtrlEnd)}},
      {"Ctrl+Home vt220", "\x1b[1;5~", {P(KeyCode::kCtrlHome)}},
      {"Ctrl+Home rxvt", "\x1b[7^", {P(KeyCode::kCtrlHome)}},
      {"Ctrl+End rxvt", "\x1b[8^", {P(KeyCode::kCtrlEnd)}},
      {"PgUp", "\x1b[5~", {P(KeyCode::kPgUp)}},
      {"PgDn", "\x1b[6~", {P(KeyCode::kPgDn)}},
      {"Ins", "\x1b[2~", {P(KeyCode::kIns)}},
      {"Del", "\x1b[3~", {P(KeyCode::kDel)}},
      {"Ctrl+PgUp", "\x1b[5;5~", {P(KeyCode::kCtrlPgUp)}},
      {"Ctrl+PgDn", "\x1b[6;5~", {P(KeyCode::kCtrlPgDn)}},
      {"Ctrl+PgUp rxvt", "\x1b[5^", {P(KeyCode::kCtrlPgUp)}},
      {"Ctrl+PgDn rxvt", "\x1b[6^", {P(KeyCode::kCtrlPgDn)}},
      {"Ctrl+Del is Del", "\x1b[3;5~", {P(KeyCode::kDel)}},

      // Function keys.
      {"F1-F4 SS3", "\x1bOP\x1bOQ\x1bOR\x1bOS",
       {Key::function(1), Key::function(2), Key::function(3), Key::function(4)}},
      {"F1-F5 vt220", "\x1b[11~\x1b[12~\x1b[13~\x1b[14~\x1b[15~",
       {Key::function(1), Key::function(2), Key::function(3), Key::function(4), Key::function(5)}},
      {"F6-F12", "\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~\x1b[23~\x1b[24~",
       {Key::function(6), Key::function(7), Key::function(8), Key::function(9), Key::function(10),
        Key::function(11), Key::function(12)}},
      {"F1-F5 Linux console", "\x1b[[A\x1b[[B\x1b[[C\x1b[[D\x1b[[E",
       {Key::function(1), Key::function(2), Key::function(3), Key::function(4), Key::function(5)}},
      {"Ctrl+F12", "\x1b[24;5~", {Key::ctrl_function(12)}},
      {"Ctrl+Shift+F12", "\x1b[24;6~", {Key::ctrl_function(12)}},
      {"Ctrl+F12 rxvt", "\x1b[24^", {Key::ctrl_function(12)}},
      {"Ctrl+Shift+F12 rxvt", "\x1b[24@", {Key::ctrl_function(12)}},
      {"Shift+F12 rxvt", "\x1b[24$", {Key::shift_function(12)}},
      {"Alt+F2 vt220", "\x1b[12;3~", {Key::alt_function(2)}},
      {"Alt+F2 xterm", "\x1b[1;3Q", {Key::alt_function(2)}},
      {"Meta+F2 xterm", "\x1b[1;9Q", {Key::alt_function(2)}},
      {"Alt+F5", "\x1b[15;3~", {Key::alt_function(5)}},
      {"Alt+F2 rxvt", "\x1b\x1b[12~", {Key::alt_function(2)}},
      {"Alt+F2 ESC-prefixed SS3", "\x1b\x1bOQ", {Key::alt_function(2)}},
      {"Shift+F3", "\x1b[1;2R", {Key::shift_function(3)}},
      {"Shift+F1 is F1", "\x1b[1;2P", {Key::function(1)}},
      {"Shift+F11 is F11", "\x1b[23;2~", {Key::function(11)}},
      {"Shift+F12 stays", "\x1b[24;2~", {Key::shift_function(12)}},
      {"Ctrl+F1", "\x1b[1;5P", {Key::ctrl_function(1)}},
      {"Ctrl+F1 old xterm", "\x1bO5P", {Key::ctrl_function(1)}},
      {"Shift+F1 by number is ambiguous", "\x1b[25~", {}},

      // Alt chords.
      {"Alt+r", "\x1br", {Key::alt('R')}},
      {"Alt+Shift+R", "\x1bR", {Key::alt('R')}},
      {"Alt+5", "\x1b" "5", {Key::alt('5')}},
      {"Alt+=", "\x1b=", {Key::alt('=')}},
      {"Alt++", "\x1b+", {Key::alt('+')}},
      {"Alt+-", "\x1b-", {Key::alt('-')}},
      {"Alt+O settles as a letter", "\x1bO", {Key::alt('O')}, true},
      {"Alt+keypad + xterm", "\x1bO3k", {Key::alt('+')}},
      {"Alt+keypad + xterm long form", "\x1bO1;3k", {Key::alt('+')}},
      {"Alt+keypad + tmux application keypad", "\x1b\x1bOk", {Key::alt('+')}},
      {"Alt+keypad -", "\x1bO3m", {Key::alt('-')}},
      {"Alt+keypad 7", "\x1bO3w", {Key::alt('7')}},
      {"Alt+keypad * has no chord", "\x1bO3j", {}},
      {"Alt with other printable keys is swallowed", "\x1b,\x1b" "ç" "\x1b~x", {C('x')}},
      {"ESC before a control key is Esc", "\x1b\r\x1b\x7f\x1b\t\x1b\x01",
       {P(KeyCode::kEsc), P(KeyCode::kEnter), P(KeyCode::kEsc), P(KeyCode::kBackspace),
        P(KeyCode::kEsc), P(KeyCode::kTab), P(KeyCode::kEsc), Key::ctrl('A')}},

      // Application keypad.
      {"keypad +", "\x1bOk", {C('+')}},
      {"keypad -", "\x1bOm", {C('-')}},
      {"keypad digits", "\x1bOp\x1bOy", {C('0'), C('9')}},
      {"keypad . and /", "\x1bOn\x1bOo", {C('.'), C('/')}},
      {"keypad Enter", "\x1bOM", {P(KeyCode::kEnter)}},

      // ESC ESC.
      {"Esc Esc", "\x1b\x1b", {P(KeyCode::kEsc), P(KeyCode::kEsc)}, true},
      {"Esc then Alt+r", "\x1b\x1br", {P(KeyCode::kEsc), Key::alt('R')}},
      {"Esc Esc Enter", "\x1b\x1b\r", {P(KeyCode::kEsc), P(KeyCode::kEsc), P(KeyCode::kEnter)}},
      {"Alt+Up rxvt, or Esc then Up, is Ctrl+Up", "\x1b\x1b[A", {P(KeyCode::kCtrlUp)}},
      {"Esc then Left on the Linux console is Ctrl+Left", "\x1b\x1b[D", {P(KeyCode::kCtrlLeft)}},
      {"Esc then PgUp is Ctrl+PgUp", "\x1b\x1b[5~", {P(KeyCode::kCtrlPgUp)}},
      {"Esc then a lone ESC O", "\x1b\x1bO", {P(KeyCode::kEsc), Key::alt('O')}, true},

      // Characters with modifiers (xterm modifyOtherKeys, kitty).
      {"Ctrl+Enter modifyOtherKeys", "\x1b[27;5;13~", {P(KeyCode::kCtrlEnter)}},
      {"Ctrl+Enter kitty", "\x1b[13;5u", {P(KeyCode::kCtrlEnter)}},
      {"Enter kitty", "\x1b[13u", {P(KeyCode::kEnter)}},
      {"Alt+r modifyOtherKeys", "\x1b[27;3;114~", {Key::alt('R')}},
      {"Alt+r kitty", "\x1b[114;3u", {Key::alt('R')}},
      {"Ctrl+a kitty", "\x1b[97;5u", {Key::ctrl('A')}},
      {"Ctrl+j kitty is Ctrl+Enter", "\x1b[106;5u", {P(KeyCode::kCtrlEnter)}},
      {"Shift+Tab kitty", "\x1b[9;2u", {P(KeyCode::kShiftTab)}},
      {"kitty event sub-parameter", "\x1b[13;5:1u", {P(KeyCode::kCtrlEnter)}},
      {"Ctrl+a with accent has no key", "\x1b[231;5u", {}},
      {"c cedilla kitty", "\x1b[231u", {Key::character(0x87)}},

      // Mouse.
      {"SGR left press", "\x1b[<0;11;4M", {Key::mouse(3, 10)}},
      {"SGR left press at the origin", "\x1b[<0;1;1M", {Key::mouse(0, 0)}},
      {"SGR Ctrl+left press", "\x1b[<16;2;3M", {Key::mouse(2, 1)}},
      {"SGR left release", "\x1b[<0;11;4m", {}},
      {"SGR middle", "\x1b[<1;11;4M", {}},
      {"SGR right", "\x1b[<2;11;4M", {}},
      {"SGR drag", "\x1b[<32;11;4M", {}},
      {"SGR wheel", "\x1b[<64;11;4M", {}},
      {"SGR column 0 is malformed", "\x1b[<0;0;4M", {}},
      {"SGR far outside the screen", "\x1b[<0;300;4M", {}},
      {"SGR missing field", "\x1b[<0;11M", {}},
      {"X10 left press", "\x1b[M" "\x20\x2b\x24", {Key::mouse(3, 10)}},
      {"X10 release", "\x1b[M" "\x23\x2b\x24", {}},
      {"X10 wheel", "\x1b[M" "\x60\x2b\x24", {}},
      {"X10 coordinate overflow", "\x1b[M" "\x20\x00\x24"s, {}},
      {"urxvt left press", "\x1b[32;11;4M", {Key::mouse(3, 10)}},

      // Garbage is swallowed whole.
      {"device attributes report", "\x1b[?1;2c", {}},
      {"focus in and out", "\x1b[I\x1b[O", {}},
      {"bracketed paste markers", "\x1b[200~ok\x1b[201~", {C('o'), C('k')}},
      {"unknown tilde key", "\x1b[99~", {}},
      {"unknown final", "\x1b[1;5X", {}},
      {"unknown SS3", "\x1bOz", {}},
      {"unknown Linux console key", "\x1b[[Z", {}},
      {"private parameters", "\x1b[>1;2~", {}},
      {"broken sequence then a good one", "\x1b[12\x1b[A", {P(KeyCode::kUp)}},
      {"sequence cut by a high byte", "\x1b[1\xc3\xa7", {Key::character(0x87)}},
      {"over-long sequence", "\x1b[" + std::string(50, '1') + ";5~x", {C('x')}},
      {"over-long SS3 sequence", "\x1bO" + std::string(50, '3') + "kx", {C('x')}},
      {"unfinished sequence", "\x1b[12", {}, true},
      {"ESC [ alone", "\x1b[", {}, true},
      {"unfinished X10 report", "\x1b[M !", {}, true},
      {"unfinished UTF-8", "\xe2\x96", {}, true},

      // Mixed.
      {"text and keys", "ab\x1b[Ac\r", {C('a'), C('b'), P(KeyCode::kUp), C('c'), P(KeyCode::kEnter)}},

      // What tmux 3.3a's send-keys writes (default TERM tmux-256color).
      {"tmux M-r", "\x1br", {Key::alt('R')}},
      {"tmux C-F12", "\x1b[24;5~", {Key::ctrl_function(12)}},
      {"tmux S-Tab / BTab", "\x1b[Z", {P(KeyCode::kShiftTab)}},
      {"tmux C-Left", "\x1b[1;5D", {P(KeyCode::kCtrlLeft)}},
      {"tmux M-=", "\x1b=", {Key::alt('=')}},
      {"tmux Escape", "\x1b", {P(KeyCode::kEsc)}, true},
      {"tmux Enter", "\r", {P(KeyCode::kEnter)}},
      {"tmux BSpace", "\x7f", {P(KeyCode::kBackspace)}},
      {"tmux DC IC", "\x1b[3~\x1b[2~", {P(KeyCode::kDel), P(KeyCode::kIns)}},
      {"tmux Home End", "\x1b[1~\x1b[4~", {P(KeyCode::kHome), P(KeyCode::kEnd)}},
      {"tmux PPage NPage", "\x1b[5~\x1b[6~", {P(KeyCode::kPgUp), P(KeyCode::kPgDn)}},
      {"tmux C-Home C-End", "\x1b[1;5H\x1b[1;5F", {P(KeyCode::kCtrlHome), P(KeyCode::kCtrlEnd)}},
      {"tmux M-F2 M-F5", "\x1b[1;3Q\x1b[15;3~", {Key::alt_function(2), Key::alt_function(5)}},
      {"tmux M-KP+ and M-+", "\x1b+", {Key::alt('+')}},
  };
  // Empty expected vectors mean the bytes must be swallowed without giving any key.
  return kCases;
}

// Far past any deadline reached by feeding at time 0 (0 + kEscTimeoutMs = 200), so one tick
// settles whatever is pending.
constexpr std::int64_t kLater = 10'000;

// Feeds the pieces at time 0 and returns what came out before and after the
// pending bytes timed out.
struct Decoded {
  // Keys given by feed() calls alone, without waiting.
  std::vector<Key> at_once;
  // Keys that only came out once tick() passed the deadline.
  std::vector<Key> after_timeout;
  // Joins both halves, keeping the at_once keys first, which matches the order of the bytes.
  std::vector<Key> all() const {
    auto v = at_once;
    v.insert(v.end(), after_timeout.begin(), after_timeout.end());
    return v;
  }
};

// Every piece is fed at time 0, so no gap between pieces reaches the timeout and splitting must
// not change the result. The final tick then settles anything still open.
Decoded decode(const std::vector<std::string>& pieces) {
  KeyDecoder d;
  Decoded r;
  for (const auto& p : pieces) d.feed(p, 0, r.at_once);
  d.tick(kLater, r.after_timeout);
  // deadline() is nullopt only when pending_ is empty and skipping_ is off. This proves the tick
  // left no bytes or over-long skip behind.
  EXPECT_FALSE(d.deadline().has_value()) << "something still pending after the timeout";
  return r;
}

// Each row is decoded from a single feed, then checked against its expected keys.
TEST(KeyDecoderTable, DecodesEachCase) {
  for (const auto& c : cases()) {
    SCOPED_TRACE(c.what);
    Decoded r = decode({c.bytes});
    EXPECT_EQ(r.all(), c.keys);
    // A row not marked needs_timeout must be complete from feed() alone. A key in after_timeout
    // would mean the decoder held it back waiting for more bytes.
    if (!c.needs_timeout) {
      EXPECT_TRUE(r.after_timeout.empty()) << "waited for a timeout";
    }
  }
}

// Feeding one byte per call makes every multi-byte unit take the need_more path on each prefix.
// Only all() is compared, since a split can change nothing but when a key appears.
TEST(KeyDecoderTable, ByteByByteDecodesTheSame) {
  for (const auto& c : cases()) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> pieces;
    for (char b : c.bytes) pieces.emplace_back(1, b);
    EXPECT_EQ(decode(pieces).all(), c.keys);
  }
}

// cut runs from 1 to size-1, so both halves are non-empty and every boundary inside a sequence or
// UTF-8 character is tried.
TEST(KeyDecoderTable, EverySplitInTwoDecodesTheSame) {
  for (const auto& c : cases()) {
    for (std::size_t cut = 1; cut < c.bytes.size(); ++cut) {
      SCOPED_TRACE(std::string(c.what) + " cut at " + std::to_string(cut));
      EXPECT_EQ(decode({c.bytes.substr(0, cut), c.bytes.substr(cut)}).all(), c.keys);
    }
  }
}

// All complete cases in one stream: no case leaves state behind that changes
// the next one.
TEST(KeyDecoderTable, CasesBackToBackDecodeTheSame) {
  // Concatenating rows checks that no row leaves state behind. For example, "lone Esc" followed by
  // the Shift+Tab row would read as ESC ESC [ Z, one Alt-prefixed sequence that gives Shift+Tab
  // alone; that is why rows needing a timeout are skipped.
  std::string stream;
  std::vector<Key> expected;
  for (const auto& c : cases()) {
    if (c.needs_timeout) continue;
    stream += c.bytes;
    expected.insert(expected.end(), c.keys.begin(), c.keys.end());
  }
  Decoded r = decode({stream});
  // All keys must appear without a tick, because every included row is complete on its own.
  EXPECT_EQ(r.at_once, expected);
  EXPECT_TRUE(r.after_timeout.empty());
}

// Random streams built from the bytes sequences are made of: any split
// decodes the same, and no control byte ever comes out as a character.
TEST(KeyDecoderRandom, SplitsAgreeAndNoControlBytesLeak) {
  // The alphabet holds bytes that start sequences, parameter bytes, final bytes, control bytes and
  // UTF-8 pieces. Characters that appear more than once are drawn more often.
  const std::string alphabet = "\x1b\x1b\x1b[[O;;0123456789~^$@<MmAZPuk\r\n\x7f\x01" "a\xc3\xa7\xe2\x96\x91\x80\xff";
  // A fixed seed makes every round repeat exactly, and failures report the round number so it can
  // be rerun.
  std::mt19937 rng(2009);
  for (int round = 0; round < 2000; ++round) {
    std::string bytes;
    // Streams are 1 to 24 bytes long.
    std::size_t n = rng() % 24 + 1;
    for (std::size_t i = 0; i < n; ++i) bytes += alphabet[rng() % alphabet.size()];
    std::vector<std::string> pieces;
    for (std::size_t i = 0; i < bytes.size();) {
      // Pieces are 1 to 4 bytes long. The last piece may be shorter, because substr stops at the
      // end of the string.
      std::size_t len = rng() % 4 + 1;
      pieces.push_back(bytes.substr(i, len));
      i += len;
    }
    Decoded whole = decode({bytes});
    Decoded split = decode(pieces);
    // ASSERT stops at the first bad round, so one failure does not flood the log with later
    // rounds.
    ASSERT_EQ(split.all(), whole.all()) << "round " << round;
    for (const Key& k : whole.all()) {
      // Control bytes must only ever become Enter, Tab, Backspace, Ctrl+letter or nothing, never a
      // character key.
      ASSERT_FALSE(k.is_char() && (k.ch < 0x20 || k.ch == 0x7F)) << "round " << round;
    }
  }
}

// Each test gets a fresh decoder. The helpers return only the keys produced by that one call, so
// each step's output is checked on its own.
class KeyDecoderTiming : public ::testing::Test {
 protected:
  std::vector<Key> feed(std::string_view bytes, std::int64_t now) {
    std::vector<Key> out;
    d_.feed(bytes, now, out);
    return out;
  }
  std::vector<Key> tick(std::int64_t now) {
    std::vector<Key> out;
    d_.tick(now, out);
    return out;
  }
  KeyDecoder d_;
  // The single plain Esc key that a settled lone ESC gives.
  const std::vector<Key> esc_{Key::plain(KeyCode::kEsc)};
};

// Traces the deadline: ESC arrives at 1000, so the deadline is 1200. tick(1199) is still before
// it, and tick(1200) settles because the check is now_ms >= deadline.
TEST_F(KeyDecoderTiming, LoneEscIsPendingUntilTheTimeoutThenDelivered) {
  EXPECT_FALSE(d_.deadline().has_value());
  EXPECT_TRUE(feed("\x1b", 1000).empty());
  ASSERT_TRUE(d_.deadline().has_value());
  EXPECT_EQ(*d_.deadline(), 1000 + KeyDecoder::kEscTimeoutMs);
  EXPECT_TRUE(tick(1199).empty());
  EXPECT_EQ(tick(1200), esc_);
  EXPECT_FALSE(d_.deadline().has_value());
  // Once settled, nothing is pending, so a later tick gives nothing.
  EXPECT_TRUE(tick(5000).empty());
}

TEST_F(KeyDecoderTiming, LetterJustInsideTheTimeIsAnAltChord) {
  EXPECT_TRUE(feed("\x1b", 0).empty());
  // 199 is before the deadline of 200, so the ESC is still open and ESC r decodes as one Alt
  // chord.
  EXPECT_EQ(feed("r", 199), std::vector<Key>{Key::alt('R')});
}

TEST_F(KeyDecoderTiming, LetterAtTheTimeoutIsEscThenTheLetter) {
  // The caller did not tick: feeding settles the old ESC first.
  EXPECT_TRUE(feed("\x1b", 0).empty());
  // At 200 the old ESC is due, so feed() settles it as Esc before appending 'r'. The 'r' then
  // arrives as an ordinary character.
  EXPECT_EQ(feed("r", 200), (std::vector<Key>{Key::plain(KeyCode::kEsc), Key::character('r')}));
}

// Each feed moves last_byte_ms_ forward. After "[" at 150 the deadline is 350; after "1;5" at 300
// it is 500, so "D" at 450 still completes Ctrl+Left.
TEST_F(KeyDecoderTiming, TheTimeRunsFromTheNewestByte) {
  EXPECT_TRUE(feed("\x1b", 0).empty());
  EXPECT_TRUE(feed("[", 150).empty());
  EXPECT_EQ(*d_.deadline(), 350);
  EXPECT_TRUE(feed("1;5", 300).empty());
  EXPECT_EQ(feed("D", 450), std::vector<Key>{Key::plain(KeyCode::kCtrlLeft)});
  EXPECT_FALSE(d_.deadline().has_value());
}

// The tick drops the unfinished "ESC [ 1 ;". The later "5A" starts afresh, so it is plain text and
// not the rest of Ctrl+Up.
TEST_F(KeyDecoderTiming, TimedOutPartialSequenceIsDroppedAndLaterBytesAreText) {
  EXPECT_TRUE(feed("\x1b[1;", 0).empty());
  EXPECT_TRUE(tick(200).empty());
  EXPECT_FALSE(d_.deadline().has_value());
  EXPECT_EQ(feed("5A", 250), (std::vector<Key>{Key::character('5'), Key::character('A')}));
}

// Complete units ahead of a trailing ESC are handed out at once; only the ESC waits for the tick.
TEST_F(KeyDecoderTiming, CompleteKeysBeforeAPendingEscComeOutAtOnce) {
  EXPECT_EQ(feed("a\x1b[B\x1b", 0),
            (std::vector<Key>{Key::character('a'), Key::plain(KeyCode::kDown)}));
  EXPECT_EQ(tick(200), esc_);
}

// The 42-byte start passes kMaxSequence, so the parser consumes 32 bytes and sets skipping_, and
// the rest is eaten by skip_long_sequence. The second feed is skipped whole, and '~' ends the
// skip, so only 'z' comes out.
TEST_F(KeyDecoderTiming, OverLongSequenceIsSkippedAcrossFeeds) {
  EXPECT_TRUE(feed("\x1b[" + std::string(40, '9'), 0).empty());
  EXPECT_TRUE(feed(std::string(40, '9'), 10).empty());
  EXPECT_EQ(feed("~z", 20), std::vector<Key>{Key::character('z')});
}

// With pending_ empty but skipping_ set, deadline() still gives a time, so the tick runs
// decode(true), which clears skipping_. Digits fed afterwards are characters rather than more of
// the skipped sequence.
TEST_F(KeyDecoderTiming, OverLongSequenceEndsAtTheTimeout) {
  EXPECT_TRUE(feed("\x1b[" + std::string(40, '9'), 0).empty());
  EXPECT_TRUE(tick(200).empty());
  EXPECT_EQ(feed("12", 300), (std::vector<Key>{Key::character('1'), Key::character('2')}));
}

// Without reset, "~" would complete Ins. After reset the "~" stands alone and is a character.
TEST_F(KeyDecoderTiming, ResetForgetsPendingBytes) {
  EXPECT_TRUE(feed("\x1b[2", 0).empty());
  d_.reset();
  EXPECT_FALSE(d_.deadline().has_value());
  EXPECT_EQ(feed("~", 10), std::vector<Key>{Key::character('~')});
}

// Runs tmux for real: a pane copies its raw input to a file, send-keys types
// each key, and the bytes that arrive must decode to the key.
class KeyDecoderTmux : public ::testing::Test {
 protected:
  // Skips when tmux is absent. Directory and socket names carry the process id, so concurrent runs
  // use separate servers. The pane switches to raw mode with no echo, touches "ready", then copies
  // its input into "in".
  void SetUp() override {
    if (std::system("tmux -V > /dev/null 2>&1") != 0) GTEST_SKIP() << "tmux is not installed";
    dir_ = std::filesystem::temp_directory_path() / ("zep_keys_tmux_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir_);
    socket_ = "zep_keys_test_" + std::to_string(getpid());
    std::string pane = "stty raw -echo; touch " + (dir_ / "ready").string() + "; exec cat > " +
                       (dir_ / "in").string();
    ASSERT_EQ(tmux("new-session -d -x 80 -y 25 '" + pane + "'"), 0);
    // Waiting for "ready" ensures stty has run before any send-keys, so the bytes reach cat
    // unchanged.
    ASSERT_TRUE(wait_for([&] { return std::filesystem::exists(dir_ / "ready"); }));
  }
  void TearDown() override {
    // socket_ is still empty when SetUp skipped before creating a server, and then there is
    // nothing to kill or remove.
    if (socket_.empty()) return;
    (void)tmux("kill-server");
    std::filesystem::remove_all(dir_);
  }
  int tmux(const std::string& args) {
    // -L picks a private server socket, -f /dev/null ignores any user configuration, and env -u
    // TMUX lets this work from inside another tmux session.
    return std::system(("env -u TMUX tmux -L " + socket_ + " -f /dev/null " + args + " > /dev/null 2>&1").c_str());
  }
  template <class F>
  static bool wait_for(F done) {
    // Polls every 10 ms, 500 times.
    for (int i = 0; i < 500; ++i) {  // up to 5 s on a loaded machine
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }
  std::string received() {
    std::ifstream in(dir_ / "in", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // The bytes tmux writes for one send-keys name.
  std::string bytes_of(const std::string& name) {
    // The file only grows, so the bytes past the earlier size are this key's.
    std::size_t before = received().size();
    if (tmux("send-keys " + name) != 0) return "(send-keys failed)";
    // A key's bytes come in one write; wait for them, then a little more.
    if (!wait_for([&] { return received().size() > before; })) return "(nothing arrived)";
    // The extra 30 ms lets any trailing bytes of the same key arrive before the file is read
    // again.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    return received().substr(before);
  }
  std::filesystem::path dir_;
  std::string socket_;
};

TEST_F(KeyDecoderTmux, SendKeysArriveAsTheRightKeys) {
  const std::vector<std::pair<std::string, Key>> kKeys = {
      {"M-r", Key::alt('R')},
      {"M-=", Key::alt('=')},
      {"M-+", Key::alt('+')},
      {"M--", Key::alt('-')},
      {"M-1", Key::alt('1')},
      {"C-F12", Key::ctrl_function(12)},
      {"M-F2", Key::alt_function(2)},
      {"M-F5", Key::alt_function(5)},
      {"BTab", Key::plain(KeyCode::kShiftTab)},
      {"C-Left", Key::plain(KeyCode::kCtrlLeft)},
      {"C-Right", Key::plain(KeyCode::kCtrlRight)},
      {"C-Up", Key::plain(KeyCode::kCtrlUp)},
      {"C-Down", Key::plain(KeyCode::kCtrlDown)},
      {"C-Home", Key::plain(KeyCode::kCtrlHome)},
      {"C-End", Key::plain(KeyCode::kCtrlEnd)},
      {"C-PPage", Key::plain(KeyCode::kCtrlPgUp)},
      {"C-NPage", Key::plain(KeyCode::kCtrlPgDn)},
      {"S-F1", Key::function(1)},
      {"S-F11", Key::function(11)},
      {"M-Left", Key::plain(KeyCode::kCtrlLeft)},
      {"M-NPage", Key::plain(KeyCode::kCtrlPgDn)},
      {"Escape", Key::plain(KeyCode::kEsc)},
      {"Enter", Key::plain(KeyCode::kEnter)},
      {"C-j", Key::plain(KeyCode::kCtrlEnter)},
      {"Tab", Key::plain(KeyCode::kTab)},
      {"BSpace", Key::plain(KeyCode::kBackspace)},
      {"DC", Key::plain(KeyCode::kDel)},
      {"IC", Key::plain(KeyCode::kIns)},
      {"Home", Key::plain(KeyCode::kHome)},
      {"End", Key::plain(KeyCode::kEnd)},
      {"PPage", Key::plain(KeyCode::kPgUp)},
      {"NPage", Key::plain(KeyCode::kPgDn)},
      {"Up", Key::plain(KeyCode::kUp)},
      {"Down", Key::plain(KeyCode::kDown)},
      {"Left", Key::plain(KeyCode::kLeft)},
      {"Right", Key::plain(KeyCode::kRight)},
      {"C-a", Key::ctrl('A')},
  };
  std::vector<std::pair<std::string, Key>> all = kKeys;
  // F1 to F12 are added by loop, all expected as plain function keys.
  for (int n = 1; n <= 12; ++n) all.emplace_back("F" + std::to_string(n), Key::function(n));
  for (const auto& [name, key] : all) {
    SCOPED_TRACE(name);
    // decode() feeds the bytes at time 0 and then ticks, so "Escape", which arrives as a lone ESC,
    // settles through the timeout.
    EXPECT_EQ(decode({bytes_of(name)}).all(), std::vector<Key>{key});
  }
}

// key_name gives the readable names that PrintTo uses in failure messages.
TEST(KeyNames, ReadableNames) {
  EXPECT_EQ(key_name(Key::plain(KeyCode::kEnter)), "Enter");
  EXPECT_EQ(key_name(Key::alt('r')), "Alt+R");
  EXPECT_EQ(key_name(Key::function(5)), "F5");
  EXPECT_EQ(key_name(Key::ctrl_function(12)), "Ctrl+F12");
  EXPECT_EQ(key_name(Key::character('a')), "'a'");
  EXPECT_EQ(key_name(Key::character(0x87)), "'ç'");
  EXPECT_EQ(key_name(Key::mouse(3, 10)), "Mouse(3,10)");
  EXPECT_EQ(key_name(Key::plain(KeyCode::kCtrlLeft)), "Ctrl+Left");
}

// function_number() is nonzero only for plain F1 to F12: modified function keys and kShiftF give
// 0, which with_alt relies on when it tests the number.
TEST(KeyNames, FunctionNumberOnlyForPlainFunctionKeys) {
  EXPECT_EQ(Key::function(1).function_number(), 1);
  EXPECT_EQ(Key::function(12).function_number(), 12);
  EXPECT_EQ(Key::ctrl_function(12).function_number(), 0);
  EXPECT_EQ(Key::plain(KeyCode::kShiftF).function_number(), 0);
  EXPECT_EQ(Key::plain(KeyCode::kEnter).function_number(), 0);
}

}  // namespace
}  // namespace runtime::keys
