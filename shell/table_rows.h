#pragma once
// The default rows a new terminal gets.

#include <string>
#include <string_view>

#include "common/context.h"
#include "runtime/table/table.h"
#include "store/rows.h"
#include "store/tables.h"

namespace zep {

// Appends the new-terminal row of `table` (CONFIG, CORES, CONFIMP)
// to the current area, under the record lock of the usual wait (5 seconds).
// The new record stays current and locked. False, with a message, when the
// lock is not obtained or a value does not fit its field.
bool append_terminal_row(Context& ctx, Table table);

}  // namespace zep
