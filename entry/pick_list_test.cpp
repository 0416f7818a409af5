#include "entry/pick_list.h"

#include <gtest/gtest.h>

#include "common/test_context.h"
#include "common/utilities.h"
#include "runtime/table/table.h"
#include "store/rows.h"
#include "store/tables.h"

namespace zep {
namespace {

using runtime::Value;
using runtime::keys::Key;
using runtime::keys::KeyCode;
using runtime::table::WorkArea;

// A status table of four rows (codes 1 to 4 stored 3, 1, 4, 2) in area 30,
// indexed by code (order 1); area 7 is current.
class PickListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string path = t.folder / "STATUS";
    ASSERT_TRUE(t.engine.create_table(path, field_list(*find_layout(44))));
    WorkArea& a = area();
    ASSERT_TRUE(a.use(path, {true, false, ""}));
    for (const auto& [code, text] : {std::pair{3, "TRES"}, {1, "UM"}, {4, "QUATRO"}, {2, "DOIS"}}) {
      ASSERT_TRUE(a.append_blank());
      ASSERT_TRUE(a.put("COD", Value(static_cast<double>(code))));
      ASSERT_TRUE(a.put("DESCRICAO", Value(std::string(text))));
    }
    ASSERT_TRUE(a.unlock());
    auto order = a.index_on("COD", path + ".cdx");
    ASSERT_TRUE(order);
    ASSERT_TRUE(a.set_order(*order));
    t.engine.select(7);
  }
  WorkArea& area() { return t.engine.area(30); }
  PickList list() {
    return PickList{.area = 30,
                    .columns = {{.heading = "Cod.", .field = "COD", .picture = "@z 99"},
                                {.heading = "Estatus", .field = "DESCRICAO"}},
                    .top = 5, .left = 20, .bottom = 11, .right = 50, .from_top = true};
  }
  test_support::FolderContext t{"pick_list"};
};

// Enter takes the row under the cursor, Esc nothing; Home and End go to
// the first and the last row; typing edits nothing.
TEST_F(PickListTest, KeysMoveAndTake) {
  struct Case {
    std::vector<Key> keys;
    std::optional<double> taken;
  } cases[] = {
      {{Key::plain(KeyCode::kEnter)}, 1},
      {{Key::plain(KeyCode::kDown), Key::plain(KeyCode::kEnter)}, 2},
      {{Key::plain(KeyCode::kEnd), Key::plain(KeyCode::kEnter)}, 4},
      {{Key::plain(KeyCode::kEnd), Key::plain(KeyCode::kHome), Key::plain(KeyCode::kEnter)}, 1},
      {{Key::plain(KeyCode::kPgDn), Key::character('9'), Key::plain(KeyCode::kEnter)}, 4},
      {{Key::plain(KeyCode::kDown), Key::plain(KeyCode::kEsc)}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.taken));
    for (const Key& k : c.keys) t.then(k);
    const bool taken = pick(t.ctx, list());
    EXPECT_EQ(taken, c.taken.has_value());
    if (taken) {
      EXPECT_EQ(field_number(area(), "COD"), *c.taken);
    }
    EXPECT_EQ(t.engine.selected(), 7);
    EXPECT_EQ(t.steps_left(), 0u);
  }
  std::string rows;  // typing changed nothing
  for (auto s = area().go_top(); s && !area().eof(); s = area().skip(1))
    rows += trim(field_text(area(), "DESCRICAO")) + " ";
  EXPECT_EQ(rows, "UM DOIS TRES QUATRO ");
}

// Its own frame comes and goes with the screen under it; the order in
// force comes back unless the list keeps its own; the list's keys win.
TEST_F(PickListTest, ScreenAndOrderComeBack) {
  t.paint_background();
  const runtime::terminal::Screen before = t.screen();
  PickList p = list();
  p.order = 1;
  ASSERT_TRUE(area().set_order(0));
  bool own_key = false;
  p.keys.emplace_back(Key::plain(KeyCode::kHome), [&](runtime::browse::Browse&, const Key&) {
    own_key = true;
    return runtime::browse::Step::kContinue;
  });
  t.then([&] { EXPECT_EQ(t.text(6, 21, 12), "Cod.│Estatus"); }).then(Key::plain(KeyCode::kHome)).then(Key::plain(KeyCode::kEsc));
  EXPECT_FALSE(pick(t.ctx, p));
  EXPECT_TRUE(own_key);
  EXPECT_TRUE(test_support::same_cells(t.screen(), before));
  EXPECT_EQ(area().order(), 0);
  p.keep_order = false;
  t.then(Key::plain(KeyCode::kEsc));
  EXPECT_FALSE(pick(t.ctx, p));
  EXPECT_EQ(area().order(), 1);
}

TEST_F(PickListTest, EnterOnAnEmptyListTakesNothing) {
  area().set_filter([](WorkArea&) { return false; });
  t.then(Key::plain(KeyCode::kEnter));
  EXPECT_FALSE(pick(t.ctx, list()));
}

}  // namespace
}  // namespace zep
