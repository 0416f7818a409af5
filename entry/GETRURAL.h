#pragma once
// The page loop of the open declaration, between the declaration command
// (declaration/PRINCRUR.h: taxpayer selection, load, save) and the entry
// pages.

#include <functional>

#include "common/context.h"
#include "entry/compute/declaration.h"

namespace zep {

// What the user chose at the end question " Termina  a  Declaração ?".
enum class EndChoice { kSave, kIgnore };  // "Sim" -> kSave; "Ignore" -> kIgnore; "Nao" goes on editing

// What the declaration command lends the page loop.
struct PageLoopServices {
  std::function<bool()> save_now;   // Alt+W and the save timer between pages: true when saved
  std::function<void()> page_left;  // after every page is left (save interval, time of use)
};

// Runs the pages of the open declaration from page 1 until the end question
// is answered. The declaration's lists are in the terminal's scratch tables
// PRA_1<nn>..PRA_6<nn>, open in work areas 11..16; `decl` holds the
// main-record and register values.
EndChoice GETRURAL(Context& ctx, compute::Declaration& decl, PageLoopServices& services);

}  // namespace zep
