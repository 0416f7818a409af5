#include "common/context.h"

#include <gtest/gtest.h>

#include "common/test_context.h"

namespace zep {
namespace {

TEST(ColourSets, ComposedFromTheColourVariables) {
  test_support::TestContext t;
  Context& ctx = t.ctx;
  const Context defaults{t.console, t.clock, t.engine};
  compose_colour_sets(ctx);
  // The start values are the sets composed from the default colours.
  EXPECT_EQ(ctx.colours.CORNORM, defaults.colours.CORNORM);
  EXPECT_EQ(ctx.colours.CORLIMP, defaults.colours.CORLIMP);
  EXPECT_EQ(ctx.colours.CORSELE, defaults.colours.CORSELE);
  EXPECT_EQ(ctx.colours.CORMENU, defaults.colours.CORMENU);
  // Stored pairs are blank-padded fields; the sets hold them trimmed.
  ctx.colours.COR_SAY = "W+/B      ";
  ctx.colours.COR_ESC_CL = "N/G       ";
  ctx.colours.colour_set = "";
  compose_colour_sets(ctx);
  EXPECT_EQ(ctx.colours.CORNORM, "W+/B,W/N,N/N,N/N,W+/B");
  EXPECT_EQ(ctx.colours.CORMENU, "GR+/B,N/G,W+/B,W+/B,W+/B,W+/B");
  EXPECT_EQ(ctx.colours.colour_set, ctx.colours.CORNORM);
}

}  // namespace
}  // namespace zep
