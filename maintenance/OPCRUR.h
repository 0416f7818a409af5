#pragma once
// Maintenance of the working folders: the reorganisation of one folder.
//
// Reorganising packs every declaration table of the folder (deleted records
// removed for good) and builds its index files afresh, by deleting them and
// letting the opening routine rebuild them. It needs each table alone: a
// table another workstation has open is left untouched (its index files are
// not deleted under it) and the user is told which ones were skipped.

#include <string>
#include <string_view>
#include <vector>

#include "common/context.h"

namespace zep {

// Reorganises the working folder `folder` (no trailing "/" needed).
//   mode 1  the register ZEP909 stays open in work area 9
//   mode 3  every table is closed at the end
//   mode 4  as 3, and the definition tables (AUXABENS ... HELPATXT) are
//           packed too, their index files deleted to be rebuilt by the
//           next opening; the list stops at the first table missing
// Progress messages show in mode 4 only. Answers the base names of the
// tables that could not be reorganised (held elsewhere, damaged); empty
// when all were done. Those are also shown to the user in a dialog.
std::vector<std::string> REORG(Context& ctx, std::string_view folder, int mode);

}  // namespace zep
