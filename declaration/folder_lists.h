#pragma once
// The terminal's two folder lists and what hangs on them: the working
// folders (DIRAR<nn>, work area 26), one of which is the working folder, and
// the income-tax program's folders (DIRET<nn>, work area 36), searched when
// a save passes its results on (ACHA_QX.h).
//
// Folders are absolute POSIX paths that keep their case; a list cell holds
// one without its trailing "/". A path longer than what must hold it is
// refused with a message, never cut: DIRETOR and ROTATIVID hold 40
// characters, DIRDOIR the income-tax folder with its trailing "/", so a
// folder of that list holds 39.
//
// The working folder lives in ROTATIVID (also the terminal's CONFIG field)
// and, with its trailing "/", in LOCARQ; its register ZEP909 is open in work
// area 9.
//
// REQUIRES of every routine: ctx.engine is set.

#include <string>

#include "common/context.h"
#include "entry/list_shape.h"
#include "runtime/table/table.h"

namespace zep {

struct CommandCall;  // shell/commands.h

// Main menu " Diretorios &ZEP2009 " and F7 at the CPF prompt: the editor of
// the working-folder list in a framed window (rows 7 to 23, columns 18 to
// 65). "S" in "SEL." makes the row's folder the working folder (TROCASIM);
// any other letter but "N" or a blank keeps the cell open; a folder must be
// an absolute path, and one that does not exist is offered for creation.
void MOS_DIR(Context& ctx);

// Main menu " Diretorios &QX2009 ": the editor of the income-tax program's
// folder list (rows 7 to 24, columns 18 to 59). A folder must be an absolute
// path of at most 39 characters; an empty cell is left to be skipped.
void edit_qx_folders(Context& ctx);

// The two lists as the list editor runs them, inside the caller's window:
// working folders (mode 14) "SEL." and "Drive e diretório" at rows 11-21 ×
// columns 18-65, Enter staying in the folder column; income-tax folders
// (mode 15) "Drive e diretório do QX2009 " at rows 12-22 × columns 18-59.
// Both: a folder typed on the append row or Ins makes a row, Del deletes
// one after confirming, F12 the help. In the working folders "S" in "SEL."
// calls ListServices::select_working_folder with the row's folder, "N" or
// blank is kept, anything else is refused; a folder must be named, an
// absolute path, and one that does not exist is offered for creation.
ListSpec working_folders_list();
ListSpec qx_folders_list();

// The main menu's commands 13 and 14: MOS_DIR and edit_qx_folders.
void working_folders_command(Context& ctx, CommandCall& call);
void qx_folders_command(Context& ctx, CommandCall& call);

// Makes the current row of the working-folder list the marked one ("N" on
// every other row marked "S", each under its record lock). Mode 1 also makes
// it the working folder: the row is locked (5 seconds; false when it is not
// obtained), marked "S", given the definitions folder when its folder is
// empty; ROTATIVID and LOCARQ follow it, the assets table's structure check
// runs there. Either mode then opens the working folder's register (MUDADIR)
// and writes ROTATIVID into the terminal's CONFIG row.
bool TROCASIM(Context& ctx, int mode);

// Opens the register ZEP909 of `folder` in work area 9 with its three
// orders; a folder that does not exist is offered for creation first ("Nao"
// or a failure leaves area 9 as it was: false). Seeks the current CPF: found,
// NOMECONTR becomes the row's name; else the first row. Leaves the name
// order active.
bool MUDADIR(Context& ctx, const std::string& folder);

// What BUSCA_OUTRO looks for in the other working folders: a CPF, or a
// taxpayer's whole name as the search by name takes it (capitals, blanks
// at either end ignored; a part of a name finds nothing).
enum class SearchBy { kCpf, kName };

// What BUSCA_OUTRO answers. kFolderBusy: the taxpayer is in another folder
// of the list, but that folder could not become the working folder (its row
// of the list is held elsewhere, or could not be written); the user has
// been told why and nothing was written.
enum class Elsewhere { kNotFound, kFound, kFolderBusy };

// Looks for `value` in the other working folders of the list, top first,
// skipping the working folder and folders without ZEP909.dbf; the first
// register that holds it wins. Found: CPF and NOMECONTR are the taxpayer's
// and the answer is kFound; with `switch_folder` that folder becomes the
// working folder (TROCASIM(1) on its row) and the register stands on the
// taxpayer in CPF order; without it the working folder's register is open
// again in CPF order. Not found, or found in a folder that could not become
// the working folder: the working folder's register is open again in CPF
// order, CPF is as given, NOMECONTR becomes 47 blanks.
Elsewhere BUSCA_OUTRO(Context& ctx, const std::string& value, SearchBy by = SearchBy::kCpf,
                      bool switch_folder = true);

// In the register's name order, positions on the first name not smaller
// than `name` (in capitals, without its blanks at either end; past the last
// one, at the end) and answers whether that row has exactly this name.
// Leaves the name order active (CPF order when the register has no other).
bool seek_taxpayer_name(runtime::table::WorkArea& reg, const std::string& name);

}  // namespace zep
