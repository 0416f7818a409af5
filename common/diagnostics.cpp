#include "common/diagnostics.h"

#include <sys/utsname.h>

#include <string_view>

#include "common/dialogs.h"
#include "runtime/codepage/cp860.h"
#include "runtime/keys/key.h"

namespace zep {
namespace {

using runtime::codepage::cp860;

// The file's name without its folders: "common/messages.cpp" -> "messages.cpp".
std::string module_name(std::string_view path) {
  const auto slash = path.find_last_of('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string build_kind() {
  std::string kind;
#ifdef NDEBUG
  kind = "release";
#else
  kind = "debug";
#endif
#if defined(__SANITIZE_ADDRESS__)
  kind += ", sanitizers";
#endif
  return kind;
}

std::string compiler() {
#ifdef __clang__
  return __VERSION__;
#else
  return std::string("GCC ") + __VERSION__;
#endif
}

std::string system_description() {
  utsname u{};
  if (uname(&u) != 0) return "unknown";
  return std::string(u.sysname) + " " + u.release + " " + u.machine;
}

constexpr std::string_view kRuntimeVersion = "ZEP2009 runtime 1.0 (C++20, ncursesw)";

}  // namespace

CallFrame::CallFrame(Context& ctx, const char* routine, int line, const char* file)
    : ctx_(ctx), depth_(ctx.diagnostics.calls.size()) {
  ctx_.diagnostics.calls.push_back(CallRecord{routine, line, file});
}

CallFrame::~CallFrame() {
  if (ctx_.diagnostics.calls.size() > depth_) ctx_.diagnostics.calls.resize(depth_);
}

void CallFrame::at(int line) {
  if (depth_ < ctx_.diagnostics.calls.size()) ctx_.diagnostics.calls[depth_].line = line;
}

std::vector<std::string> diagnostic_lines(const Context& ctx) {
  std::vector<std::string> lines;
  for (auto it = ctx.diagnostics.calls.rbegin(); it != ctx.diagnostics.calls.rend(); ++it)
    lines.push_back("Call =>" + std::string(it->routine) + "(" + std::to_string(it->line) + ")   " +
                    module_name(it->file));
  const auto& screen = ctx.console.screen();
  lines.push_back(" Compiler => " + compiler());
  lines.push_back("    Build => " + build_kind());
  lines.push_back("       OS => " + system_description());
  lines.push_back("SETCANCEL => .F.");
  lines.push_back(" SETBLINK => .F.");
  lines.push_back("SETCURSOR => " + std::string(screen.cursor_visible() ? "1" : "0"));
  lines.push_back(" SETCOLOR => " + ctx.colours.colour_set);
  lines.push_back("  Version => " + std::string(kRuntimeVersion));
  std::string args;
  for (const std::string& a : ctx.diagnostics.arguments) args += (args.empty() ? "" : " ") + a;
  lines.push_back("     Args => " + args);
  for (const std::string& f : ctx.diagnostics.failures) lines.push_back("    Falha => " + f);
  return lines;
}

void note_failure(Context& ctx, const runtime::Status& why) {
  if (why.is_ok()) return;
  constexpr std::size_t kKept = 5;
  if (ctx.diagnostics.failures.size() == kKept) ctx.diagnostics.failures.erase(ctx.diagnostics.failures.begin());
  ctx.diagnostics.failures.push_back(runtime::codepage::from_utf8(why.message()));
}

void note_unmended(Context& ctx, const runtime::Status& done, std::string_view why) {
  if (done.is_ok()) return;
  note_failure(ctx, runtime::Status::io_error("unmended: " + std::string(why) + ": " + done.message()));
}

void LISTAFUNCAO(Context& ctx) {
  ALERT(ctx, diagnostic_lines(ctx), {"&Fechar"}, cp860("Informações compilação"));
}

void install_diagnostics(Context& ctx) {
  ctx.console.bind(runtime::keys::Key::ctrl_function(12), [&ctx] { LISTAFUNCAO(ctx); });
}

}  // namespace zep
