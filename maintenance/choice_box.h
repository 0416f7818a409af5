#pragma once
// The small boxed choice windows of the maintenance commands: a box of
// single lines with one item per row, drawn into a plain window slot, and
// the highlight list (ESC_OPCAO) run over its items with their hot letters
// and status-line descriptions.

#include <string>
#include <vector>

#include "common/context.h"

namespace zep {

struct ChoiceBox {
  int slot = 3;
  int top = 0;   // the box's top border row
  int left = 0;  // the box's left border column
  std::vector<const char*> items{};       // UTF-8, all of one width
  std::string hot_letters{};              // the n-th letter picks item n
  std::vector<const char*> descriptions{};  // UTF-8 status-line help of each item
  int mark_column = 0;  // > 0: a one-column box for a mark beside the items
};

// Defines the slot over the box, opens it and draws the box with the items
// (rows top + 1 on, from column left + 1).
void open_choice_box(Context& ctx, const ChoiceBox& box);

// ESC_OPCAO over the open box's items, starting on `start`; 0 for Esc. The
// window stays open.
int choose_in_box(Context& ctx, const ChoiceBox& box, int start = 1);

}  // namespace zep
