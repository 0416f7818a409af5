#pragma once
// A back-end without a terminal, for tests: keys come from a script, the
// screen is kept as last shown. Reading past the end of the script with no
// time limit throws ScriptExhausted, so a test that forgot a key fails
// instead of hanging. A read with a time limit that finds no key lets the
// limit pass on the clock given (a FixedClock moves on).

#include <deque>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "runtime/base/clock.h"
#include "runtime/terminal/backend.h"

namespace runtime::terminal {

struct ScriptExhausted : std::runtime_error {
  ScriptExhausted() : std::runtime_error("headless back-end: no more keys in the script") {}
};

class HeadlessBackend final : public Backend {
 public:
  explicit HeadlessBackend(Clock* clock = nullptr) : clock_(clock) {}

  void show(const Screen& screen) override;
  std::optional<keys::Key> read_key(int timeout_ms) override;
  void bell() override { ++bells_; }

  // Script: keys are read in the order added.
  void add(keys::Key key) { script_.push_back(key); }
  void add(std::initializer_list<keys::Key> keys);
  // Each UTF-8 character of the text as a typed character (code page 860).
  void type(std::string_view utf8);
  // Called when a read with no time limit finds the script empty; it may add
  // keys (a test's way to look at the screen mid-run). Without it, or when it
  // adds none, ScriptExhausted is thrown.
  void on_empty(std::function<void(HeadlessBackend&)> fn) { on_empty_ = std::move(fn); }
  std::size_t pending() const { return script_.size(); }

  // The screen as last shown.
  const Screen& shown() const { return shown_; }
  int shows() const { return shows_; }
  int bells() const { return bells_; }

 private:
  Clock* clock_;
  std::deque<keys::Key> script_;
  std::function<void(HeadlessBackend&)> on_empty_;
  Screen shown_;
  int shows_ = 0;
  int bells_ = 0;
};

}  // namespace runtime::terminal
