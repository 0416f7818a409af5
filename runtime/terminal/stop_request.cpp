#include "runtime/terminal/stop_request.h"

#include <signal.h>

namespace runtime::terminal {
namespace {

volatile sig_atomic_t g_stop_signal = 0;
int g_deferred = 0;  // StopDeferred objects alive (the program has one thread)

void note_stop(int sig) { g_stop_signal = sig; }

}  // namespace

void catch_stop_signals() {
  struct sigaction sa {};
  sa.sa_handler = note_stop;
  sigemptyset(&sa.sa_mask);
  // No SA_RESTART: a wait for a key wakes up at once to see the request.
  for (int sig : {SIGTERM, SIGHUP}) sigaction(sig, &sa, nullptr);
}

void default_stop_signals() {
  for (int sig : {SIGTERM, SIGHUP}) signal(sig, SIG_DFL);
}

int stop_signal() { return g_stop_signal; }

void end_if_stop_requested() {
  if (g_stop_signal != 0 && g_deferred == 0) throw StopRequested(g_stop_signal);
}

StopDeferred::StopDeferred() { ++g_deferred; }
StopDeferred::~StopDeferred() { --g_deferred; }

}  // namespace runtime::terminal
