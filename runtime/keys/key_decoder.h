#pragma once
// Turns the bytes a terminal sends into Keys. Pure: bytes and the time they
// arrived go in, keys come out; it never reads a terminal or a clock.
//
// Forms understood (ESC is 0x1B, CSI is "ESC [", SS3 is "ESC O"; m is the
// xterm modifier parameter 1 + Shift 1 + Alt 2 + Ctrl 4 (+ Meta 8, read as Alt)):
//   CR                       Enter            LF (Ctrl+J)       Ctrl+Enter
//   TAB                      Tab              CSI Z             Shift+Tab
//   DEL, BS                  Backspace        0x01-0x1A others  Ctrl+letter
//   ESC (alone, see timing)  Esc              ESC x             Alt+x (x a letter,
//                                                               digit, '=', '+', '-')
//   CSI A-D / SS3 A-D        arrows           CSI 1;m A-D       Ctrl+arrows when m has Ctrl
//   CSI H F / SS3 H F        Home End         CSI 1;m H F       Ctrl+Home, Ctrl+End
//   CSI 1~ 7~ / 4~ 8~        Home / End       CSI 2~ 3~ 5~ 6~   Ins Del PgUp PgDn
//   CSI n;m~                 the same key with modifier m
//   SS3 a-d, CSI 5^ 6^ 7^ 8^ (rxvt) Ctrl+arrows, Ctrl+PgUp/PgDn/Home/End
//   SS3 P-S, CSI 1;m P-S     F1-F4            CSI [A-[E (Linux) F1-F5
//   CSI 11~-15~ 17~-21~ 23~ 24~                 F1-F12, with ;m for Shift/Ctrl/Alt
//   CSI n^ / n$ (rxvt)       Ctrl / Shift with the key n
//   SS3 j-y X M, SS3 m j-y   keypad * + , - . / 0-9 = Enter, with modifier m
//   CSI 27;m;c~, CSI c;m u   a character c with modifiers (xterm modifyOtherKeys,
//                            kitty): Ctrl+Enter, Alt+letter, Ctrl+letter
//   ESC ESC [ ..., ESC ESC O ...   the key with Alt (rxvt): Alt+F2, Alt+keypad "+";
//                            keys that have no Alt form arrive plain
// Alternatives (the README's key table): Alt with an arrow, Home, End, PgUp
// or PgDn (and Esc typed just before one) is Ctrl with that key, which the
// Linux console cannot send; Shift+F1 is F1 and Shift+F11 is F11, which
// desktop terminals keep for their help and full screen.
//   CSI < b;x;y M, CSI M bxy, CSI b;x;y M   mouse (SGR, X10, urxvt): a left-button
//                            press is Key::mouse(y-1, x-1); everything else is dropped
//   UTF-8 text               characters, as code-page-860 bytes; characters the
//                            page lacks are dropped
//   ESC before a control byte  Esc, then that byte's key (ESC CR is Esc, Enter)
// Anything else that starts with ESC (unknown sequences, Alt with other
// printable keys, bracketed-paste and focus reports) is swallowed whole and
// gives no key.
//
// Timing: a sequence is only complete when its last byte has arrived. When
// kEscTimeoutMs pass after the last byte without completing it, what is
// pending is settled: a lone ESC is Esc, "ESC O" is Alt+O, "ESC ESC" is two
// Escs, and an unfinished sequence or UTF-8 character is dropped.
//
// Invariants:
//  (1) Keys come out in the order their bytes came in.
//  (2) Feeding bytes in pieces gives the same keys as feeding them at once,
//      as long as no gap between pieces reaches kEscTimeoutMs.
//  (3) A malformed sequence is cut at the first byte that cannot belong to
//      it (a control byte, ESC, a byte above 0x7E); decoding resumes there.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/keys/key.h"

namespace runtime::keys {

class KeyDecoder {
 public:
  // A lone Esc is told from the start of a sequence within this time.
  static constexpr int kEscTimeoutMs = 200;

  // Decodes bytes that arrived at now_ms, appending finished keys to out.
  // Bytes still pending from an earlier call whose time is up are settled first.
  void feed(std::string_view bytes, std::int64_t now_ms, std::vector<Key>& out);
  // Settles what is pending once its time is up (now_ms >= deadline()).
  void tick(std::int64_t now_ms, std::vector<Key>& out);
  // When tick() must be called next; nullopt when nothing is pending.
  std::optional<std::int64_t> deadline() const;
  // Forgets anything pending (type-ahead being thrown away).
  void reset();

 private:
  // Decodes as much of pending_ as is complete; with timed_out, all of it.
  void decode(bool timed_out, std::vector<Key>& out);
  // Consumes the rest of an over-long sequence; returns bytes consumed.
  std::size_t skip_long_sequence(std::string_view s);

  std::string pending_;            // bytes of an unfinished key
  std::int64_t last_byte_ms_ = 0;  // arrival of the newest byte in pending_
  bool skipping_ = false;          // inside an over-long sequence
};

}  // namespace runtime::keys
