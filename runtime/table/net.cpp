#include "runtime/table/net.h"

#include <algorithm>
#include <cctype>

#include "runtime/codepage/cp860.h"
#include "runtime/table/internal/posix_files.h"

namespace runtime::table {
namespace {

using codepage::cp860;

const std::string& failure_text() {
  static const std::string text = cp860("ATENÇAO! Registro não ficou disponível. Dado não será gravado.");
  return text;
}

std::string base_alias(const std::string& file) {
  std::size_t slash = file.find_last_of("/\\");
  std::string name = slash == std::string::npos ? file : file.substr(slash + 1);
  std::size_t dot = name.rfind('.');
  if (dot != std::string::npos && dot > 0) name.resize(dot);
  for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return name;
}

// One half-second step; true when Esc ended it.
bool step(WaitUi& ui) { return ui.wait_key(kWaitStepMs).is(keys::KeyCode::kEsc); }

bool fail(WaitUi& ui) {
  ui.status_from_col1(failure_text());
  return false;
}

}  // namespace

bool NETUSE(Engine& engine, const std::string& file, bool exclusive, double seconds,
            std::string_view alias_override, Status* why) {
  WorkArea& area = engine.current();
  std::string alias = alias_override.empty() ? base_alias(file) : std::string(alias_override);
  for (char& c : alias) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (area.used() && area.alias() == alias) return true;
  if (seconds < 0) {
    if (why) *why = Status::invalid(file + ": negative wait");
    return false;
  }
  Status s = area.use(file, OpenOptions{exclusive, false, std::string(alias_override)});
  if (why) *why = s;
  // Held elsewhere: the caller gives up the opening; the wait is not used.
  return s.is_ok();
}

bool REC_LOCK(Engine& engine, WaitUi& ui, double seconds) {
  WorkArea& area = engine.current();
  auto got = area.lock_record();
  if (got && *got) return true;
  if (!got) return fail(ui);
  ui.status_centered(cp860("Aguardando registro ficar disponível no arquivo ") + area.alias());
  bool esc = false;
  while (seconds > 0 && !esc) {
    got = area.lock_record();
    if (!got) return fail(ui);
    if (*got) {
      ui.clear_status();
      return true;
    }
    esc = step(ui);
    seconds -= 0.5;
  }
  return fail(ui);
}

bool FIL_LOCK(Engine& engine, WaitUi& ui, std::optional<double> seconds) {
  WorkArea& area = engine.current();
  auto got = area.lock_file();
  if (got && *got) return true;
  if (!got) return fail(ui);
  ui.status_centered(cp860("Aguardando arquivo ficar disponível"));
  double left = seconds.value_or(2);
  const bool forever = left == 0;
  bool esc = false;
  while (forever || (left > 0 && !esc)) {
    esc = step(ui) && !forever;
    left -= 0.5;
    got = area.lock_file();
    if (!got) return fail(ui);
    if (*got) {
      ui.clear_status();
      return true;
    }
  }
  return fail(ui);
}

bool ADD_REC(Engine& engine, WaitUi& ui, double seconds, Status* why) {
  WorkArea& area = engine.current();
  Status s = area.append_blank();
  if (why) *why = s;
  if (s) return true;
  // Only a lock is worth waiting for; a full disk or a damaged file is not.
  if (s.code() != StatusCode::kLocked) return fail(ui);
  ui.status_centered(cp860("Aguardando registro ficar disponível"));
  const bool forever = seconds == 0;
  bool esc = false;
  while (forever || (seconds > 0 && !esc)) {
    s = area.append_blank();
    if (why) *why = s;
    if (s) {
      ui.clear_status();
      return true;
    }
    if (s.code() != StatusCode::kLocked) return fail(ui);
    esc = step(ui) && !forever;
    seconds -= 0.5;
  }
  return fail(ui);
}

bool TA_NA_REDE(const std::string& folder) {
  auto magic = filesystem_magic(folder);
  return magic && is_network_filesystem(*magic);
}

}  // namespace runtime::table
