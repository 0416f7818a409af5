/*
 * Looks up and picks status codes from the status table in area 44. statuses reads every row into
 * code and description pairs, which status_description scans. pick_status opens the table and
 * checks for both fields and a first row. It then sets up a PickList in window slot 4 and returns
 * the code of the row taken. Both functions put the caller's selected area back.
 */
#include "entry/status_pick.h"

#include <algorithm>
#include <cstdio>
#include <utility>
#include <vector>

#include "entry/pick_list.h"
#include "runtime/codepage/cp860.h"
#include "runtime/table/table.h"
#include "store/ROTIRUR.h"
#include "store/rows.h"

namespace zep {
namespace {

using runtime::Value;

constexpr int kStatusTable = 44;
constexpr int kSlot = 4;
constexpr int kTop = 5, kLeft = 24, kBottom = 17, kRight = 55;  // 32 x 13, frame on the edge

// Every row of the status table (code, description), the current area kept.
std::vector<std::pair<int, std::string>> statuses(Context& ctx) {
  std::vector<std::pair<int, std::string>> rows;
  const int selected = ctx.engine.selected();
  // The selection is restored afterwards, whatever ABERTURA left selected.
  if (ABERTURA(ctx, kStatusTable)) {
    runtime::table::WorkArea& area = ctx.engine.area(kStatusTable);
    if (area.used() && area.go_top()) {
      const int cod = area.field_index("COD"), descr = area.field_index("DESCRICAO");
      while (!area.eof()) {
        runtime::Result<Value> c = area.get(cod);
        runtime::Result<Value> d = area.get(descr);
        // Rows whose code is not a number are skipped; a description that is not text becomes an
        // empty string.
        if (c && runtime::is_number(*c))
          rows.emplace_back(static_cast<int>(std::get<double>(*c)),
                            d && runtime::is_text(*d) ? std::get<std::string>(*d) : std::string());
        if (!area.skip()) break;
      }
    }
  }
  ctx.engine.select(selected);
  return rows;
}

}  // namespace

std::optional<std::string> status_description(Context& ctx, int code) {
  // The table is reopened and read on every call, and the first row with the code wins.
  for (const auto& [c, d] : statuses(ctx))
    if (c == code) return d;
  return std::nullopt;
}

std::optional<int> pick_status(Context& ctx) {
  const int selected = ctx.engine.selected();
  const bool opened = ABERTURA(ctx, kStatusTable);
  ctx.engine.select(selected);
  runtime::table::WorkArea& area = ctx.engine.area(kStatusTable);
  if (!opened || !area.used() || area.field_index("COD") < 0 || area.field_index("DESCRICAO") < 0) return std::nullopt;
  // An empty table returns before any window is drawn.
  if (!area.go_top() || area.eof()) return std::nullopt;
  PickList p;
  p.area = kStatusTable;
  p.columns = {{.heading = "Cod.",
                .display = [](runtime::table::WorkArea& a) -> Value {
                  char code[8];
                  // The code is right-aligned in four places, so code 1 shows as three blanks
                  // followed by 1.
                  std::snprintf(code, sizeof code, "%4d", static_cast<int>(field_number(a, "COD")));
                  return std::string(code);
                },
                .width = 4},
               {.heading = "Estatus", .field = "DESCRICAO", .width = 25}};
  p.top = kTop, p.left = kLeft, p.bottom = kBottom, p.right = kRight;
  p.slot = kSlot;
  p.frame_colours = {ctx.colours.COR_TEL1, ctx.colours.COR_TEL2, ctx.colours.COR_TEL3};
  p.colour = static_cast<runtime::terminal::Attr>(ctx.colours.COR_TEL1);
  p.cursor_colour = static_cast<runtime::terminal::Attr>(ctx.colours.COR_ESCOL);
  p.head_join = 0xC5;  // ┼
  p.from_top = true;
  if (!pick(ctx, p)) return std::nullopt;
  // pick leaves the area on the taken row, so COD is read there.
  return static_cast<int>(field_number(area, "COD"));
}

}  // namespace zep
