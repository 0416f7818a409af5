#pragma once
// Help texts from the installation's table HELPATXT (table 45, definitions
// folder, HELPATXT.dbf with its memo HELPATXT.dbt): one text per key, "GERAL"
// the general help, "TELA" and a two-digit page number a page's, a field's
// name that field's, "FUNCOES" the function keys.
//
// A text is shown read-only in window slot 8 at the top of the screen (rows
// 1 to n + 2, columns 0 to 64, n the text's lines, at most 13), under the
// title "   H E L P       " in its top border; the arrows, PgUp, PgDn, Home
// and End scroll, Esc leaves, Alt+P prints nothing.
//
// LTOHELP is set while a text shows, so that a request made meanwhile is
// ignored; it is cleared on every way out, whatever happened. F12 needs only
// HELPATXT, which the installation holds.

#include <string>
#include <string_view>
#include <vector>

#include "common/context.h"

namespace zep {

// Shows the help text of `key` (case does not matter). Nothing shows when
// HELPATXT or its memo is missing or the key is not in it; an empty key
// gives the dialog " Help não encontrado...".
void TXT_HELP(Context& ctx, std::string_view key);

// The help chooser's choices: 1 general help, 2 the help of page `page`,
// 3 the help of `field` (its name, without a leading "M->"), 4 the function
// keys; 0 first asks which with a choice list in slot 6, which the caller
// has drawn as the help drop-down.
void MOSTRA_HELP(Context& ctx, int choice, int page, std::string_view field);

// F12: the help of the field under the cursor.
void MOS_HELP(Context& ctx, std::string_view field);

// A memo's text as the viewer shows it: lines split at line ends (CR LF, LF,
// the soft return 0x8D 0x0A) and wrapped at 52 characters.
std::vector<std::string> help_lines(std::string_view memo);

}  // namespace zep
