/*
 * Maps the maintenance menu commands onto their routines, each run with the context and ignoring
 * the call. Backup and restore also close window slot 3, the slot folder_pair_dialog uses, after
 * their routine.
 */
#include "maintenance/menu_handlers.h"

#include "common/windows.h"
#include "maintenance/EXPORTA.h"
#include "maintenance/FAZ_COPIA.h"
#include "maintenance/MODCOR.h"
#include "maintenance/MUDA_STATUS.h"
#include "maintenance/REINDEXA.h"
#include "maintenance/TIP_GRAV.h"

namespace zep {

void colours_command(Context& ctx, CommandCall&) { MODCOR(ctx); }

void save_mode_command(Context& ctx, CommandCall&) { TIP_GRAV(ctx); }

void status_command(Context& ctx, CommandCall&) { MUDA_STATUS(ctx); }

void reindex_command(Context& ctx, CommandCall&) { REINDEXA(ctx); }

void export_command(Context& ctx, CommandCall&) { EXPORTA(ctx); }

void backup_command(Context& ctx, CommandCall&) {
  FAZ_COPIA(ctx);
  FECHAJAN(ctx, 3);
}

void restore_command(Context& ctx, CommandCall&) {
  TRAZ_COPIA(ctx);
  FECHAJAN(ctx, 3);
}

}  // namespace zep
