#pragma once
// The screen, the back-end that shows it, and the key reading every routine
// goes through. Reading a key first shows the screen, then waits; keys bound
// to a global action (Ctrl+F12 opens the diagnostics list from anywhere) run
// that action and are not returned to the reader. Keys pushed by the program
// (the type-ahead the program stuffs for itself) come before the back-end's.

#include <deque>
#include <functional>
#include <optional>
#include <vector>

#include "runtime/base/clock.h"
#include "runtime/keys/key.h"
#include "runtime/terminal/backend.h"
#include "runtime/terminal/screen.h"

namespace runtime::terminal {

class Console {
 public:
  // The console uses but does not own the back-end and the clock; both
  // outlive it.
  Console(Backend& backend, Clock& clock) : backend_(backend), clock_(clock) {}

  Screen& screen() { return screen_; }
  const Screen& screen() const { return screen_; }
  Clock& clock() { return clock_; }
  Backend& backend() { return backend_; }

  // Shows the screen and waits for a key (global bindings are handled here
  // and waited past).
  keys::Key read_key();
  // As read_key but gives up after timeout_ms (0: only what is waiting).
  std::optional<keys::Key> poll_key(int timeout_ms);
  // The last key returned by read_key or poll_key (kNone before any).
  keys::Key last_key() const { return last_key_; }
  // Puts keys in front of whatever the user types next.
  void push_keys(const std::vector<keys::Key>& keys);
  void push_key(keys::Key key) { pushed_.push_back(key); }
  // Throws away the keys pushed and any type-ahead waiting in the back-end.
  void clear_typeahead();

  // Binds a key to an action run whenever the key is read; an empty action
  // removes the binding. While an action runs, its own key is not rebound
  // (a second Ctrl+F12 inside the list is returned as a key).
  void bind(keys::Key key, std::function<void()> action);

  // A tone of a frequency (Hz) for a number of 1/18.2-second ticks: the
  // terminal bell, then the program waits the duration.
  void tone(int hz, double ticks);
  // Shows the screen now.
  void flush() { backend_.show(screen_); }

 private:
  std::optional<keys::Key> take(int timeout_ms);
  Backend& backend_;
  Clock& clock_;
  Screen screen_;
  keys::Key last_key_;
  std::deque<keys::Key> pushed_;
  struct Binding {
    keys::Key key;
    std::function<void()> action;
    bool running = false;
  };
  std::vector<Binding> bindings_;
};

}  // namespace runtime::terminal
