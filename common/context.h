#pragma once
// The one context object of the program: the console, clock and table
// engine it runs on, and the program-wide variables under the names the
// routines use, grouped by the subsystem that owns them. Each group lives in
// its own header under common/context/, which says who writes it and who
// reads it. Nothing of the program's state lives in globals.
//
// A plain aggregate, built in main (tests build one through
// test_support::TestContext, over a headless back-end, a fixed clock and an
// engine on the real files):
//     Context ctx{console, clock, engine};
// and every group takes its start values. A member joins its group when its
// first reader arrives; a settings row's member is also bound to its field
// in store/settings.h.

#include "common/context/choice.h"
#include "common/context/colours.h"
#include "common/context/declaration.h"
#include "common/context/folders.h"
#include "common/context/installation.h"
#include "common/context/printing.h"
#include "common/context/run.h"
#include "common/context/windows.h"
#include "runtime/base/clock.h"
#include "runtime/terminal/console.h"

namespace runtime::table {
class Engine;
}

namespace zep {

struct Context {
  // What the program runs on (not owned; all three outlive the context).
  runtime::terminal::Console& console;
  runtime::Clock& clock;
  runtime::table::Engine& engine;  // work areas are opened by table number

  Windows windows{};
  Colours colours{};
  Choice choice{};
  Folders folders{};
  Installation installation{};
  Printing printing{};
  Declaration declaration{};
  Menu menu{};
  Diagnostics diagnostics{};
  Services services{};
  System system{};
};

// Rebuilds CORNORM, CORLIMP, CORSELE and CORMENU from the colour variables
// and makes CORNORM the colour set in force.
void compose_colour_sets(Context& ctx);

}  // namespace zep
