#pragma once
// The menu's maintenance commands as the command table (shell/commands.cpp)
// runs them; each calls its routine.

#include "common/context.h"

namespace zep {

struct CommandCall;
void colours_command(Context& ctx, CommandCall& call);    // 25 MODCOR
void save_mode_command(Context& ctx, CommandCall& call);  // 26 TIP_GRAV
void status_command(Context& ctx, CommandCall& call);     // 27 MUDA_STATUS
void reindex_command(Context& ctx, CommandCall& call);    // 28 REINDEXA
void export_command(Context& ctx, CommandCall& call);     // 31 EXPORTA
void backup_command(Context& ctx, CommandCall& call);     // 61 FAZ_COPIA
void restore_command(Context& ctx, CommandCall& call);    // 62 TRAZ_COPIA

}  // namespace zep
