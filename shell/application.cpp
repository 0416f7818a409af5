#include "shell/application.h"

#include "common/context.h"
#include "common/diagnostics.h"
#include "common/windows.h"
#include "runtime/codepage/cp860.h"
#include "runtime/keys/key.h"

namespace zep {

using runtime::codepage::cp860;
using runtime::keys::Key;
using runtime::keys::KeyCode;

int run_application(runtime::terminal::Console& console, const std::string& argument) {
  Context ctx{console, console.clock()};
  if (!argument.empty()) ctx.arguments.push_back(argument);
  CallFrame frame(ctx, "MAIN", __LINE__, __FILE__);
  install_diagnostics(ctx);
  define_start_slots(ctx);
  compose_colour_sets(ctx);

  auto& screen = console.screen();
  // Until the start-up and the menu land: the background and the title.
  screen.fill(0, 0, 24, 79, 0xB0, 31);
  screen.fill(0, 0, 0, 79, ' ', 112);
  screen.write(0, 1, cp860("ZEP2009 - Atividade Rural - EXERCICIO 2009"), 112);
  screen.fill(24, 0, 24, 79, ' ', 112);
  screen.write(24, 1, cp860("Alt+R ou Esc: terminar"), 112);
  screen.show_cursor(false);
  for (;;) {
    Key k = console.read_key();
    if (k == Key::plain(KeyCode::kEsc) || k == Key::alt('R')) break;
    std::string name = runtime::keys::key_name(k);
    name.resize(40, ' ');
    screen.write(12, 20, cp860("Tecla: ") + cp860(name), 30);
  }
  return 0;
}

}  // namespace zep
