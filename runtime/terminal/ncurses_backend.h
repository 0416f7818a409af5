#pragma once
// The real terminal, through ncursesw: shows the screen in UTF-8 with 16
// foreground and 16 background colours (8 and bold where the terminal has no
// more), reads raw bytes from standard input and decodes them with
// KeyDecoder, so every terminal gives the same keys. Draws at the top-left
// of a larger terminal and says so while the terminal is smaller than 80 × 25.
// The terminal is restored by the destructor and, through a handler that
// writes the reset sequences and the saved terminal modes, on a fatal signal
// and on SIGTERM/SIGHUP.

#include <deque>
#include <memory>
#include <optional>
#include <stdexcept>

#include "runtime/base/status.h"
#include "runtime/terminal/backend.h"

namespace runtime::terminal {

// Standard input was closed: nobody can type any more.
struct InputClosed : std::runtime_error {
  InputClosed() : std::runtime_error("standard input closed") {}
};

class NcursesBackend final : public Backend {
 public:
  // Takes over the terminal; fails when standard input/output is not one.
  static Result<std::unique_ptr<NcursesBackend>> open();
  ~NcursesBackend() override;
  NcursesBackend(const NcursesBackend&) = delete;
  NcursesBackend& operator=(const NcursesBackend&) = delete;

  void show(const Screen& screen) override;
  std::optional<keys::Key> read_key(int timeout_ms) override;
  void bell() override;
  // Hands the terminal, in its normal modes, to a program run from ours,
  // and takes it back, drawing the whole screen again.
  void suspend() override;
  void resume() override;

 private:
  struct Rep;
  explicit NcursesBackend(std::unique_ptr<Rep> rep);
  std::unique_ptr<Rep> rep_;
};

}  // namespace runtime::terminal
