#pragma once
// Messages: the status line, framed message windows and the one-value prompt;
// the error beep.
//
// MENS takes a two-digit code: the tens digit is the window kind (the program
// uses 1, a frame around the text), the units digit the mode:
//   0  text on the status line; nothing waits
//   1  framed message; error beep; waits for any key; closes
//   2  framed message; waits for one of the accepted letters; closes; returns it
//   3  framed message left open (a progress note); returns at once
//   4  framed prompt: the text and an entry field for one variable; closes;
//      returns the value
// A mode-3 message of the same width, lines and kind as the window MENS last
// opened, while that window is still open, is written into it without
// reopening (the memo TAM_OLD, NL_OLD, CONT_OLD; closing the window or setting
// TAM_OLD to 0 forgets it).
//
// Window size: W = text length + 2; with L lines W = INT(W / L) + 1 and the
// text rows are W - 1 characters wide, so callers cut multi-line texts in
// pieces of that width. The window's text area is always covered (the text is
// padded with blanks), so nothing of the screen under it shows through.

#include <functional>
#include <string>
#include <string_view>
#include <variant>

#include "common/context.h"
#include "runtime/base/value.h"

namespace zep {

struct MensOptions {
  int row = 20;
  // A column number, "C" centred, "E" column 2; anything else (or nothing):
  // the window ends at column 75.
  std::variant<std::monostate, int, std::string> column{};
  int lines = 1;
  std::string accepted{};                 // mode 2: the letters that end the wait
  runtime::Value* variable = nullptr;   // mode 4: the variable to edit
  int width = 0;                        // mode 4: room of a number (0: its default text form)
  std::string picture = "@KS";          // mode 4
  std::function<bool(const runtime::Value&)> valid{};  // mode 4: checked on leaving; empty = NDA
  int slot = kMessageSlot;
  // Mode 3 beside an entry being typed (an asset's description): the keys
  // already typed are the entry's and are not discarded.
  bool keep_typeahead = false;
};

// The units digit of a MENS code, by name.
enum class MessageMode : int {
  kStatusLine = 0,  // text on the status line
  kWaitKey = 1,     // framed; beep; any key closes
  kWaitLetter = 2,  // framed; one of the accepted letters closes
  kKeepOpen = 3,    // framed and left open (progress)
  kPrompt = 4,      // framed prompt for one variable
};

// Clears the status line.
void MENS(Context& ctx);
// The message; returns the letter (mode 2), the value (mode 4) or an empty
// text. An empty text only clears the status line.
runtime::Value MENS(Context& ctx, int code, std::string_view text, const MensOptions& options = {});

// MENS with the program's window kind (framed around, code 1x) in this
// mode; kStatusLine writes the status line (code 0).
runtime::Value MENS(Context& ctx, MessageMode mode, std::string_view text, const MensOptions& options = {});

// prefix + name + suffix, the name cut from the left ("...") so that the
// whole fits `room` columns: a long path keeps its end, where its file is.
std::string fit_name(std::string_view prefix, std::string_view name, std::string_view suffix, std::size_t room);

// Closes the message window and forgets it (TAM_OLD), so that the next
// progress note opens a fresh one.
void close_message_window(Context& ctx);

// The error beep: 300, 499, 300, 499 Hz for one tick each, `times` times.
void BEEP_ERRO(Context& ctx, int times = 1);

// The default validation of prompts: always true.
bool NDA(const runtime::Value& value);

}  // namespace zep
