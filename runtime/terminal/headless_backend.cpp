#include "runtime/terminal/headless_backend.h"

#include "runtime/codepage/cp860.h"

namespace runtime::terminal {

void HeadlessBackend::show(const Screen& screen) {
  shown_ = screen;
  ++shows_;
}

std::optional<keys::Key> HeadlessBackend::read_key(int timeout_ms) {
  if (script_.empty() && timeout_ms < 0 && on_empty_) on_empty_(*this);
  if (!script_.empty()) {
    keys::Key k = script_.front();
    script_.pop_front();
    return k;
  }
  if (timeout_ms < 0) throw ScriptExhausted();
  if (clock_ && timeout_ms > 0) clock_->sleep_ms(timeout_ms);
  return std::nullopt;
}

void HeadlessBackend::add(std::initializer_list<keys::Key> keys) {
  for (const auto& k : keys) script_.push_back(k);
}

void HeadlessBackend::type(std::string_view utf8) {
  for (char c : codepage::from_utf8(utf8)) script_.push_back(keys::Key::character(static_cast<std::uint8_t>(c)));
}

}  // namespace runtime::terminal
