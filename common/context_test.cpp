#include "common/context.h"

#include <gtest/gtest.h>

#include "common/test_context.h"

namespace zep {
namespace {

TEST(ColourSets, ComposedFromTheColourVariables) {
  test_support::TestContext t;
  Context& ctx = t.ctx;
  const Context defaults{t.console, t.clock};
  compose_colour_sets(ctx);
  // The start values are the sets composed from the default colours.
  EXPECT_EQ(ctx.CORNORM, defaults.CORNORM);
  EXPECT_EQ(ctx.CORLIMP, defaults.CORLIMP);
  EXPECT_EQ(ctx.CORSELE, defaults.CORSELE);
  EXPECT_EQ(ctx.CORMENU, defaults.CORMENU);
  // Stored pairs are blank-padded fields; the sets hold them trimmed.
  ctx.COR_SAY = "W+/B      ";
  ctx.COR_ESC_CL = "N/G       ";
  ctx.colour_set = "";
  compose_colour_sets(ctx);
  EXPECT_EQ(ctx.CORNORM, "W+/B,W/N,N/N,N/N,W+/B");
  EXPECT_EQ(ctx.CORMENU, "GR+/B,N/G,W+/B,W+/B,W+/B,W+/B");
  EXPECT_EQ(ctx.colour_set, ctx.CORNORM);
}

}  // namespace
}  // namespace zep
