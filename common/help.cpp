/*
 * Shows a help text looked up by key in table 45 inside a window on slot 8, with a scrollable
 * read-only view. TXT_HELP upper-cases the key, fetches the memo through find_text, and splits it
 * with help_lines. It then sizes the window to at most 13 lines and runs view until Esc.
 * HelpRequest holds LTOHELP for the whole request, so a help request made while one is showing
 * returns at once. Its destructor also undoes the table and window changes on every way out.
 * MOSTRA_HELP picks the key, from a four-item list or from the caller's choice.
 */
#include "common/help.h"

#include <algorithm>
#include <cstdio>

#include "common/diagnostics.h"
#include "common/dialogs.h"
#include "common/windows.h"
#include "runtime/codepage/cp860.h"
#include "runtime/table/table.h"
#include "store/ROTIRUR.h"

namespace zep {
namespace {

using runtime::Value;
using runtime::codepage::cp860;
using runtime::keys::Key;
using runtime::keys::KeyCode;

// Table number and window slot used for help, line width of the memo, and the most lines the
// window shows at once.
constexpr int kHelpTable = 45;
constexpr int kHelpSlot = 8;
constexpr int kLineWidth = 52;
constexpr int kMaxLines = 13;

// Clears LTOHELP, closes the table and the window and selects the table
// that was current, whichever way the request ends.
class HelpRequest {
 public:
  explicit HelpRequest(Context& ctx) : ctx_(ctx), selected_(ctx.engine.selected()) { ctx_.declaration.LTOHELP = true; }
  // Runs on every return path of TXT_HELP, including the blank-key alert and a missing text. It
  // closes the table, reselects the table that was current, closes the window, and only then
  // clears LTOHELP.
  ~HelpRequest() {
    note_unmended(ctx_, ctx_.engine.area(kHelpTable).close(), "help table closed after reading: nothing was written to it");
    ctx_.engine.select(selected_);
    FECHAJAN(ctx_, kHelpSlot);
    ctx_.declaration.LTOHELP = false;
  }
  HelpRequest(const HelpRequest&) = delete;
  HelpRequest& operator=(const HelpRequest&) = delete;

