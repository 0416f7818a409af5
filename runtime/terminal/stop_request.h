#pragma once
// SIGTERM and SIGHUP (a shutdown, a closed terminal window) ask the program
// to end; they never cut it short. The handler only notes the signal; the
// program ends at the next key it reads, unwinding as for any other way out
// (tables closed, the terminal given back), and a save under way is
// finished first: no key is waited for in the middle of one, and while a
// StopDeferred lives reading a key does not end the program either.
//
// The noted signal is the program's one other static besides the saved
// terminal modes: a signal handler can reach nothing else.

#include <stdexcept>
#include <string>

namespace runtime::terminal {

// Thrown by a key read once an end was asked for; `signal` is the signal.
struct StopRequested : std::runtime_error {
  explicit StopRequested(int sig) : std::runtime_error("ended by signal " + std::to_string(sig)), signal(sig) {}
  int signal;
};

// Installs the handlers of SIGTERM and SIGHUP (and puts the defaults back).
void catch_stop_signals();
void default_stop_signals();

// The signal that asked the program to end, 0 when none did.
int stop_signal();

// Throws StopRequested when an end was asked for and nothing defers it.
void end_if_stop_requested();

// While one lives, a key read does not end the program (a save finishing,
// or a question whose answer the save needs).
class StopDeferred {
 public:
  StopDeferred();
  ~StopDeferred();
  StopDeferred(const StopDeferred&) = delete;
  StopDeferred& operator=(const StopDeferred&) = delete;
};

}  // namespace runtime::terminal
