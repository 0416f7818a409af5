#include "runtime/terminal/console.h"

#include "runtime/terminal/stop_request.h"

namespace runtime::terminal {

std::optional<keys::Key> Console::take(int timeout_ms) {
  end_if_stop_requested();
  if (!pushed_.empty()) {
    keys::Key k = pushed_.front();
    pushed_.pop_front();
    return k;
  }
  backend_.show(screen_);
  return backend_.read_key(timeout_ms);
}

std::optional<keys::Key> Console::poll_key(int timeout_ms) {
  for (;;) {
    auto key = take(timeout_ms);
    if (!key) return std::nullopt;
    Binding* hit = nullptr;
    for (auto& b : bindings_)
      if (b.key == *key && !b.running) hit = &b;
    if (hit) {
      // The action may rebind keys; run a copy so the vector may change.
      auto action = hit->action;
      keys::Key bound = hit->key;
      hit->running = true;
      action();
      for (auto& b : bindings_)
        if (b.key == bound) b.running = false;
      if (timeout_ms >= 0) return std::nullopt;
      continue;
    }
    last_key_ = *key;
    return key;
  }
}

keys::Key Console::read_key() { return *poll_key(-1); }

void Console::push_keys(const std::vector<keys::Key>& keys) {
  for (const auto& k : keys) pushed_.push_back(k);
}

void Console::clear_typeahead() {
  pushed_.clear();
  while (backend_.read_key(0)) {
  }
}

void Console::bind(keys::Key key, std::function<void()> action) {
  for (auto it = bindings_.begin(); it != bindings_.end(); ++it)
    if (it->key == key) {
      if (action) {
        it->action = std::move(action);
      } else {
        bindings_.erase(it);
      }
      return;
    }
  if (action) bindings_.push_back({key, std::move(action), false});
}

void Console::tone(int /*hz*/, double ticks) {
  backend_.bell();
  int ms = static_cast<int>(ticks * 1000.0 / 18.2);
  if (ms > 0) clock_.sleep_ms(ms);
}

}  // namespace runtime::terminal
