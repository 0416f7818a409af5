#pragma once
// Start-up: from a bare process to the menu loop. Settles the terminal
// number and the folders, loads (creating on a terminal's first run) the
// terminal's colours, settings and printer row, draws the start-up screen,
// registers the working folder in the terminal's folder list and opens the
// general tables.
//
// Folders. Paths are absolute POSIX paths and keep their case everywhere
// (CONFIG, DIRAR<nn>, the context's variables); the separator is "/". A
// relative DIR2009 is taken from the current folder.
//
// The environment (TERMINAL, DIR2009, USUAR, EQUIP) is read through
// ctx.system.environment when set, so that tests never touch the process's own.

#include <string>
#include <string_view>

#include "common/context.h"

namespace zep {

// The value of an environment variable through ctx.system.environment (the
// process's environment when that is empty); "" when unset.
std::string environment_value(Context& ctx, std::string_view name);

// The terminal number an argument names: its numeric value (leading digits
// after blanks, as VAL reads them) with two digits; "00" for text that is not
// a number and for values above 99, which two digits cannot hold.
std::string terminal_from_argument(std::string_view argument);

// Steps 1 to 6: start values, conventions (Ctrl+F12 bound to the
// diagnostics list), the window slots, the definitions folder and the
// terminal number (TERMINAL wins over the argument; without either,
// QUAL_USUR). Returns the terminal number, also left in NUSU. The colours
// (CRIACOR) follow in start_up, once the definitions folder is known to be
// writable.
std::string INICIOSIS(Context& ctx, std::string argument);

// "00" when the current folder is not on a network file system; otherwise
// the number the user enters or confirms in a one-line prompt (Esc: "00").
std::string QUAL_USUR(Context& ctx);

// Loads the terminal's CORES row into the seventeen colour variables,
// appending the row with the defaults when it is missing; closes CORES.
// When the row cannot be read or added the default colours stay.
void CRIACOR(Context& ctx);

// Opens CONFIG, positions it on the terminal's row (appending the
// new-terminal row when there is none) and copies the settings. False only
// when CONFIG cannot be opened: held by another workstation ("Arquivo de
// configuraçao sendo usado no momento") or damaged or unreadable (the
// store's dialog). Leaves CONFIG the current table.
bool CONFIGURA(Context& ctx, std::string_view terminal);

// The start-up screen: the background in COR_ENCH_C, the title screen in
// slot 7 and the title box in slot 2 with `program`, " Versão " and VERSAO.
void MOS_JAN(Context& ctx, std::string_view program);

// All start-up steps up to the opening of the register (step 20). False
// when the program must end (CONFIG cannot be opened, the definitions folder
// cannot be written); the user has been told why.
bool start_up(Context& ctx, const std::string& argument);

// The print-selection option lists and their limits (step 19).
void set_print_lists(Context& ctx);

}  // namespace zep
