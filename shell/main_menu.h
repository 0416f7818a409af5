#pragma once
// The main menu: the pull-down menu bar of the program, its dispatcher and
// the exit commands. The loop shows the menu, runs the chosen command by its
// two-digit code and shows the menu again, with the pull-down of the last
// command current, until an exit command ends the program.

#include <string>

#include "common/context.h"
#include "runtime/menu/menu_bar.h"

namespace zep {

// The text every command of a later version shows in a message window.
inline constexpr const char* kNotYetAvailable = "Opção ainda não disponível nesta versão.";

// Builds the menu bar in a colour set (CORMENU) from the command table
// (shell/commands.h): six bar items, their pull-downs with captions,
// shortcuts, descriptions and codes. The captions
// of "&Selecao" show the current print choices (AQUEMOD and AQUEPAG are
// brought within what AQUEIMP allows first).
runtime::menu::MenuBar CREATEMAINMENU(Context& ctx, const std::string& colours);

// The caption text of the "&Selecao" item with this code (41 to 48), from
// the current print choices.
std::string selection_caption(const Context& ctx, int code);

// Runs the command of the chosen item through its row of the command table
// (no row or no handler: "Opção ainda não disponível nesta versão."); may
// change that item's caption. Sets ctx.menu.ending when the program is to end.
void MENUSELECT(Context& ctx, runtime::menu::MenuBar& menu, const runtime::menu::Selection& chosen);

// The exit commands: 71 asks first; both write the terminal's settings to
// CONFIG, 16 then reorganises the working folder. Sets ctx.menu.ending unless the
// user said no.
void ROTSAIDA(Context& ctx, int code);

// The dollar rate (code 32): prompt, store in DEFINE under its record lock,
// CVALDOLAR rebuilt. 0 or Esc keeps the rate.
void dollar_rate(Context& ctx);

// The handlers of the commands the shell runs (rows of shell/commands.cpp).
struct CommandCall;
void exit_command(Context& ctx, CommandCall& call);            // 16, 71
void dollar_command(Context& ctx, CommandCall& call);          // 32
void declaration_command(Context& ctx, CommandCall& call);     // 11, 12
void print_choice_command(Context& ctx, CommandCall& call);    // 41 to 45
void printer_choice_command(Context& ctx, CommandCall& call);  // 46, 47
void copies_command(Context& ctx, CommandCall& call);          // 48
void print_run_command(Context& ctx, CommandCall& call);       // 51
void reprint_command(Context& ctx, CommandCall& call);         // 52

// The mouse step before each display of the menu: waits up to 0.1 second for
// an event; a left click blanks the row from the pointer to the right edge
// and puts the cursor there. A key read in the wait goes back in front of
// the type-ahead, so nothing typed is lost.
void OMOUSE(Context& ctx);

// The main loop: from the end of start-up until an exit command.
void menu_loop(Context& ctx);

}  // namespace zep
