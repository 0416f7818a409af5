#pragma once
// Modal button dialogs and the two choice lists.
//
// AVISOSN and ALERT show a framed box in the middle of our own screen: the
// message lines (a ";" inside a text starts a new line; a line longer than 50
// characters wraps), a row of push buttons centred along the bottom, a
// shadow. Left, Right, Tab and Shift+Tab move between the buttons; Enter
// presses the current one, a button's hot letter (marked "&" in its caption)
// presses it, and so does a left click on it; Esc closes the dialog without a
// button. The screen under the box, the cursor's place and its visibility
// come back as they were.
//
// ESC_OPCAO and ESC_ITEM pick an item of a list the caller has already
// written, one item per row, into a window slot.
//
// All texts are code-page-860 bytes.

#include <string>
#include <string_view>
#include <vector>

#include "common/context.h"

namespace zep {

// The message as a list of lines; each may hold ";" breaks.
using MessageLines = std::vector<std::string>;

// The buttons of AVISOSN.
enum class DialogKind : int {
  kOk = 0,           // "Ok"
  kYesNo = 2,        // "Sim", "Nao" (any kind not named here too)
  kYesNoIgnore = 3,  // "Sim", "Nao", "Ignore"
};

// The buttons of the kind. Returns 'S' for the first button, 'N' for the second or when the
// dialog is closed, 'I' for the third.
char AVISOSN(Context& ctx, const MessageLines& message, DialogKind kind = DialogKind::kYesNo);
char AVISOSN(Context& ctx, std::string_view message, DialogKind kind = DialogKind::kYesNo);

// The number of the button pressed (from 1), 0 when closed without one.
// Without buttons the dialog shows "&Fechar". A title, when given, stands in
// the top border.
int ALERT(Context& ctx, const MessageLines& message, const std::vector<std::string>& buttons = {},
          std::string_view title = {});
int ALERT(Context& ctx, std::string_view message, const std::vector<std::string>& buttons = {},
          std::string_view title = {});

// The highlight list: items 1 to last on window rows item + row_offset; the
// current one (POSVER) is shown in COR_ESCOL over `width` characters from
// `column`. Arrows, Home and End move; Enter picks; a hot letter of OPCOES
// picks at once; Esc gives 0. With descriptions (describe 1) the status line
// shows MENSMENU of the current item. Leaves the item in POSVER and ULTPOS,
// closes slot 10 and, with close 1, the list's slot. Returns POSVER.
int ESC_OPCAO(Context& ctx, int slot, int last, int column, int width, int row_offset = 0, int close = 0,
              int describe = 0);

// The marker list: a "*" at window row item + row_offset, column `column`,
// moved by Up, Down, Home and End (no wrapping). Enter returns the item, Esc 0.
int ESC_ITEM(Context& ctx, int slot, int last, int column, int row_offset, int start);

// What the dialogs show: lines to show and captions split out, for tests and
// the diagnostics list. A caption's "&" marks the letter after it.
struct ButtonCaption {
  std::string text;  // without the "&"
  char hot = 0;      // upper-case hot letter, 0 for none
};
ButtonCaption parse_caption(std::string_view caption);
// Splits at ";" and wraps lines longer than 50 characters at the last blank
// (or at 50 when there is none). A ";" that dialog_data marked stays text.
std::vector<std::string> dialog_lines(const MessageLines& message);

// Data put into a dialog text (a folder or file name, a system's reason, a
// taxpayer's name): its ";" are shown as they are and start no new line.
// The mark is a control byte no name or text of the program holds.
constexpr char kDataSemicolon = '\x1F';
std::string dialog_data(std::string_view text);

}  // namespace zep
