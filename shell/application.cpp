#include "shell/application.h"

#include "common/diagnostics.h"
#include "common/messages.h"
#include "runtime/table/table.h"
#include "shell/main_menu.h"
#include "shell/startup.h"
#include "store/ROTIRUR.h"

namespace zep {

int run_application(Context& ctx, const std::string& argument) {
  if (!argument.empty()) ctx.diagnostics.arguments.push_back(argument);
  CallFrame frame(ctx, "MAIN", __LINE__, __FILE__);
  // What an exclusive open mended after a process died mid-write (an index
  // rebuilt, records counted) is told on the status line.
  ctx.engine.set_notice([&ctx](const std::string& text) { MENS(ctx, 0, text); });
  struct NoticeOff {
    runtime::table::Engine& engine;
    ~NoticeOff() { engine.set_notice({}); }
  } notice_off{ctx.engine};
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
