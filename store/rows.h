#pragma once
// Reading fields by name and writing a layout's default row: what every
// routine that keeps a settings row (CONFIG, CORES, CONFIMP, DEFINE, the
// folder lists) needs.

#include <string>
#include <string_view>
#include <vector>

#include "common/context.h"
#include "runtime/base/status.h"
#include "runtime/table/table.h"
#include "store/tables.h"

namespace zep {

// The field's text ("" for a missing field or another type), untrimmed.
std::string field_text(runtime::table::WorkArea& area, std::string_view field);
// The field's number (0 for a missing field or another type).
double field_number(runtime::table::WorkArea& area, std::string_view field);

// The engine's field list of a layout.
std::vector<runtime::table::FieldDesc> field_list(const TableLayout& layout);

// The definitions folder as the rows store it: no trailing "/" ("/" stays).
std::string definitions_folder_text(const Context& ctx);
// The running program's values for a default row, the settings' start
// values among them; the default printer is left blank for the caller to
// fill in.
RowContext row_context(const Context& ctx);

// Appends the layout's default row to the current area (appended and locked
// with the usual 5-second wait) and writes it. keep_locked leaves the new
// record locked (committed); otherwise its lock is released. Fails with the
// reason: a value that does not fit its field, the lock not obtained, a
// write refused.
runtime::Status append_default_row(Context& ctx, const TableLayout& layout, const RowContext& values,
                                   bool keep_locked = false);

}  // namespace zep
