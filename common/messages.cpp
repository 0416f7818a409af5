#include "common/messages.h"

#include <algorithm>
#include <type_traits>

#include "common/diagnostics.h"
#include "common/utilities.h"
#include "common/windows.h"
#include "runtime/codepage/cp860.h"
#include "runtime/form/form.h"
#include "runtime/keys/key.h"

namespace zep {
namespace {

using runtime::Value;

// Characters the text shows on the screen (markup takes no column).
int shown_length(std::string_view text) {
  int n = 0;
  for (char c : XREP(text))
    if (c != kColour1 && c != kColour2 && c != kColour3 && c != kRepeat) ++n;
  return n;
}

int left_column(const MensOptions& o, int width) {
  if (const int* n = std::get_if<int>(&o.column)) return *n;
  if (const std::string* s = std::get_if<std::string>(&o.column)) {
    if (*s == "E") return 2;
    if (*s == "C") return (80 - width) / 2;
  }
  return 75 - width;
}

bool centred(const MensOptions& o) {
  const std::string* s = std::get_if<std::string>(&o.column);
  return s != nullptr && *s == "C";
}

// Room a prompt's field takes after the text.
int field_room(const MensOptions& o) {
  if (o.variable == nullptr) return 0;
  const Value& v = *o.variable;
  if (const std::string* s = std::get_if<std::string>(&v)) return static_cast<int>(s->size());
  if (runtime::is_number(v)) return o.width > 0 ? o.width : 10;
  if (runtime::is_date(v)) return 10;
  return 1;
}

void status_message(Context& ctx, std::string_view text, const MensOptions& o) {
  ESCRJAN(ctx, 0, "");
  ESCRLCOL(ctx, 0, 0, centred(o) ? CENTER(text) : 1, text);
  ctx.console.screen().show_cursor(true);
}

// Pads the text with blanks so that it covers the window's text area.
std::string covering(std::string_view text, WindowKind kind, int width, int lines) {
  const int row_width = kind == WindowKind::kPlain ? width + 1 : width - 1;
  std::string out(text);
  const int missing = row_width * lines - shown_length(text);
  if (missing > 0) out.append(static_cast<std::size_t>(missing), ' ');
  return out;
}

// Mode 2: waits for a key whose upper case is among the accepted letters and
// returns it as the accepted letters write it. Without accepted letters any
// key ends the wait (and gives an empty text) rather than none ever.
std::string wait_for_letter(Context& ctx, std::string_view accepted) {
  for (;;) {
    const runtime::keys::Key key = ctx.console.read_key();
    if (accepted.empty()) return std::string();
    if (!key.is_char()) continue;
    const std::uint8_t up = runtime::codepage::upper(key.ch);
    for (char a : accepted)
      if (runtime::codepage::upper(static_cast<std::uint8_t>(a)) == up) return std::string(1, a);
  }
}

// Mode 4: edits the variable at (row, col) with the picture; Esc empties it.
Value prompt_value(Context& ctx, const MensOptions& o, int row, int col) {
  if (o.variable == nullptr) return std::string();
  Value& var = *o.variable;
  runtime::form::Field field;
  field.row = row;
  field.col = col;
  field.var = runtime::form::Var::of(var);
  field.picture = o.picture;
  field.width = o.width;
  field.valid = [&]() -> runtime::form::Verdict { return o.valid ? o.valid(var) : NDA(var); };
  runtime::form::ReadOptions options;
  options.colours = runtime::terminal::parse_colour_set(ctx.colours.colour_set);
  const runtime::form::ReadResult r = runtime::form::read_field(ctx.console, std::move(field), options);
  if (r.exit == runtime::form::Exit::kEsc) {
    std::visit(
        [](auto& v) {
          using T = std::decay_t<decltype(v)>;
          v = T{};
        },
        var);
  }
  return var;
}

// A framed message's text (padded as the sizing rule says) and geometry.
struct MessageWindow {
  std::string text;
  int width = 0;  // W: the slot's right column is left + W
  int lines = 1;
  int left = 0;
};

MessageWindow message_window(std::string_view given, int mode, WindowKind kind, const MensOptions& o) {
  MessageWindow w;
  w.text = std::string(given);
  if (mode == 4) w.text.append(static_cast<std::size_t>(field_room(o)), ' ');
  w.lines = std::max(o.lines, 1);
  w.width = static_cast<int>(w.text.size()) + 2;
  if (w.lines > 1) {
    w.width = w.width / w.lines + 1;
    // The rows hold what they can; a text the rule leaves one column short
    // of its rows gets the column, or its end would fall on the frame.
    const auto room = [&] { return (kind == WindowKind::kPlain ? w.width + 1 : w.width - 1) * w.lines; };
    const int shown = shown_length(w.text);
    if (shown > room()) ++w.width;
    int pad = w.lines * w.width - static_cast<int>(w.text.size());
    if (pad > w.lines) pad -= w.lines + 1;
    pad = std::min(pad, room() - shown);  // blanks past the rows would cut the frame
    if (pad > 0) w.text.append(static_cast<std::size_t>(pad), ' ');
  }
  w.left = left_column(o, w.width);
  return w;
}

// Opens the message slot (or, for a progress note matching the kept window
// still open, reuses it), writes the text and remembers the window.
void show_message_window(Context& ctx, const MessageWindow& w, int mode, WindowKind kind, const MensOptions& o) {
  const bool kept = mode == 3 && ctx.windows.TAM_OLD == w.width && ctx.windows.NL_OLD == w.lines && ctx.windows.CONT_OLD == kind &&
                    ctx.windows.message_slot == o.slot && is_open(ctx, o.slot);
  if (!kept) {
    DEFINEJAN(ctx, o.slot, ctx.colours.COR_TEL1, ctx.colours.COR_TEL2, ctx.colours.COR_TEL2, o.row, w.left, o.row + w.lines + 1,
              w.left + w.width, kind);
    ABREJAN(ctx, o.slot);
  }
  ESCRJAN(ctx, o.slot, covering(w.text, kind, w.width, w.lines));
  ctx.windows.TAM_OLD = w.width;
  ctx.windows.NL_OLD = w.lines;
  ctx.windows.CONT_OLD = kind;
  ctx.windows.message_slot = o.slot;
}

}  // namespace

void MENS(Context& ctx) { ESCRJAN(ctx, 0, ""); }

runtime::Value MENS(Context& ctx, int code, std::string_view given, const MensOptions& o) {
  CallFrame frame(ctx, "MENS", __LINE__, __FILE__);
  if (given.empty()) {
    MENS(ctx);
    return std::string();
  }
  auto& screen = ctx.console.screen();
  screen.show_cursor(false);
  const auto kind = static_cast<WindowKind>(code / 10);
  const int mode = code % 10;
  if (mode == 0) {
    status_message(ctx, given, o);
    return std::string();
  }
  const MessageWindow w = message_window(given, mode, kind, o);
  show_message_window(ctx, w, mode, kind, o);
  if (!(mode == 3 && o.keep_typeahead)) ctx.console.clear_typeahead();

  Value result = std::string();
  frame.at(__LINE__);
  switch (mode) {
    case 1:
      BEEP_ERRO(ctx);
      ctx.console.read_key();
      break;
    case 2:
      result = wait_for_letter(ctx, o.accepted);
      break;
    case 4:
      result = prompt_value(ctx, o, o.row, w.left + static_cast<int>(given.size()) + 1);
      break;
    default:
      break;
  }
  if (mode != 3) FECHAJAN(ctx, o.slot);
  screen.show_cursor(true);
  return result;
}

runtime::Value MENS(Context& ctx, MessageMode mode, std::string_view text, const MensOptions& options) {
  const int kind = static_cast<int>(WindowKind::kFramed);
  const int code = mode == MessageMode::kStatusLine ? 0 : 10 * kind + static_cast<int>(mode);
  return MENS(ctx, code, text, options);
}

std::string fit_name(std::string_view prefix, std::string_view name, std::string_view suffix, std::size_t room) {
  std::string shown(name);
  const std::size_t fixed = prefix.size() + suffix.size();
  if (fixed + shown.size() > room && room > fixed + 3)
    shown = "..." + shown.substr(shown.size() - (room - fixed - 3));
  return std::string(prefix) + shown + std::string(suffix);
}

void close_message_window(Context& ctx) {
  FECHAJAN(ctx, kMessageSlot);
  ctx.windows.TAM_OLD = 0;
}

void BEEP_ERRO(Context& ctx, int times) {
  for (int i = 0; i < times; ++i)
    for (int hz : {300, 499, 300, 499}) ctx.console.tone(hz, 1);
}

bool NDA(const runtime::Value&) { return true; }

}  // namespace zep
