#pragma once
// The record of the program's routines now active, and the diagnostics list
// that shows it (bound to Ctrl+F12 for the whole run).
//
// A routine that may wait for the user records itself on entry with a guard:
//     CallFrame frame(ctx, "MENS", __LINE__, __FILE__);
// and the record drops it when the guard goes out of scope, so the list
// stays right on every return path and when an exception passes through.
// Guards nest strictly (they live on the stack), which keeps the record a
// stack.

#include <string>
#include <string_view>
#include <vector>

#include "common/context.h"
#include "runtime/base/status.h"

namespace zep {

class CallFrame {
 public:
  // REQUIRES: routine and file are string literals (they are kept, not copied).
  CallFrame(Context& ctx, const char* routine, int line, const char* file);
  ~CallFrame();
  CallFrame(const CallFrame&) = delete;
  CallFrame& operator=(const CallFrame&) = delete;
  // Updates the line shown for this routine (before a long wait, say).
  void at(int line);

 private:
  Context& ctx_;
  std::size_t depth_;  // index of this frame's record
};

// The lines the diagnostics list shows: "Call =>" lines for the active
// routines, innermost first, then the build, system and screen settings and
// the command-line arguments, then the failures noted. cp860 texts.
std::vector<std::string> diagnostic_lines(const Context& ctx);

// Keeps the engine's detail of a failure the user has been told about in
// plain Portuguese: the diagnostics list shows the last five, oldest first.
void note_failure(Context& ctx, const runtime::Status& why);

// The one place for a write whose failure nothing can mend and nobody need
// be told of: letting go of a lock on a path that already failed or wrote
// nothing, dropping the blank line an append that failed left behind.
// A failed `done` is kept in the diagnostics list with `why` (English: what
// was being done and why nothing more can be), "unmended: <why>: <detail>";
// an OK does nothing. Any other failed write reaches the user (store/report.h).
//   note_unmended(ctx, reg.unlock(), "register lock after a save that wrote nothing");
void note_unmended(Context& ctx, const runtime::Status& done, std::string_view why);

// Shows the diagnostics list: a dialog titled "Informações compilação" with
// one button "&Fechar". The screen comes back as it was.
void LISTAFUNCAO(Context& ctx);

// Binds Ctrl+F12 to LISTAFUNCAO on the context's console; the shell calls it
// once at start-up. The context must outlive the binding.
void install_diagnostics(Context& ctx);

}  // namespace zep
