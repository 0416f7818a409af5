#include "maintenance/menu_handlers.h"

#include "maintenance/EXPORTA.h"

namespace zep {

void export_command(Context& ctx, CommandCall&) { EXPORTA(ctx); }

}  // namespace zep
