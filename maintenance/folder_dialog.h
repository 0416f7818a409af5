#pragma once
// The folder-pair window of the maintenance commands (window slot 3, rows 3
// to 8, columns 36 to 77): two one-row boxes titled "Drive e diretório "
// followed by "Atual    " and "Novo     " (the temporary folder, NOVA_ROTA)
// or by "Origem   " and "Destino  " (transfer, backup and restore).
//
// Folders are absolute POSIX paths that keep their case, typed in 40
// columns; a text that does not start with "/" is refused as ESPCIF says.
// Where the old program asked for a drive letter, the first folder of the
// path stands for the drive (/media, /mnt, /home ...): a destination whose
// first folder is missing is a drive not ready ("Foi colocado o Disquete?").

#include <optional>
#include <string>
#include <string_view>

#include "common/context.h"

namespace zep {

struct CommandCall;  // shell/commands.h

inline constexpr int kFolderPairSlot = 3;

// The three uses of the origin/destination dialog (TRANOME's kind).
enum class FolderDialogKind : int {
  kTransfer = 1,  // origin: the working folder; destination: blank
  kBackup = 2,    // origin: the working folder; destination: the backup folder
  kRestore = 3,   // origin: the backup folder; destination: the working folder
};

// The folders the dialog answers. ORIGEM and DESTINO as typed (blanks at
// either end and a trailing "/" removed, the root stays "/"); ORIG and DEST
// with their trailing "/".
struct FolderPair {
  std::string ORIGEM;
  std::string DESTINO;
  std::string ORIG;
  std::string DEST;
};

// The dialog: both fields (F1 lists the working folders), then, in order,
// the checks; a failed check shows its message (Ok) and the fields are
// edited again:
//   1. the same folder, as the file system sees it (a symbolic link, "..",
//      a trailing "/"): "ATENCAO! As Pastas não podem ser iguais"
//   2. the origin missing: "Pasta de  origem " + origin + " inexistente !!"
//   3. the destination's first folder missing: "Foi colocado o Disquete?"
//   4. the origin lacks ZEP109.DBF ... ZEP609.DBF (any case; not for a
//      restore, whose origin holds its backups in folders of their own):
//      "Não encontrado o Arquivo " + the first missing file with its folder
//   5. a missing destination is created after "Diretório novo para
//      ZEP2009? Cria-o ?" (CRI_NDIR); no, or a failure: back to the fields;
//      then a destination that cannot be written: "Não é possível gravar na
//      pasta " + destination.
// `initial` replaces the kind's start values (the backup folder for kinds 2
// and 3 is the caller's to give; by default the field starts blank).
// nullopt when the user leaves with Esc; the window is closed either way.
std::optional<FolderPair> folder_pair_dialog(Context& ctx, FolderDialogKind kind,
                                             const std::optional<FolderPair>& initial = std::nullopt);

// Asks a new folder for the temporary folder: the current one under
// "Atual", an empty field under "Novo". Esc with the field empty keeps the
// current value; a missing folder is created after confirmation (a refusal
// or a failure asks again); a folder that cannot be written is refused.
// Answers the folder padded with blanks to 40 characters.
std::string NOVA_ROTA(Context& ctx, std::string_view current);

// Menu "&Area de Trabalho": DIRTRAB = NOVA_ROTA(DIRTRAB), LOCTRAB follows;
// this terminal's scratch tables are closed so that the next declaration
// opens them in the new folder.
void SELAREA(Context& ctx);
void temporary_folder_command(Context& ctx, CommandCall& call);  // menu code 21

// Whether two folders are one on the file system (both may be missing: then
// their absolute, normalised forms are compared).
bool same_folder(std::string_view a, std::string_view b);

// Whether a file can be created in the folder (a probe file is made and
// removed).
bool folder_writable(std::string_view folder);

// VEJA_ARQ2: true when one of folder + prefix + 1 ... count + suffix +
// ".DBF" is missing (any case), after reporting the first missing one
// ("Não encontrado o Arquivo " + its path).
bool VEJA_ARQ2(Context& ctx, int count, std::string_view folder, std::string_view prefix, std::string_view suffix);

}  // namespace zep
