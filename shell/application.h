#pragma once
// The application proper, above the terminal: start-up, menu loop, exit.

#include <string>

#include "runtime/terminal/console.h"

namespace zep {

// Runs the program on a console; `argument` is the command line's optional
// terminal number. Returns the process exit code.
int run_application(runtime::terminal::Console& console, const std::string& argument);

}  // namespace zep