 private:
  Context& ctx_;
  int selected_;
};

// The memo of `key`, nullopt when the table or the key is missing.
std::optional<std::string> find_text(Context& ctx, const std::string& key) {
  const bool progress = ctx.folders.MOS_MENS;
  ctx.folders.MOS_MENS = false;
  const bool opened = ABERTURA(ctx, kHelpTable);
  ctx.folders.MOS_MENS = progress;
  runtime::table::WorkArea& area = ctx.engine.area(kHelpTable);
  if (!opened || !area.used()) return std::nullopt;
  // Selecting the help table changes the current table; HelpRequest's destructor selects the one
  // before.
  ctx.engine.select(kHelpTable);
  std::string padded = key;
  padded.resize(10, ' ');
  runtime::Result<bool> found = area.seek(Value(padded));
  if (!found || !*found) return std::nullopt;
  runtime::Result<Value> text = area.get("TEXTO");
  if (!text || !runtime::is_text(*text)) return std::nullopt;
  return std::get<std::string>(*text);
}

// The read-only viewer over rows 2..n+1, columns 1..63.
void view(Context& ctx, const std::vector<std::string>& lines, int n) {
  runtime::terminal::Screen& s = ctx.console.screen();
  const runtime::terminal::Attr attr = runtime::terminal::parse_colour_pair(ctx.colours.COR_2_CLI).value_or(31);
  const int last_top = std::max(0, static_cast<int>(lines.size()) - n);
  int top = 0;
  const bool cursor = s.cursor_visible();
  s.show_cursor(false);
  for (;;) {
    for (int r = 0; r < n; ++r) {
      const std::size_t i = static_cast<std::size_t>(top + r);
      std::string line = i < lines.size() ? lines[i] : std::string();
      line.resize(63, ' ');
      s.write(2 + r, 1, line, attr);
    }
    const Key key = ctx.console.read_key();
    if (key.is(KeyCode::kEsc)) break;
    switch (key.code) {
      case KeyCode::kUp:
        top = std::max(0, top - 1);
        break;
      case KeyCode::kDown:
        top = std::min(last_top, top + 1);
        break;
      case KeyCode::kPgUp:
        top = std::max(0, top - n);
        break;
      case KeyCode::kPgDn:
        top = std::min(last_top, top + n);
        break;
      case KeyCode::kHome:
      case KeyCode::kCtrlPgUp:
        top = 0;
        break;
      case KeyCode::kEnd:
      case KeyCode::kCtrlPgDn:
        top = last_top;
        break;
      default:
        break;  // Alt+P prints nothing; other keys are ignored
    }
  }
  s.show_cursor(cursor);
}

}  // namespace

// A "\r" or a byte 0x8d ends a line, together with a "\n" right after it; a lone "\n" also ends a
// line. Byte 0x1a is dropped. Longer lines are cut hard every 52 bytes. Trailing blank lines are
// removed, so "ab\r\ncd\r\n\r\n" gives "ab" and "cd".
std::vector<std::string> help_lines(std::string_view memo) {
  std::vector<std::string> lines;
  std::string line;
  const auto flush = [&] {
    while (line.size() > static_cast<std::size_t>(kLineWidth)) {
      lines.push_back(line.substr(0, kLineWidth));
      line.erase(0, kLineWidth);
    }
    lines.push_back(line);
    line.clear();
  };
  for (std::size_t i = 0; i < memo.size(); ++i) {
    const char c = memo[i];
    if (c == '\r' || c == '\x8d') {
      if (i + 1 < memo.size() && memo[i + 1] == '\n') ++i;
      flush();
    } else if (c == '\n') {
      flush();
    } else if (c != '\x1a') {
      line += c;
    }
  }
  // Text after the last line break becomes a line only if it is not empty.
  if (!line.empty()) flush();
  while (!lines.empty() && lines.back().find_first_not_of(' ') == std::string::npos) lines.pop_back();
  return lines;
}

void TXT_HELP(Context& ctx, std::string_view key) {
  // Set while help is already showing, so a nested request returns before touching the screen.
  if (ctx.declaration.LTOHELP) return;
  HelpRequest request(ctx);
  std::string upper = runtime::codepage::upper(key);
  // The prefix is removed only at the very start of the key.
  if (upper.rfind("M->", 0) == 0) upper.erase(0, 3);
  if (upper.find_first_not_of(' ') == std::string::npos) {
    ALERT(ctx, cp860(" Help não encontrado..."), {"Ok"});
    return;
  }
  const std::optional<std::string> text = find_text(ctx, upper);
  if (!text) return;
  const std::vector<std::string> lines = help_lines(*text);
  int n = static_cast<int>(lines.size());
  // A memo longer than 13 lines is scrolled in 13 rows. An empty one, where help_lines returned
  // nothing, also gets 13 rows rather than 0.
  if (n > kMaxLines || n < 1) n = kMaxLines;
  // The window spans rows 1 to n + 2. Its top row holds the heading, its bottom row the footer,
  // and view uses rows 2 to n + 1 between them.
  DEFINEJAN(ctx, kHelpSlot, ctx.colours.COR_TEL1, ctx.colours.COR_TEL2, ctx.colours.COR_TEL2, 1, 0, n + 2, 64,
            WindowKind::kFramedEdge);
  ABREJAN(ctx, kHelpSlot);
  runtime::terminal::Screen& s = ctx.console.screen();
  const auto colour = static_cast<runtime::terminal::Attr>(ctx.colours.COR_TEL2);
  s.write(1, 2, "   H E L P       ", colour);
  s.write(n + 2, 35, " <ALT P>  Imprime este HELP", colour);
  view(ctx, lines, n);
}

// A choice of 0 first asks with ESC_OPCAO on slot 6: four items, row offset 1, and the list closed
// afterwards. Choice 1 shows "GERAL", 2 the page key, 3 the field, and 4 "FUNCOES". Any other
// value, including 0 after Esc, shows nothing. The cursor's visibility is restored at the end.
void MOSTRA_HELP(Context& ctx, int choice, int page, std::string_view field) {
  const bool cursor = ctx.console.screen().cursor_visible();
  if (choice == 0) {
    ctx.choice.OPCOES = "GTCF";
    ctx.choice.POSVER = 1;
    choice = ESC_OPCAO(ctx, 6, 4, 3, 7, 1, 1, 0);
  }
  ctx.console.screen().show_cursor(true);
  char tela[8];
  // Clamping to 0..99 keeps "TELA" plus two digits and the terminator within 8 bytes; page 3 gives
  // "TELA03".
  std::snprintf(tela, sizeof tela, "TELA%02d", std::clamp(page, 0, 99));
  switch (choice) {
    case 1:
      TXT_HELP(ctx, "GERAL");
      break;
    case 2:
      TXT_HELP(ctx, tela);
      break;
    case 3:
      TXT_HELP(ctx, field);
      break;
    case 4:
      TXT_HELP(ctx, "FUNCOES");
      break;
    default:
      break;
  }
  ctx.console.screen().show_cursor(cursor);
}

// Same as TXT_HELP with the field as key, including the blank-key alert and the return at once
// during a nested request.
void MOS_HELP(Context& ctx, std::string_view field) { TXT_HELP(ctx, field); }

}  // namespace zep
