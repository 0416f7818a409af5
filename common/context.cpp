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
  ctx.CORNORM = join({ctx.COR_SAY, ctx.COR_GET, "N/N", "N/N", ctx.COR_SAY});
  ctx.CORLIMP = join({ctx.COR_1_CLI, ctx.COR_GET, "N/N", "N/N", ctx.COR_SAY});
  ctx.CORSELE = join({ctx.COR_CLI_HE, ctx.COR_GET, "N/N", "N/N", ctx.COR_SAY});
  ctx.CORMENU = join({ctx.COR_1_CLI, ctx.COR_ESC_CL, ctx.COR_ENCH_C, ctx.COR_ENCH_C, ctx.COR_2_CLI, ctx.COR_2_CLI});
  ctx.colour_set = ctx.CORNORM;
}

}  // namespace zep
