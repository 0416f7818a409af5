#pragma once
// Context groups of the running program: the menu loop's state (written by
// the dispatcher and the exit commands, read by the loop), the diagnostics
// record (CallFrame and note_failure write it, the Ctrl+F12 list reads it),
// the services later layers install and the system hooks tests replace.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace zep {

struct Context;

struct Menu {
  int NPOSMENU = 1;     // menu-bar item current when the menu is shown (from 1)
  int OPCAO_1 = 1;      // code of the menu command being run
  bool ending = false;  // set by the exit commands to end the menu loop
  int exit_code = 0;
};

// One active routine, as the diagnostics list shows it. The texts are string
// literals (routine names and __FILE__), so they outlive the record.
struct CallRecord {
  const char* routine = "";
  int line = 0;
  const char* file = "";
};

struct Diagnostics {
  std::vector<CallRecord> calls{};       // the routines now active, outermost first
  std::vector<std::string> arguments{};  // the command line's
  std::vector<std::string> failures{};   // engine details of failures told to the user
};

// Services of later layers, installed by the shell; empty until then.
struct Services {
  std::function<void(Context&)> calculator{};   // the calculator (Alt+A in choice lists)
  std::function<bool(Context&)> name_search{};  // the taxpayer search by name (VER_NOME)
};

// What the program takes from the system, replaceable by tests. Each empty
// function means the real thing.
struct System {
  // The value of an environment variable ("" when unset).
  std::function<std::string(std::string_view)> environment{};
  // Whether a folder lies on a network file system.
  std::function<bool(const std::string&)> network_test{};
  // The name of the system's default printer ("" when there is none).
  std::function<std::string()> default_printer{};
  // Runs a program (argument list, the program first, no shell) in the
  // terminal and answers its exit status (non-zero: it failed).
  std::function<int(const std::vector<std::string>&)> run_program{};
};

}  // namespace zep
