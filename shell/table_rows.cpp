/*
 * Appends a new terminal's default row to CONFIG, CORES or CONFIMP. Before anything is written it
 * checks that every default value fits its field, so a misfit leaves the table unchanged. A
 * refused lock returns false without a dialog.
 */
#include "shell/table_rows.h"

#include "common/dialogs.h"
#include "printing/COMUMIMP.h"
#include "runtime/codepage/cp860.h"
#include "store/report.h"
#include "store/tables.h"

namespace zep {

using runtime::codepage::cp860;

bool append_terminal_row(Context& ctx, Table table) {
  const TableLayout& layout = layout_of(table);
  RowContext rc = row_context(ctx);
  // Only the CONFIMP row takes the default printer name into its row context.
  if (table == Table::kConfimp) rc.default_printer = default_printer_name(ctx);
  if (const std::string field = default_row_misfit(layout, rc); !field.empty()) {
    tell_not_saved(ctx, resolve_default_row(layout, rc).status(),
                   cp860("Não foi possível criar a configuração do terminal ") + ctx.folders.NUSU + cp860(" em ") +
                       layout.base + ".",
                   misfit_text(layout, field) + cp860(" Use uma pasta de definições de nome mais curto (DIR2009)."));
    return false;
  }
  if (runtime::Status s = append_default_row(ctx, layout, rc, /*keep_locked=*/true); !s) {
    // A lock not obtained has left ADD_REC's message on the status line.
    if (s.code() == runtime::StatusCode::kLocked) return false;
    tell_write_failure(ctx, s, layout.base, cp860("Não foi possível criar a configuração do terminal em "));
    return false;
  }
  return true;
}

}  // namespace zep
