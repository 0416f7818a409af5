#pragma once
// The program's one pick list: a framed window over the rows of a table,
// on the browse of runtime/browse, where the user takes one row. Every
// pop-up list is a PickList value: the shared pop-up list (GERAL ...
// GERAL4, declaration/GERAL.h), the code lists of the page editors
// (code_list.h) and the status list of page 1 (status_pick.h).
//
//   PickList p{.area = 44, .columns = {...}, .top = 5, .left = 24, .bottom = 17, .right = 55,
//              .slot = 4, .colour = text, .cursor_colour = bar};
//   if (pick(ctx, p)) code = field_number(ctx.engine.area(44), "COD");
//
// Keys: Up, Down, PgUp, PgDn move; Home and End (and Ctrl-PgUp, Ctrl-PgDn)
// go to the first and the last row; Enter takes the row under the cursor
// (on an empty list it closes without taking anything); Esc closes without
// taking anything; the list's own keys (PickList::keys: jumps, orders) come
// first. The cells are shown only: typing edits nothing.
//
// The list shows the area's rows in the order in force (PickList::order
// first, when given, from the top), deleted rows never. The window is
// closed and the screen under it comes back; the work area selected before
// is selected again; the area's order comes back unless `keep_order` is
// false.
//
// REQUIRES: the table is open in `area`.

#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "common/context.h"
#include "runtime/browse/browse.h"
#include "runtime/keys/key.h"
#include "runtime/terminal/colour.h"

namespace zep {

struct PickList {
  int area = 0;  // the table's work area
  // Shown only (code page 860 headings).
  std::vector<runtime::browse::Column> columns{};
  int top = 0, left = 0, bottom = 0, right = 0;  // the window, frame on its edge
  // The window slot the list opens (DEFINEJAN, framed on the edge, in
  // `frame_colours`); 0: the list draws its own single frame in `colour` and
  // puts the screen under it back.
  int slot = 0;
  struct FrameColours {
    int text = 7, frame = 7, title = 7;
  } frame_colours{};
  runtime::terminal::Attr colour = 7;         // cells (and the own frame)
  runtime::terminal::Attr cursor_colour = 0x70;  // the row under the cursor
  std::uint8_t head_join = 0xC2;              // "┬" ("┼" for the status list)
  std::optional<int> order{};  // put in force before the list shows, from the top
  bool from_top = false;       // starts on the first row
  bool keep_order = true;      // the order in force before comes back
  // The list's own keys, before the pick list's.
  std::vector<std::pair<runtime::keys::Key, runtime::browse::Handler>> keys{};
  // Drawn once the frame is, over it (the taxpayer count on its bottom edge).
  std::function<void()> decorate{};
};

// Runs the list; true when a row was taken (the area stands on it).
bool pick(Context& ctx, const PickList& list);

}  // namespace zep
