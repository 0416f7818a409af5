#include "shell/application.h"

#include "common/diagnostics.h"
#include "shell/main_menu.h"
#include "shell/startup.h"
#include "store/ROTIRUR.h"

namespace zep {

int run_application(Context& ctx, const std::string& argument) {
  if (!argument.empty()) ctx.diagnostics.arguments.push_back(argument);
  CallFrame frame(ctx, "MAIN", __LINE__, __FILE__);
  if (!start_up(ctx, argument)) {
    close_all_tables(ctx);
    return 1;
  }
  menu_loop(ctx);
  close_all_tables(ctx);  // every table closed on the way out
  return ctx.menu.exit_code;
}

int run_application(runtime::terminal::Console& console, runtime::table::Engine& engine, const std::string& argument) {
  Context ctx{console, console.clock(), engine};
  return run_application(ctx, argument);
}

}  // namespace zep
