#include "store/wait_ui.h"

#include "common/messages.h"

namespace zep {

void StatusLineWaitUi::status_centered(std::string_view text) {
  MensOptions options;
  options.column = std::string("C");
  MENS(ctx_, 0, text, options);
  ctx_.console.flush();
}

void StatusLineWaitUi::status_from_col1(std::string_view text) {
  MENS(ctx_, 0, text);
  ctx_.console.flush();
}

void StatusLineWaitUi::clear_status() {
  MENS(ctx_);
  ctx_.console.flush();
}

runtime::keys::Key StatusLineWaitUi::wait_key(int ms) {
  if (auto key = ctx_.console.poll_key(ms)) return *key;
  return runtime::keys::Key{};
}

}  // namespace zep
