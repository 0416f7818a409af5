#include "maintenance/TIP_GRAV.h"

#include <gtest/gtest.h>

#include <string>

#include "common/test_context.h"
#include "runtime/table/table.h"
#include "store/ROTIRUR.h"

namespace zep {
namespace {

using runtime::keys::Key;
using runtime::keys::KeyCode;

const Key kEnter = Key::plain(KeyCode::kEnter);
const Key kDown = Key::plain(KeyCode::kDown);
const Key kUp = Key::plain(KeyCode::kUp);
const Key kEsc = Key::plain(KeyCode::kEsc);

class SaveMode : public ::testing::Test {
 protected:
  // DEFINE's stored mode and interval.
  std::pair<int, int> stored() {
    EXPECT_TRUE(ABERTURA(ctx, Table::kDefine));
    auto& a = t.engine.area(number(Table::kDefine));
    EXPECT_TRUE(a.go_top().is_ok());
    const auto mode = a.get("COMO_SAL");
    const auto minutes = a.get("TEMP_SAL");
    return {static_cast<int>(std::get<double>(*mode)), static_cast<int>(std::get<double>(*minutes))};
  }
  void set(int mode, int minutes) {
    ctx.installation.COMO_SAL = mode;
    ctx.installation.TEMP_SAL = minutes;
  }

  test_support::FolderContext t{"zep_savemode"};
  Context& ctx = t.ctx;
};

TEST(SaveModeInterval, AcceptsOneToNinetySevenMinutes) {
  for (double m : {1.0, 5.0, 97.0}) EXPECT_TRUE(VAL_TEMP(m)) << m;
  for (double m : {0.0, -1.0, 98.0, 99.0}) EXPECT_FALSE(VAL_TEMP(m)) << m;
  EXPECT_FALSE(VAL_TEMP(std::string("5")));
}

// Automático over a stored "only at the end" proposes 5 minutes; 0 and 98
// are refused; the interval typed is stored with the mode.
TEST_F(SaveMode, AutomaticProposesFiveAndRefusesZeroAndNinetyEight) {
  set(3, 99);
  std::string marks, prompt, proposed;
  t.then([&] { marks = t.text(7, 51, 1) + t.text(8, 51, 1) + t.text(9, 51, 1); })
      .then(kUp)
      .then(kUp)
      .then(kEnter)
      .then([&] {
        prompt = t.text(7, 54, 24);
        proposed = t.text(7, 68, 2);
      })
      .type("0")
      .then(kEnter)
      .type("98")  // two digits fill the field and leave it
      .type("12");
  TIP_GRAV(ctx);
  EXPECT_EQ(marks, "  *");
  EXPECT_EQ(prompt, "Gravar a cada  5 minutos");
  EXPECT_EQ(proposed, " 5");
  EXPECT_EQ(t.steps_left(), 0u);
  EXPECT_EQ(stored(), std::make_pair(1, 12));
  EXPECT_EQ(ctx.installation.TEMP_SAL, 12);
}

TEST_F(SaveMode, ManualAndAtTheEndStoreTheirIntervalsAndEscKeepsTheMode) {
  struct Case {
    std::vector<Key> keys;
    std::pair<int, int> expected;
  };
  const Case cases[] = {
      {{kDown, kEnter}, {2, 0}},         // from Automático to Manual
      {{kDown, kEnter}, {3, 99}},        // from Manual to Só no Final
      {{kUp, kUp, kEsc}, {3, 99}},       // Esc keeps it
      {{kUp, kUp, kEnter, kEsc}, {3, 99}},  // Esc in the minutes keeps it too
  };
  set(1, 10);
  for (const Case& c : cases) {
    for (const Key& k : c.keys) t.then(k);
    TIP_GRAV(ctx);
    EXPECT_EQ(std::make_pair(ctx.installation.COMO_SAL, ctx.installation.TEMP_SAL), c.expected);
    ASSERT_TRUE(t.engine.close_all().is_ok());
  }
  EXPECT_EQ(stored(), std::make_pair(3, 99));
}

}  // namespace
}  // namespace zep
