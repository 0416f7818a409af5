#include "maintenance/MODCOR.h"

#include <gtest/gtest.h>

#include <string>

#include "common/test_context.h"
#include "common/windows.h"
#include "runtime/table/table.h"
#include "store/ROTIRUR.h"

namespace zep {
namespace {

using runtime::Value;
using runtime::keys::Key;
using runtime::keys::KeyCode;

const Key kEnter = Key::plain(KeyCode::kEnter);
const Key kRight = Key::plain(KeyCode::kRight);
const Key kDown = Key::plain(KeyCode::kDown);
const Key kUp = Key::plain(KeyCode::kUp);
const Key kEsc = Key::plain(KeyCode::kEsc);

class Colours_ : public ::testing::Test {
 protected:
  Colours_() { ctx.folders.NUSU = "07"; }
  // The terminal's stored value of a CORES field; nullopt without a row.
  std::optional<Value> stored(const char* field) {
    EXPECT_TRUE(ABERTURA(ctx, Table::kCores));
    auto& a = t.engine.area(number(Table::kCores));
    auto found = a.seek(Value{std::string("07")});
    std::optional<Value> v;
    if (found && *found) v = *a.get(field);
    EXPECT_TRUE(t.engine.close_all().is_ok());
    return v;
  }
  // The palette's cell (row b, column f) on the screen.
  std::string palette(int b, int f) { return t.text(5 + b, 62 + f, 1); }

  test_support::FolderContext t{"zep_colours"};
  Context& ctx = t.ctx;
};

// Texto, Right once: the next foreground shows at once in the element
// menu's text; Enter stores it, with its colour pair, in a new CORES row.
TEST_F(Colours_, TextShowsAtOnceAndIsStoredInANewRow) {
  ctx.colours.COR_TEL1 = 30;  // GR+/B
  int menu_text_before = -1, menu_text_after = -1;
  std::string mark, moved_mark, old_cell;
  t.then(Key::character('t'))
      .then([&] {
        menu_text_before = t.attr(10, 40);  // "Contorno", not highlighted
        mark = palette(1, 14);
      })
      .then(kRight)
      .then([&] {
        menu_text_after = t.attr(10, 40);
        moved_mark = palette(1, 15);
        old_cell = palette(1, 14);
      })
      .then(kEnter)
      .then(kEsc);
  EXPECT_FALSE(stored("COR_TEL1").has_value());
  MODCOR(ctx);
  EXPECT_EQ(menu_text_before, 30);
  EXPECT_EQ(menu_text_after, 31);
  EXPECT_EQ(mark, "*");
  EXPECT_EQ(moved_mark, "*");
  EXPECT_EQ(old_cell, "■");
  EXPECT_EQ(ctx.colours.COR_TEL1, 31);
  EXPECT_EQ(ctx.colours.COR_1_CLI, "W+/B");
  EXPECT_EQ(stored("COR_TEL1"), Value{31.0});
  ASSERT_TRUE(stored("COR_1_CLI").has_value());
  EXPECT_EQ(std::get<std::string>(*stored("COR_1_CLI")).substr(0, 4), "W+/B");
}

// The palette stops at its edges (no bright background), Esc keeps the
// choice as Enter does, and "Entr. de dados" changes only the stored value:
// its sample keeps its colour until next drawn.
TEST_F(Colours_, EdgesEscAndTheEntryColourShownLater) {
  ctx.colours.COR_PEGA = 15 + 16 * 7;
  ctx.colours.COR_GET = ACHACOR(ctx.colours.COR_PEGA);
  int sample_before = -1, sample_after = -1;
  t.then(Key::character('e'))
      .then([&] { sample_before = t.attr(18, 63); })
      .then(kDown)
      .then(kRight)
      .then(kUp)
      .then([&] { sample_after = t.attr(18, 63); })
      .then(kEsc)
      .then(kEsc);
  MODCOR(ctx);
  EXPECT_EQ(ctx.colours.COR_PEGA, 15 + 16 * 6);
  EXPECT_EQ(sample_before, 15 + 16 * 7);
  EXPECT_EQ(sample_after, sample_before);
  EXPECT_EQ(stored("COR_PEGA"), Value{static_cast<double>(15 + 16 * 6)});
  EXPECT_EQ(ctx.colours.colour_set, ctx.colours.CORNORM);
  EXPECT_NE(ctx.colours.CORNORM.find(ctx.colours.COR_GET), std::string::npos);
}

// Fundo Geral refills the whole screen at once.
TEST_F(Colours_, TheBackgroundRefillsTheScreen) {
  ctx.colours.COR_ENCHE = 31;
  ctx.colours.COR_ENCH_C = "W+/B";
  int corner = -1;
  t.then(Key::character('f')).then(kDown).then([&] { corner = t.attr(24, 0); }).then(kEnter).then(kEsc);
  MODCOR(ctx);
  EXPECT_EQ(corner, 15 + 16 * 2);
  EXPECT_EQ(ctx.colours.COR_ENCH_C, "W+/G");
}

}  // namespace
}  // namespace zep
