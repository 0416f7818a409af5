/*
 * Runs the two folder windows of the maintenance commands, both drawn in one window slot as two
 * framed one-row boxes. folder_pair_dialog and NOVA_ROTA each draw the window with
 * open_folder_pair_window and read 40-column fields through a Form. Each loops until Esc or until
 * the typed folders pass their checks, and each closes the slot on the way out. Typed text goes
 * through typed_folder before any comparison or file-system test, and same_folder, folder_writable
 * and VEJA_ARQ2 carry those checks. SELAREA closes six scratch tables, then stores NOVA_ROTA's
 * answer in DIRTRAB and LOCTRAB.
 */
#include "maintenance/folder_dialog.h"

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>

#include "common/dialogs.h"
#include "common/messages.h"
#include "common/utilities.h"
#include "common/windows.h"
#include "declaration/GERAL.h"
#include "runtime/codepage/cp860.h"
#include "runtime/form/form.h"
#include "runtime/table/table.h"
#include "store/access.h"
#include "store/ROTIRUR.h"
#include "store/tables.h"

namespace zep {

using runtime::codepage::cp860;
using runtime::form::Exit;
using runtime::form::Field;
using runtime::form::Form;
using runtime::form::KeyResult;
using runtime::form::Var;
using runtime::keys::Key;

namespace {

constexpr int kFolderWidth = 40;
// The frame runs from column 36 to 77, so each box's inner width is 77 − 36 − 1 = 40, the same as
// kFolderWidth.
constexpr int kTop = 3, kLeft = 36, kBottom = 8, kRight = 77;
// Each box takes three rows: rows 3 to 5 and rows 6 to 8. The fields sit on the inner rows 4 and
// 7, one column inside the left edge.
constexpr int kFirstRow = kTop + 1, kSecondRow = kTop + 4, kFieldCol = kLeft + 1;

// The text is resized rather than only extended, so a longer text is cut: a 45-character path
// comes back as its first 40 characters.
std::string padded(std::string text, std::size_t width = kFolderWidth) {
  text.resize(width, ' ');
  return text;
}

// The path as typed: no blanks at either end, no trailing "/" (the root
// stays "/").
std::string typed_folder(std::string_view text) {
  const std::string t = trim(text);
  // Blank input gives an empty string without calling BAR_FORA.
  return t.empty() ? t : BAR_FORA(t);
}

// Both boxes as one window text: titles in the text colour, lines in the
// frame colour.
void open_folder_pair_window(Context& ctx, std::string_view first, std::string_view second) {
  // The slot is defined, then opened, then written. Both dialogs in this file use this one slot
  // and close it with FECHAJAN.
  DEFINEJAN(ctx, kFolderPairSlot, ctx.colours.COR_TEL1, ctx.colours.COR_TEL2, ctx.colours.COR_TEL3, kTop, kLeft,
            kBottom, kRight, WindowKind::kPlain);
  ABREJAN(ctx, kFolderPairSlot);
  const int inner = kRight - kLeft - 1;
  std::string text;
  for (std::string_view caption : {first, second}) {
    const std::string title = cp860("Drive e diretório ") + std::string(caption);
    // cp860 text is one byte per character, and the colour switches take no screen space, so
    // title.size() is the title's width on screen.
    text += std::string(1, kColour2) + cp860("┌") + kColour1 + title + kColour2;
    // The dashes fill from the end of the title to the inner width. "Drive e diretório Origem   "
    // is 27 characters and gets 13 dashes; a title of 40 or more characters gets none.
    for (int i = static_cast<int>(title.size()); i < inner; ++i) text += cp860("─");
    // This closes the top edge, lays the 40 blanks of the field row between two bars, and opens
    // the bottom edge. Every row is 42 characters, the window's width, and the text uses no line
    // breaks.
    text += cp860("┐│") + std::string(static_cast<std::size_t>(inner), ' ') + cp860("│└");
    for (int i = 0; i < inner; ++i) text += cp860("─");
    text += cp860("┘");
  }
  ESCRJAN(ctx, kFolderPairSlot, text);
}

runtime::form::ReadOptions field_options(Context& ctx) {
  // The colour set is parsed again on each call, so a changed colour set applies to the next
  // dialog.
  return {.colours = runtime::terminal::parse_colour_set(ctx.colours.colour_set)};
}

// same_folder compares these paths, made from the normalised text.
std::filesystem::path fs_path(std::string_view folder) { return std::filesystem::path(os_path(typed_folder(folder))); }

// The first folder under the root of an absolute path ("/media" of
// "/media/usb/zep"); the root itself for "/".
std::string first_folder(std::string_view folder) {
  const std::string f = typed_folder(folder);
  // The search starts at index 1 to skip the leading slash. For "/media/usb/zep" it finds the
  // slash at 6 and returns "/media"; "/media" alone has no later slash and comes back whole. An
  // empty folder gives "".
  const std::size_t slash = f.find('/', 1);
  return slash == std::string::npos ? f : f.substr(0, slash);
}

bool tell(Context& ctx, const std::string& text) {
  // The message is shown with an Ok button and false is returned, so each check can end with a
  // single return tell(...).
  AVISOSN(ctx, text, DialogKind::kOk);
  return false;
}

// Checks 1 to 5 of the dialog, in order; false after telling the first
// that fails. A restore's origin holds its backups in folders of their own
// (maintenance/backup.h): the restore looks for them itself.
bool folders_acceptable(Context& ctx, FolderDialogKind kind, const std::string& origin, const std::string& destination) {
  // Sameness is checked first, so two identical missing paths are refused before the existence
  // tests.
  if (same_folder(origin, destination)) return tell(ctx, cp860("ATENCAO! As Pastas não podem ser iguais"));
  if (!VERDIR(origin)) return tell(ctx, cp860("Pasta de  origem ") + origin + " inexistente !!");
  // Only the first folder of the destination must exist here; deeper missing folders are left to
  // CRI_NDIR below.
  if (!VERDIR(first_folder(destination))) return tell(ctx, "Foi colocado o Disquete?");
  // VEJA_ARQ2 reports the missing file itself, so this check returns false without a second
  // message.
  if (kind != FolderDialogKind::kRestore && VEJA_ARQ2(ctx, 6, BAR_DIR(origin), "ZEP", "09")) return false;
  // Creation comes before the write probe, because the probe needs the folder to exist. A false
  // answer from CRI_NDIR shows no message here.
  if (!CRI_NDIR(ctx, destination, "ZEP2009")) return false;
  if (!folder_writable(destination)) return tell(ctx, cp860("Não é possível gravar na pasta ") + destination);
  return true;
}

}  // namespace

bool same_folder(std::string_view a, std::string_view b) {
  // Both sides go through typed_folder, so blanks at either end and a trailing slash do not
  // matter.
  const std::filesystem::path pa = fs_path(a), pb = fs_path(b);
  std::error_code ec;
  // equivalent is true only when both paths exist and are one file, which covers symbolic links. A
  // missing path sets ec rather than throwing, so the code falls through to the textual
  // comparison.
  if (std::filesystem::equivalent(pa, pb, ec) && !ec) return true;
  // weakly_canonical resolves the part of the path that exists and normalises the rest. So
  // "/x/Empty/../Missing" and "/x/Missing" agree even though Missing does not exist.
  const std::filesystem::path na = std::filesystem::weakly_canonical(pa, ec);
  // If either canonical form fails, the paths are compared by lexical normalisation alone.
  if (ec) return pa.lexically_normal() == pb.lexically_normal();
  const std::filesystem::path nb = std::filesystem::weakly_canonical(pb, ec);
  if (ec) return pa.lexically_normal() == pb.lexically_normal();
  return na.lexically_normal() == nb.lexically_normal();
}

bool folder_writable(std::string_view folder) {
  // The probe name carries the process id, so two processes probing one folder at once use
  // different names. BAR_DIR supplies the slash before the name.
  const std::string probe = os_path(BAR_DIR(typed_folder(folder))) + ".zep_probe_" + std::to_string(::getpid());
  // With O_EXCL the open fails if a file of this name already exists, and then the answer is
  // false.
  const int fd = ::open(probe.c_str(), O_CREAT | O_EXCL | O_WRONLY, 0600);
  if (fd < 0) return false;
  ::close(fd);
  // The folder counts as writable only if the probe can also be removed.
  return ::unlink(probe.c_str()) == 0;
}

bool VEJA_ARQ2(Context& ctx, int count, std::string_view folder, std::string_view prefix, std::string_view suffix) {
  // The names are folder + prefix + n + suffix + ".DBF", so folder must end in its slash. The
  // checks stop at the first missing name. A count of 0 or less checks nothing and answers false.
  for (int n = 1; n <= count; ++n) {
    const std::string name = std::string(folder) + std::string(prefix) + std::to_string(n) + std::string(suffix) + ".DBF";
    if (!existing_file(name)) {
      tell(ctx, cp860("Não encontrado o Arquivo ") + name);
      return true;
    }
  }
  return false;
}

std::optional<FolderPair> folder_pair_dialog(Context& ctx, FolderDialogKind kind, const std::optional<FolderPair>& initial) {
  // The working folder is ROTATIVID, or LOCARQ when ROTATIVID is empty. It is normalised, so a
  // trailing slash in LOCARQ is dropped.
  const std::string working = typed_folder(ctx.folders.ROTATIVID.empty() ? ctx.folders.LOCARQ : ctx.folders.ROTATIVID);
  std::string origin, destination;
  if (initial) {
    origin = initial->ORIGEM;
    destination = initial->DESTINO;
  } else if (kind == FolderDialogKind::kRestore) {
    destination = working;
  } else {
    origin = working;
  }
  // Padding makes each variable fill its 40-column box. Initial values longer than 40 are cut.
  origin = padded(origin);
  destination = padded(destination);
  open_folder_pair_window(ctx, "Origem   ", "Destino  ");
  Form form(ctx.console, field_options(ctx));
  const auto absolute = [&ctx](const std::string& v) { return ESPCIF(ctx, v); };
  form.add({.row = kFirstRow, .col = kFieldCol, .var = Var::of(origin), .name = "M->ORIGEM",
            .valid = [&] { return absolute(origin); }});
  form.add({.row = kSecondRow, .col = kFieldCol, .var = Var::of(destination), .name = "M->DESTINO",
            .valid = [&] { return absolute(destination); }});
  // F1 opens GERAL's list for the active field (0 is the origin). A picked text is copied, padded,
  // into that field's variable; anything else leaves the field unchanged.
  form.bind(Key::function(1), [&](const runtime::form::Active& a) {
    const Picked folder = GERAL(ctx, a.field == 0 ? "M->ORIGEM" : "M->DESTINO");
    if (folder && runtime::is_text(*folder)) (a.field == 0 ? origin : destination) = padded(std::get<std::string>(*folder));
    return KeyResult::kContinue;
  });
  std::optional<FolderPair> answer;
  // Each pass redraws and reads the form. Esc leaves with no answer, and only leaving past the
  // last field runs the checks. Any other exit, or a failed check, reads again with the values as
  // typed.
  for (;;) {
    form.show();
    const runtime::form::ReadResult r = form.read();
    if (r.exit == Exit::kEsc) break;
    if (r.exit != Exit::kPastLast) continue;
    // Both fields are tested again here. A failure returns to editing without running the folder
    // checks.
    if (!ESPCIF(ctx, origin) || !ESPCIF(ctx, destination)) continue;
    const std::string o = typed_folder(origin), d = typed_folder(destination);
    if (!folders_acceptable(ctx, kind, o, d)) continue;
    // ORIG and DEST are the same folders with BAR_DIR's trailing slash.
    answer = FolderPair{o, d, BAR_DIR(o), BAR_DIR(d)};
    break;
  }
  FECHAJAN(ctx, kFolderPairSlot);
  return answer;
}

std::string NOVA_ROTA(Context& ctx, std::string_view current) {
  open_folder_pair_window(ctx, "Atual    ", "Novo     ");
  // The current folder is written straight to the screen in COR_ESCOL on the first box's row. It
  // is not a form field, so it cannot be edited.
  ctx.console.screen().write(kFirstRow, kFieldCol, padded(std::string(current)),
                             static_cast<runtime::terminal::Attr>(ctx.colours.COR_ESCOL));
  // The answer starts as the current folder, padded, and Esc returns it unchanged.
  std::string answer = padded(std::string(current));
  std::string typed = padded({});
  Form form(ctx.console, field_options(ctx));
  form.add({.row = kSecondRow, .col = kFieldCol, .var = Var::of(typed), .name = "M->DIRTRAB",
            .valid = [&] { return ESPCIF(ctx, typed); }});
  for (;;) {
    const runtime::form::ReadResult r = form.read();
    if (r.exit == Exit::kEsc) break;
    if (r.exit != Exit::kPastLast) continue;
    // A blank field, or one ESPCIF refuses, goes back to editing.
    if (trim(typed).empty() || !ESPCIF(ctx, typed)) continue;
    const std::string folder = typed_folder(typed);
    // A refusal or failure in CRI_NDIR keeps the loop reading, as does a folder that cannot be
    // written.
    if (!CRI_NDIR(ctx, folder, "ZEP2009")) continue;
    if (!folder_writable(folder)) {
      tell(ctx, cp860("Não é possível gravar na pasta ") + folder);
      continue;
    }
    // Both possible answers, the kept folder and the new one, are 40 characters.
    answer = padded(folder);
    break;
  }
  FECHAJAN(ctx, kFolderPairSlot);
  return answer;
}

void SELAREA(Context& ctx) {
  const std::string chosen = NOVA_ROTA(ctx, trim(ctx.folders.DIRTRAB));
  // The comparison is trimmed, so Esc, or picking the same folder, returns without closing any
  // table.
  if (trim(chosen) == trim(ctx.folders.DIRTRAB)) return;
  // The areas of kPra1 to kPra6 are closed one by one. A failed close is reported with its file
  // and the loop goes on, so the folder still changes.
  for (Table t : {Table::kPra1, Table::kPra2, Table::kPra3, Table::kPra4, Table::kPra5, Table::kPra6})
    if (StoreStatus s = close_area(ctx, number(t)); !s) tell(ctx, cp860("Não foi possível fechar ") + s.file());
  ctx.folders.DIRTRAB = trim(chosen);
  // LOCTRAB is DIRTRAB with BAR_DIR's trailing slash, and the two are set together.
  ctx.folders.LOCTRAB = BAR_DIR(ctx.folders.DIRTRAB);
}

void temporary_folder_command(Context& ctx, CommandCall&) { SELAREA(ctx); }

}  // namespace zep
