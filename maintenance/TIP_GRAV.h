#pragma once
// The save mode of declarations being edited, one setting for every
// workstation in DEFINE's single row:
//   COMO_SAL 1 automatic  TEMP_SAL minutes between saves, 1 to 97
//            2 manual     TEMP_SAL 0 (Alt+W saves)
//            3 at the end TEMP_SAL 99
// The editor reads TEMP_SAL alone: 98 and 99 mean "only at the end" to it,
// so an automatic interval stops at 97.

#include "common/context.h"
#include "runtime/base/value.h"

namespace zep {

// The interval typed for automatic saves: 1 to 97 minutes.
bool VAL_TEMP(const runtime::Value& minutes);

// The menu command "&Gravar os dados": the chooser of the three modes (slot
// 5) with "*" on the current one; Automático asks the minutes ("Gravar a
// cada    minutos"). The new mode is written into DEFINE under its record
// lock (5 seconds); Esc, in the chooser or the minutes, keeps the old mode.
void TIP_GRAV(Context& ctx);

}  // namespace zep
