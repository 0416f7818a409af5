#pragma once
// Print selection and the print run: the "&Selecao" items that fix, per
// workstation, what will be printed (kept in the terminal's CONFIG row),
// and "&Impressao", which prints it for one, several or all taxpayers.

#include <string>
#include <vector>

#include "common/context.h"

namespace zep {

// The "&Selecao" items 41 to 48 (the menu code). Items 41 to 45 open the
// chooser of their option list (MTELAIMP) starting on the current value;
// a choice stores the value, brings AQUEMOD and AQUEPAG within what the
// printout allows and writes the five choices into the terminal's CONFIG
// row (record lock, 5 seconds). Answers the chosen entry's text (the menu
// caption follows it), "" when nothing was chosen.
std::string SELITEMIMP(Context& ctx, int item);

// One option list of the print selection: its entries (code page 860,
// all as wide as the list), hot keys and status-line help per entry.
struct PrintOptionList {
  const std::vector<std::string>* entries = nullptr;
  int width = 0;
  std::string hot_keys;
  std::vector<std::string> help;  // UTF-8
};

// The list item 41 ... 45 offers for the current printout.
PrintOptionList print_option_list(const Context& ctx, int item);

// Draws the print option chooser: window slot 4, framed, its box from row 4,
// column 48, one row per entry and as wide as the list.
void MTELAIMP(Context& ctx, const PrintOptionList& list);

}  // namespace zep
