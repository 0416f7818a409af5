#pragma once
// Reindexing: every registered working folder packed and its index files
// built afresh (REORG mode 4, maintenance/OPCRUR.h), after the user confirms
// that the other workstations have left.
//
// This terminal's scratch tables (PRA_1<nn> ... PRA_6<nn>, in the temporary
// folder) keep their records: they may hold a declaration interrupted
// before its save, which the next selection takes over. Only their index
// files are deleted, to be rebuilt when the tables are next opened.

#include <string>
#include <vector>

#include "common/context.h"

namespace zep {

// The folders of this terminal's list of working folders (DIRAR<nn>), in
// the list's order, trimmed; the list's table is closed again.
std::vector<std::string> listed_working_folders(Context& ctx);

// Deletes the index files of this terminal's scratch tables; a scratch table
// another program running with this terminal number has open keeps them.
void remove_scratch_indexes(Context& ctx);

// The menu command "Reinde&xar Dados".
void REINDEXA(Context& ctx);

}  // namespace zep
