#include "entry/status_pick.h"

#include <algorithm>
#include <cstdio>
#include <utility>
#include <vector>

#include "common/windows.h"
#include "runtime/codepage/cp860.h"
#include "runtime/table/table.h"
#include "store/ROTIRUR.h"

namespace zep {
namespace {

using runtime::Value;
using runtime::keys::Key;
using runtime::keys::KeyCode;

constexpr int kStatusTable = 44;
constexpr int kSlot = 4;
constexpr int kTop = 5, kLeft = 24, kBottom = 17, kRight = 55;  // 32 x 13, frame on the edge
constexpr int kRows = kBottom - kTop - 3;                       // heading, separator, frame

// Every row of the status table (code, description), the current area kept.
std::vector<std::pair<int, std::string>> statuses(Context& ctx) {
  std::vector<std::pair<int, std::string>> rows;
  const int selected = ctx.engine.selected();
  if (ABERTURA(ctx, kStatusTable)) {
    runtime::table::WorkArea& area = ctx.engine.area(kStatusTable);
    if (area.used() && area.go_top()) {
      const int cod = area.field_index("COD"), descr = area.field_index("DESCRICAO");
      while (!area.eof()) {
        runtime::Result<Value> c = area.get(cod);
        runtime::Result<Value> d = area.get(descr);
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
  for (const auto& [c, d] : statuses(ctx))
    if (c == code) return d;
  return std::nullopt;
}

std::optional<int> pick_status(Context& ctx) {
  const std::vector<std::pair<int, std::string>> rows = statuses(ctx);
  if (rows.empty()) return std::nullopt;
  DEFINEJAN(ctx, kSlot, ctx.colours.COR_TEL1, ctx.colours.COR_TEL2, ctx.colours.COR_TEL3, kTop, kLeft, kBottom, kRight,
            WindowKind::kFramedEdge);
  ABREJAN(ctx, kSlot);
  runtime::terminal::Screen& s = ctx.console.screen();
  const auto text = static_cast<runtime::terminal::Attr>(ctx.colours.COR_TEL1);
  const auto bar = static_cast<runtime::terminal::Attr>(ctx.colours.COR_ESCOL);
  const auto frame = static_cast<runtime::terminal::Attr>(ctx.colours.COR_TEL2);
  std::string heading = runtime::codepage::cp860("Cod.│Estatus");
  heading.resize(kRight - kLeft - 1, ' ');  // inside the frame, its right border kept
  s.write(kTop + 1, kLeft + 1, heading, text);
  s.write(kTop + 2, kLeft + 1, runtime::codepage::cp860("────┼─────────────────────────"), frame);
  const int last = static_cast<int>(rows.size()) - 1;
  int current = 0, first = 0;
  std::optional<int> taken;
  for (;;) {
    first = std::clamp(first, std::max(0, current - kRows + 1), current);
    for (int r = 0; r < kRows; ++r) {
      const int i = first + r;
      std::string line(30, ' ');
      if (i <= last) {
        char code[8];
        std::snprintf(code, sizeof code, "%4d", rows[static_cast<std::size_t>(i)].first);
        line = std::string(code) + runtime::codepage::cp860("│") + rows[static_cast<std::size_t>(i)].second;
        line.resize(30, ' ');
      }
      s.write(kTop + 3 + r, kLeft + 1, line, i == current ? bar : text);
    }
    const Key key = ctx.console.read_key();
    if (key.is(KeyCode::kEsc)) break;
    if (key.is(KeyCode::kEnter)) {
      taken = rows[static_cast<std::size_t>(current)].first;
      break;
    }
    switch (key.code) {
      case KeyCode::kUp:
        current = std::max(0, current - 1);
        break;
      case KeyCode::kDown:
        current = std::min(last, current + 1);
        break;
      case KeyCode::kPgUp:
        current = std::max(0, current - kRows);
        break;
      case KeyCode::kPgDn:
        current = std::min(last, current + kRows);
        break;
      case KeyCode::kHome:
      case KeyCode::kCtrlPgUp:
        current = 0;
        break;
      case KeyCode::kEnd:
      case KeyCode::kCtrlPgDn:
        current = last;
        break;
      default:
        break;
    }
  }
  FECHAJAN(ctx, kSlot);
  return taken;
}

}  // namespace zep
