#pragma once
// What shows the screen and reads the keys. The ncurses back-end drives a real
// terminal; the headless one runs the same program in tests.

#include <optional>

#include "runtime/keys/key.h"
#include "runtime/terminal/screen.h"

namespace runtime::terminal {

class Backend {
 public:
  virtual ~Backend() = default;
  // Presents the screen as it stands now (cells, cursor).
  virtual void show(const Screen& screen) = 0;
  // The next key; waits at most timeout_ms (negative: for ever). nullopt
  // when the time ran out without a key.
  virtual std::optional<keys::Key> read_key(int timeout_ms) = 0;
  // A tone: the terminal bell.
  virtual void bell() = 0;
  // Gives the terminal to another program (suspend) and takes it back,
  // showing the screen again (resume). Nothing to do without a terminal.
  virtual void suspend() {}
  virtual void resume() {}
};

}  // namespace runtime::terminal
