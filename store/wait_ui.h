#pragma once
// The waits of shared use (runtime/table/net.h) shown on this program's
// status line: the "Aguardando ..." and "ATENÇAO! ..." texts go to row 24
// through MENS, and a step of a wait reads the keyboard through the console,
// so a key pressed while waiting ends the step and is used up.
//
//   StatusLineWaitUi ui(ctx);
//   if (!runtime::table::REC_LOCK(ctx.engine, ui, 5)) return;

#include <string_view>

#include "common/context.h"
#include "runtime/keys/key.h"
#include "runtime/table/net.h"

namespace zep {

class StatusLineWaitUi final : public runtime::table::WaitUi {
 public:
  // The context outlives this object.
  explicit StatusLineWaitUi(Context& ctx) : ctx_(ctx) {}

  // Texts are code page 860. Each shows at once (the screen is flushed), since
  // nothing else draws while a wait goes on.
  void status_centered(std::string_view text) override;
  void status_from_col1(std::string_view text) override;
  void clear_status() override;
  // Up to ms for a key; kNone when the time ran out.
  runtime::keys::Key wait_key(int ms) override;

 private:
  Context& ctx_;
};

}  // namespace zep
