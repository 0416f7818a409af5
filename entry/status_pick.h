#pragma once
// The pop-up list of the statuses (STATUS, table 44) that page 1 opens for a
// status code the table does not know: a framed window of 32 × 13 in slot 4
// with the columns "Cod." and "Estatus", in the table's order. Up, Down,
// PgUp, PgDn, Home and End move; Enter takes the row; Esc takes nothing.
// The work area current before comes back afterwards.

#include <optional>
#include <string>

#include "common/context.h"

namespace zep {

// The code of the row taken; nullopt after Esc, or when the table is
// missing or empty.
std::optional<int> pick_status(Context& ctx);

// The description of a code (as stored, 13 characters shown), nullopt when
// the table lacks the code or is missing.
std::optional<std::string> status_description(Context& ctx, int code);

}  // namespace zep
