/*
 * Tests status_description and pick_status against a STATUS table of three codes, appended as 5,
 * 1, 2 and closed again, so each call must open the table itself. The scripted keys and screen
 * checks run inside pick through t.then.
 */
#include "entry/status_pick.h"

#include <gtest/gtest.h>

#include "common/test_context.h"
#include "runtime/table/table.h"
#include "store/rows.h"
#include "store/tables.h"

namespace zep {
namespace {

using runtime::Value;
using runtime::keys::Key;
using runtime::keys::KeyCode;

class StatusPickTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string path = t.folder / "STATUS.dbf";
    ASSERT_TRUE(t.engine.create_table(path, field_list(*find_layout(44))));
    runtime::table::WorkArea& area = t.engine.area(30);
    ASSERT_TRUE(area.use(path, {true, false, ""}));
    for (const auto& [code, text] : {std::pair{5, "CONCLUIDA"}, std::pair{1, "NOVA"}, std::pair{2, "EM ANDAMENTO"}}) {
      ASSERT_TRUE(area.append_blank());
      ASSERT_TRUE(area.put("COD", Value(static_cast<double>(code))));
      ASSERT_TRUE(area.put("DESCRICAO", Value(std::string(text))));
    }
    ASSERT_TRUE(area.close());
  }
  test_support::FolderContext t{"status"};
};

TEST_F(StatusPickTest, DescriptionsByCode) {
  // Only the first twelve characters are compared, so padding after the stored text does not
  // matter.
  EXPECT_EQ(status_description(t.ctx, 2).value_or("?").substr(0, 12), "EM ANDAMENTO");
  EXPECT_EQ(status_description(t.ctx, 9), std::nullopt);
  t.engine.select(7);
  (void)status_description(t.ctx, 5);
  EXPECT_EQ(t.engine.selected(), 7);  // the current area comes back
}

TEST_F(StatusPickTest, ThePopUpListInCodeOrder) {
  t.paint_background();
  const runtime::terminal::Screen before = t.screen();
  t.then([this] {
    EXPECT_EQ(t.text(6, 25, 12), "Cod.│Estatus");
    EXPECT_EQ(t.text(6, 54, 2), " │");  // the heading row keeps its right border
    // Rows come sorted by code, though they were appended 5, 1, 2; row 8 is the first row and
    // carries the cursor colour.
    EXPECT_EQ(t.text(8, 25, 9), "   1│NOVA");
    EXPECT_EQ(t.text(10, 25, 14), "   5│CONCLUIDA");
    EXPECT_EQ(t.attr(8, 25), t.ctx.colours.COR_ESCOL);
  });
  t.then(Key::plain(KeyCode::kDown)).then(Key::plain(KeyCode::kEnter));
  // Down moves from code 1 to code 2 before Enter takes it.
  EXPECT_EQ(pick_status(t.ctx), 2);
  EXPECT_TRUE(test_support::same_cells(t.screen(), before));
  t.then(Key::plain(KeyCode::kEnd)).then(Key::plain(KeyCode::kEsc));
  // End followed by Esc takes nothing and returns nullopt.
  EXPECT_EQ(pick_status(t.ctx), std::nullopt);
}

}  // namespace
}  // namespace zep
