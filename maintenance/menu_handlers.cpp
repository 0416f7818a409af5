#include "maintenance/menu_handlers.h"

#include "maintenance/EXPORTA.h"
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

}  // namespace zep
