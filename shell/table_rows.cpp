#include "shell/table_rows.h"

#include "common/dialogs.h"
#include "common/utilities.h"
#include "printing/COMUMIMP.h"
#include "runtime/codepage/cp860.h"
#include "runtime/table/net.h"
#include "store/tables.h"
#include "store/wait_ui.h"

namespace zep {

using runtime::Value;
using runtime::codepage::cp860;
using runtime::table::WorkArea;

std::string field_text(WorkArea& area, std::string_view field) {
  auto v = area.get(field);
  if (!v) return {};
  if (const auto* s = std::get_if<std::string>(&*v)) return *s;
  return {};
}

double field_number(WorkArea& area, std::string_view field) {
  auto v = area.get(field);
  if (!v) return 0;
  if (const auto* d = std::get_if<double>(&*v)) return *d;
  return 0;
}

std::string definitions_folder_text(const Context& ctx) {
  const auto b = ctx.ROTADEF.find_first_not_of(' ');
  const auto e = ctx.ROTADEF.find_last_not_of(' ');
  return BAR_FORA(b == std::string::npos ? ctx.ARQDEF : ctx.ROTADEF.substr(b, e - b + 1));
}

bool append_terminal_row(Context& ctx, int number) {
  const TableLayout* layout = find_layout(number);
  if (layout == nullptr) return false;
  RowContext rc{ctx.NUSU, definitions_folder_text(ctx), ctx.DIRDEF, ctx.clock.today().dtos(), {}};
  if (number == 57) rc.default_printer = default_printer_name(ctx);
  auto row = resolve_default_row(*layout, rc);
  if (!row) {
    AVISOSN(ctx,
            MessageLines{cp860("Não foi possível criar a configuração do terminal ") + ctx.NUSU + ".",
                         runtime::codepage::from_utf8(row.status().message()),
                         cp860("Use uma pasta de definições de até 40 caracteres (DIR2009).")},
            0);
    return false;
  }
  StatusLineWaitUi ui(ctx);
  if (!runtime::table::ADD_REC(*ctx.engine, ui, 5)) return false;
  WorkArea& area = ctx.engine->current();
  for (const auto& [name, text] : *row) {
    const FieldSpec* f = find_field(*layout, name);
    if (f == nullptr) continue;
    Value v = text;
    switch (f->type) {
      case 'N':
        v = text.empty() ? 0.0 : std::stod(text);
        break;
      case 'D':
        v = runtime::Date::from_dtos(text).value_or(runtime::Date{});
        break;
      case 'L':
        v = text == "T";
        break;
      default:
        break;
    }
    if (!area.put(name, v)) return false;
  }
  return area.commit().is_ok();
}

}  // namespace zep
