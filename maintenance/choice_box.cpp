/*
 * Draws a bordered choice box into a window slot and runs the highlight list over its rows.
 * open_choice_box must come first: it sizes the box from the item count and the first item's
 * width, draws it on a PageCanvas and writes it to the slot. choose_in_box then loads ctx.choice
 * and calls ESC_OPCAO, leaving the window open.
 */
#include "maintenance/choice_box.h"

#include "common/dialogs.h"
#include "common/windows.h"
#include "entry/page_canvas.h"
#include "runtime/codepage/cp860.h"

namespace zep {

using runtime::codepage::cp860;

namespace {

int item_width(const ChoiceBox& box) {
  // Measured after conversion to code page 860, from the first item only. An empty box is 0 wide.
  return box.items.empty() ? 0 : static_cast<int>(cp860(box.items.front()).size());
}

}  // namespace

void open_choice_box(Context& ctx, const ChoiceBox& box) {
  const int rows = static_cast<int>(box.items.size());
  const int bottom = box.top + rows + 1;
  int right = box.left + item_width(box) + 1;
  if (box.mark_column > 0) right += 2;
  PageCanvas c(box.top, box.left, bottom, right);
  c.box(box.top, box.left, bottom, right);
  if (box.mark_column > 0) c.vline(right - 2, box.top, bottom);
  for (int i = 0; i < rows; ++i) c.text(box.top + 1 + i, box.left + 1, box.items[static_cast<std::size_t>(i)]);
  DEFINEJAN(ctx, box.slot, ctx.colours.COR_TEL1, ctx.colours.COR_TEL2, ctx.colours.COR_TEL3, box.top, box.left,
            bottom, right, WindowKind::kPlain);
  ABREJAN(ctx, box.slot);
  ESCRJAN(ctx, box.slot, c.window_text());
}

int choose_in_box(Context& ctx, const ChoiceBox& box, int start) {
  ctx.choice.OPCOES = box.hot_letters;
  ctx.choice.MENSMENU.clear();
  for (const char* d : box.descriptions) ctx.choice.MENSMENU.push_back(cp860(d));
  ctx.choice.POSVER = start;
  const int last = static_cast<int>(box.items.size());
  return ESC_OPCAO(ctx, box.slot, last, 2, item_width(box), 1, 0, box.descriptions.empty() ? 0 : 1);
}

}  // namespace zep
