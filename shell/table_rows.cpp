#include "shell/table_rows.h"

#include "common/dialogs.h"
#include "printing/COMUMIMP.h"
#include "runtime/codepage/cp860.h"
#include "store/tables.h"

namespace zep {

using runtime::codepage::cp860;

bool append_terminal_row(Context& ctx, int number) {
  const TableLayout* layout = find_layout(number);
  if (layout == nullptr) return false;
  RowContext rc = row_context(ctx);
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
  return append_default_row(ctx, *layout, rc, /*keep_locked=*/true).is_ok();
}

}  // namespace zep
