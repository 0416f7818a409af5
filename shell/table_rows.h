#pragma once
// Reading and writing the settings rows the shell keeps: field values by
// name, and the default row a new terminal gets.

#include <string>
#include <string_view>

#include "common/context.h"
#include "runtime/table/table.h"

namespace zep {

// The field's text ("" for a missing field or another type), untrimmed.
std::string field_text(runtime::table::WorkArea& area, std::string_view field);
// The field's number (0 for a missing field or another type).
double field_number(runtime::table::WorkArea& area, std::string_view field);

// Appends the new-terminal row of table `number` (CONFIG, CORES, CONFIMP)
// to the current area, under the record lock of the usual wait (5 seconds).
// The new record stays current and locked. False, with a message, when the
// lock is not obtained or a value does not fit its field.
bool append_terminal_row(Context& ctx, int number);

// The definitions folder as the rows store it: no trailing "/" ("/" stays).
std::string definitions_folder_text(const Context& ctx);

}  // namespace zep
