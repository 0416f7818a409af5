// zep2009: the program. Builds the console on the real terminal and the table
// engine on the real files, and runs the application; whatever escapes is
// caught here, the terminal is restored and the program ends with a message.
#include <cstdio>
#include <exception>
#include <string>

#include "runtime/base/clock.h"
#include "runtime/codepage/cp860.h"
#include "runtime/table/table.h"
#include "runtime/terminal/console.h"
#include "runtime/terminal/ncurses_backend.h"
#include "runtime/terminal/stop_request.h"
#include "shell/application.h"

int main(int argc, char** argv) {
  using namespace runtime;
  std::string argument = argc > 1 ? argv[1] : "";
  auto backend = terminal::NcursesBackend::open();
  if (!backend) {
    std::fprintf(stderr, "zep2009: %s\n", backend.status().message().c_str());
    return 2;
  }
  SystemClock clock;
  int rc = 0;
  std::string failure;
  {
    terminal::Console console(**backend, clock);
    table::Engine engine(table::posix_files(), clock);
    try {
      rc = zep::run_application(console, engine, argument);
    } catch (const terminal::InputClosed&) {
      rc = 0;
    } catch (const terminal::StopRequested& stop) {
      rc = 128 + stop.signal;  // as a shell reports a program a signal ended
    } catch (const std::exception& e) {
      failure = e.what();
      rc = 1;
    }
  }
  backend->reset();  // gives the terminal back before the message
  if (!failure.empty()) std::fprintf(stderr, "zep2009: erro interno: %s\n", failure.c_str());
  return rc;
}
