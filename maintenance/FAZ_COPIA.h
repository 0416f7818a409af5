#pragma once
// The menu "Bac&kup": the backup of the working folder's declaration tables
// into a folder the user names, and its restore (maintenance/backup.h does
// the work and states its invariants).
//
// Both ask their folders through the origin/destination dialog (kinds 2 and
// 3 of maintenance/folder_dialog.h); the backup folder starts as the one
// this terminal used last (kept in the definitions folder as
// BACKUP<nn>.txt), or the user's home folder the first time.

#include <string>

#include "common/context.h"

namespace zep {

// The folder this terminal used for its last backup or restore; the home
// folder (HOME) when there is none.
std::string last_backup_folder(Context& ctx);
void remember_backup_folder(Context& ctx, const std::string& folder);

// "&Fazer a copia": false when abandoned or refused. A full disk asks
// "Espaço insuficente no Disco. (T)roque ou (A)bandona": T asks the folders
// again (space freed, or another folder) and tries again; A ends, nothing of
// the backup left. The backup's name is shown at the end.
bool FAZ_COPIA(Context& ctx);

// "&Recuperar a copia": the backups of the folder named, newest first, the
// one chosen confirmed, then restored over the destination (the working
// folder by default); "O " + folder + " não contém dados do ZEP2009" when
// the folder holds none.
void TRAZ_COPIA(Context& ctx);

}  // namespace zep
