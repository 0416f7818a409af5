/*
 * Backup and restore of the declaration tables as two menu commands. Each asks an origin and a
 * destination through the folder-pair dialog, seeded with the folder this terminal remembered
 * last, and remembers the new one before copying. During the copy the working folder LOCARQ is
 * swapped for the dialog's ORIG or DEST and restored right after, because make_backup and
 * restore_backup work on whatever LOCARQ names. Failures are turned into user messages by
 * tell_failure from the status code and path in the BackupResult.
 */
#include "maintenance/FAZ_COPIA.h"

#include <cstdlib>
#include <fstream>
#include <vector>

#include "common/diagnostics.h"
#include "common/dialogs.h"
#include "common/messages.h"
#include "common/utilities.h"
#include "common/windows.h"
#include "maintenance/backup.h"
#include "maintenance/choice_box.h"
#include "maintenance/folder_dialog.h"
#include "runtime/codepage/cp860.h"
#include "store/ROTIRUR.h"
#include "store/access.h"
#include "store/report.h"

namespace zep {

using runtime::codepage::cp860;
using runtime::codepage::to_utf8;

namespace {

constexpr int kListSlot = 4;
// Only the first twelve sets are listed; the list follows the order of find_backups' result,
// newest first.
constexpr std::size_t kListed = 12;  // the newest backups offered

// One remembered folder per terminal, kept in the definitions folder under the terminal number
// NUSU.
std::string remembered_file(const Context& ctx) { return os_path(ctx.folders.ARQDEF + "BACKUP" + ctx.folders.NUSU + ".txt"); }

void tell(Context& ctx, const std::string& text) {
  MensOptions at;
  at.row = 20;
  at.column = std::string("C");
  // Waits for a key, then closes the message window so the next screen is not drawn under it.
  MENS(ctx, MessageMode::kWaitKey, text, at);
  close_message_window(ctx);
}

// "30/04/2009 10:00" of "2009-04-30 10:00".
std::string shown_date(const std::string& made) {
  // Anything shorter than "yyyy-mm-dd hh:mm" is shown unchanged, not cut apart.
  if (made.size() < 16) return made;
  return made.substr(8, 2) + "/" + made.substr(5, 2) + "/" + made.substr(0, 4) + made.substr(10, 6);
}

// A failure of the backup or restore, in the user's words; `nothing` ends it
// ("Nada foi alterado.", say).
void tell_failure(Context& ctx, const BackupResult& r, const std::string& headline, const std::string& nothing) {
  // The status is recorded before the user sees the message.
  note_failure(ctx, r.why);
  std::string why;
  switch (r.why.code()) {
    case runtime::StatusCode::kLocked:
      why = cp860("Há tabela ou gravação em uso em outro terminal: ") + shown_path(r.path) + ".";
      break;
    case runtime::StatusCode::kCorrupt:
    // A missing file in the set is reported the same way as a damaged one: the set is incomplete.
    case runtime::StatusCode::kNotFound:
      why = cp860("A cópia está danificada ou incompleta: ") + shown_path(r.path) + ".";
      break;
    default:
      why = reason_text(r.why) + " (" + shown_path(r.path) + ").";
      break;
  }
  AVISOSN(ctx, MessageLines{headline, why, nothing}, DialogKind::kOk);
}

// The backup chosen among those found: the only one, or the one picked from
// the list (newest first); nullptr on Esc.
const BackupSet* choose_backup(Context& ctx, const std::vector<BackupSet>& sets) {
  // A single set is taken without a list, so the user only confirms it.
  if (sets.size() == 1) return &sets.front();
  std::vector<std::string> rows;
  for (std::size_t i = 0; i < sets.size() && i < kListed; ++i) {
    std::string row = " " + shown_date(sets[i].made) + "  " + to_utf8(TIRA_DIR(sets[i].folder));
    // Each row is cut to at most 56 bytes before the padding is worked out.
    row.resize(std::min<std::size_t>(row.size(), 56));
    rows.push_back(row);
  }
  std::size_t width = 0;
  // Widths are measured after conversion to code page 860, one byte per character, so rows with
  // accented names pad to the same column on screen even though their UTF-8 forms are longer.
  for (const auto& r : rows) width = std::max(width, cp860(r).size());
  for (auto& r : rows) r.append(width - cp860(r).size(), ' ');
  ChoiceBox box{.slot = kListSlot, .top = 6, .left = 10};
  // The box keeps pointers into rows, so rows must not change or be destroyed while the box is in
  // use.
  for (const auto& r : rows) box.items.push_back(r.c_str());
  open_choice_box(ctx, box);
  MENS(ctx, MessageMode::kStatusLine, cp860("Escolha a cópia a recuperar (a mais recente primeiro)"));
  const int chosen = choose_in_box(ctx, box);
  FECHAJAN(ctx, kListSlot);
  MENS(ctx);
  // The choice is 1-based and follows the order of rows, which is the order of sets; 0 (Esc) gives
  // nullptr.
  return chosen >= 1 ? &sets[static_cast<std::size_t>(chosen - 1)] : nullptr;
}

}  // namespace

std::string last_backup_folder(Context& ctx) {
  std::ifstream in(remembered_file(ctx));
  std::string line;
  // A remembered folder is stored in UTF-8 and turned back into code page 860; an empty first line
  // counts as none.
  if (std::getline(in, line) && !line.empty()) return cp860(line);
  const char* home = std::getenv("HOME");
  return home != nullptr ? cp860(home) : std::string("/");
}

void remember_backup_folder(Context& ctx, const std::string& folder) {
  // Truncated so the file always holds just one folder.
  std::ofstream out(remembered_file(ctx), std::ios::trunc);
  out << to_utf8(BAR_FORA(folder)) << "\n";
}

bool FAZ_COPIA(Context& ctx) {
  CallFrame frame(ctx, "FAZ_COPIA", __LINE__, __FILE__);
  FolderPair start{.ORIGEM = BAR_FORA(trim(ctx.folders.LOCARQ)), .DESTINO = last_backup_folder(ctx), .ORIG = {}, .DEST = {}};
  for (;;) {
    const std::optional<FolderPair> pair = folder_pair_dialog(ctx, FolderDialogKind::kBackup, start);
    if (!pair) return false;
    // Keeping the last answer means a retry after a full disk shows the folders just given.
    start = *pair;
    remember_backup_folder(ctx, pair->DESTINO);
    const std::string working = ctx.folders.LOCARQ;
    ctx.folders.LOCARQ = pair->ORIG;
    MENS(ctx, MessageMode::kStatusLine, fit_name(cp860("Copiando para "), pair->DESTINO, cp860(" os arquivos ZEP?09.DBF"), 78));
    // The status line is flushed before the copy starts, because the copy may take a while.
    ctx.console.flush();
    BackupResult r = make_backup(ctx, pair->DESTINO);
    // The working folder is restored before any message, whatever the result.
    ctx.folders.LOCARQ = working;
    MENS(ctx);
    if (r.ok()) {
      tell(ctx, fit_name(cp860("Cópia feita em "), shown_path(r.path), "", 74));
      return true;
    }
    if (r.disk_full) {
      MensOptions at;
      at.row = 20;
      at.column = std::string("C");
      at.accepted = "TA";
      const runtime::Value answer =
          MENS(ctx, MessageMode::kWaitLetter, cp860("Espaço insuficente no Disco. (T)roque ou (A)bandona"), at);
      close_message_window(ctx);
      // T goes back to the dialog; any other accepted letter abandons the backup.
      if (std::get<std::string>(answer) == "T") continue;
      return false;
    }
    tell_failure(ctx, r, cp860("A cópia não foi feita."), cp860("Nenhuma cópia incompleta ficou no destino."));
    return false;
  }
}

void TRAZ_COPIA(Context& ctx) {
  CallFrame frame(ctx, "TRAZ_COPIA", __LINE__, __FILE__);
  const FolderPair start{.ORIGEM = last_backup_folder(ctx), .DESTINO = BAR_FORA(trim(ctx.folders.LOCARQ)), .ORIG = {}, .DEST = {}};
  const std::optional<FolderPair> pair = folder_pair_dialog(ctx, FolderDialogKind::kRestore, start);
  if (!pair) return;
  remember_backup_folder(ctx, pair->ORIGEM);
  const std::vector<BackupSet> sets = find_backups(pair->ORIGEM);
  if (sets.empty()) {
    tell(ctx, cp860("O ") + pair->ORIGEM + cp860(" não contém dados do ZEP2009"));
    return;
  }
  const BackupSet* chosen = choose_backup(ctx, sets);
  if (chosen == nullptr) return;
  const MessageLines question{cp860("Recuperar a cópia de ") + shown_date(chosen->made) + "?",
                              fit_name(cp860("Os dados de "), pair->DESTINO, cp860(" serão substituídos"), 50),
                              cp860("pelos da cópia. Confirma?")};
  if (AVISOSN(ctx, question, DialogKind::kYesNo) != 'S') return;
  const std::string working = ctx.folders.LOCARQ;
  // The restore writes into DEST through LOCARQ, as the backup does through ORIG.
  ctx.folders.LOCARQ = pair->DEST;
  MENS(ctx, MessageMode::kStatusLine, fit_name(cp860("Copiando para "), pair->DESTINO, cp860(" os arquivos ZEP?09.DBF"), 78));
  ctx.console.flush();
  const BackupResult r = restore_backup(ctx, chosen->folder);
  ctx.folders.LOCARQ = working;
  MENS(ctx);
  // Both calls run after the restore, whether it succeeded or not, and with the working folder
  // already restored.
  ABERTURA(ctx, 0);
  ABERTURA(ctx, Table::kZep909);
  if (!r.ok()) {
    tell_failure(ctx, r, cp860("A cópia não foi recuperada."), cp860("Nada foi alterado na pasta de destino."));
    return;
  }
  tell(ctx, cp860("Cópia de ") + shown_date(chosen->made) + cp860(" recuperada."));
}

}  // namespace zep
