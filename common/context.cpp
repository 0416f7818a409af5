#include "common/context.h"

#include "common/utilities.h"

#include <string_view>

namespace zep {
namespace {

std::string join(std::initializer_list<std::string_view> pairs) {
  std::string out;
  for (std::string_view p : pairs) {
    if (!out.empty()) out += ',';
    out += trim(p);
  }
  return out;
}

}  // namespace

void compose_colour_sets(Context& ctx) {
  ctx.colours.CORNORM = join({ctx.colours.COR_SAY, ctx.colours.COR_GET, "N/N", "N/N", ctx.colours.COR_SAY});
  ctx.colours.CORLIMP = join({ctx.colours.COR_1_CLI, ctx.colours.COR_GET, "N/N", "N/N", ctx.colours.COR_SAY});
  ctx.colours.CORSELE = join({ctx.colours.COR_CLI_HE, ctx.colours.COR_GET, "N/N", "N/N", ctx.colours.COR_SAY});
  ctx.colours.CORMENU = join({ctx.colours.COR_1_CLI, ctx.colours.COR_ESC_CL, ctx.colours.COR_ENCH_C, ctx.colours.COR_ENCH_C, ctx.colours.COR_2_CLI, ctx.colours.COR_2_CLI});
  ctx.colours.colour_set = ctx.colours.CORNORM;
}

}  // namespace zep
