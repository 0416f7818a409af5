#pragma once
// The application proper, above the terminal: start-up, menu loop, exit.

#include <string>

#include "common/context.h"
#include "runtime/table/table.h"
#include "runtime/terminal/console.h"

namespace zep {

// Runs the program on a console with a table engine; `argument` is the
// command line's optional terminal number. Returns the process exit code:
// 0 after an exit command, 1 when start-up could not go on.
int run_application(runtime::terminal::Console& console, runtime::table::Engine& engine, const std::string& argument);

// The same on a context the caller built (tests set its environment and
// system hooks first).
int run_application(Context& ctx, const std::string& argument);

}  // namespace zep
