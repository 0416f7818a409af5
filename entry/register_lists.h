#pragma once
// The lists over the taxpayer register (ZEP909, work area 9) and its status
// table (STATUS, work area 44), shared by the print runs, the transfers and
// the maintenance:
//
//   status_table_list()         mode 13: the statuses, "Cod" and "Descrição",
//                               rows 7-20 × columns 56-76, framed window 3
//   taxpayer_marking_list(h)    mode 19: " CPF ", " Nome do Contribuinte "
//                               (28 characters shown, so that the mark column
//                               fits), "Status" (the status's description) and the
//                               mark column IMPRE headed `h` ("Selec" for a
//                               print run, "Trans" for a transfer, "Elim." for
//                               a deletion); rows 6-19 × columns 14-78, framed
//                               window 3. The mark takes "S", "N" or blank;
//                               Alt-+ marks every taxpayer, Alt-- clears them
//   status_assignment_list()    mode 21: the same three columns ("Descrição"
//                               instead of "Status") and "Stat.", the status
//                               code; rows 12-22 × columns 7-75, framed window 3
//
// In modes 19 and 21 the first three columns stay at the left, no taxpayer is
// created nor deleted, and F1, F2, F3 order the list by name (order 2), CPF
// (order 1) and status (order 3) instead of changing pages: the register
// must be open with those three orders.
//
// The marks are read back from the register: a taxpayer is marked when its
// IMPRE is "S" (see marked_cpfs).

#include <string>
#include <vector>

#include "common/context.h"
#include "entry/list_shape.h"

namespace zep {

ListSpec status_table_list();
ListSpec taxpayer_marking_list(Context& ctx, std::string mark_heading);
ListSpec status_assignment_list(Context& ctx);

// The CPFs whose IMPRE is "S", in the register's order in force; the
// register's position is kept.
std::vector<std::string> marked_cpfs(Context& ctx);

}  // namespace zep
