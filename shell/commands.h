#pragma once
// The main menu's commands, in one table: each row gives the command's
// two-digit code, the bar item it sits under, its caption (its hot key
// marked "&"), its shortcut, the status-line description and the routine
// that runs it. CREATEMAINMENU builds the bar from the rows in their order;
// MENUSELECT finds the chosen code's row and runs it.
//
// A row without a handler shows "Opção ainda não disponível nesta versão."
// A subsystem that brings a command exports its entry point in its own
// header (`void REINDEXA(Context&, CommandCall&)` in maintenance/OPCRUR.h,
// say) and names it in its row in shell/commands.cpp; nothing else in the
// shell changes.

#include <optional>
#include <span>
#include <string>

#include "common/context.h"
#include "runtime/keys/key.h"
#include "runtime/menu/menu_bar.h"

namespace zep {

// What a command is run with: the menu (to change the chosen item's
// caption) and the item chosen.
struct CommandCall {
  runtime::menu::MenuBar& menu;
  const runtime::menu::Selection& chosen;
};

using CommandHandler = void (*)(Context& ctx, CommandCall& call);
// A caption built from the program's state (the print choices).
using CaptionSource = std::string (*)(const Context& ctx, int code);

struct MenuCommand {
  int code = 0;              // 0: a separator line
  const char* bar = "";      // UTF-8 caption of its bar item
  const char* caption = "";  // UTF-8, "&" before the hot key
  std::optional<runtime::keys::Key> shortcut{};
  const char* description = "";  // UTF-8
  CommandHandler handler = nullptr;
  CaptionSource caption_source = nullptr;  // when set, the caption comes from it
  // Set before the handler runs: " " Brazil, "X" abroad (CTIPOATV).
  const char* activity = nullptr;
  // DEFINE and the terminal's CONFIG row are opened before the command.
  bool opens_settings = false;
};

// Every row, bar by bar, in the order the menu shows them.
std::span<const MenuCommand> menu_commands();

// The row of a code; nullptr for none.
const MenuCommand* find_command(int code);

}  // namespace zep
