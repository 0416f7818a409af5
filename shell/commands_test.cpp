#include "shell/commands.h"

#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <string>

#include "common/test_context.h"
#include "shell/main_menu.h"
#include "shell/startup.h"

namespace zep {
namespace {

// Two items of one pull-down with the same hot key: the second can never
// be chosen by its letter. The captions are the program's own; the one such
// pair they hold ("Ca&dastro Status", "Valor do &Dolar": D chooses the
// first) is listed, so that no other creeps in.
TEST(CommandTable, CodesAreUniqueAndHotKeysUniqueInEachPullDown) {
  test_support::TestContext t;
  set_print_lists(t.ctx);
  std::set<int> codes;
  std::string bar;
  std::set<char> hot;
  for (const MenuCommand& c : menu_commands()) {
    if (bar != c.bar) {
      bar = c.bar;
      hot.clear();
    }
    if (c.code == 0) continue;
    EXPECT_TRUE(codes.insert(c.code).second) << c.code;
    EXPECT_EQ(find_command(c.code), &c);
    const std::string caption = c.caption_source ? c.caption_source(t.ctx, c.code) : test_support::cp(c.caption);
    const auto amp = caption.find('&');
    ASSERT_NE(amp, std::string::npos) << c.code;
    const bool shared = c.code == 32;
    EXPECT_EQ(hot.insert(static_cast<char>(std::toupper(static_cast<unsigned char>(caption[amp + 1])))).second, !shared)
        << c.code << " " << caption;
  }
  EXPECT_EQ(find_command(0), nullptr);
  EXPECT_EQ(find_command(99), nullptr);
}

// The menu is the table: one bar item per group of rows, in order.
TEST(CommandTable, TheMenuBarIsBuiltFromTheRows) {
  test_support::TestContext t;
  set_print_lists(t.ctx);
  auto menu = CREATEMAINMENU(t.ctx, t.ctx.colours.CORMENU);
  std::size_t row = 0;
  const auto commands = menu_commands();
  for (int b = 0; row < commands.size(); ++b) {
    for (const auto& item : menu.items(b)) {
      ASSERT_LT(row, commands.size());
      EXPECT_EQ(item.code, commands[row].code) << b;
      ++row;
    }
  }
}

// A command without a handler says so and changes nothing else.
TEST(CommandTable, ACommandWithoutAHandlerIsNotAvailableYet) {
  for (const MenuCommand& c : menu_commands()) {
    if (c.code == 0 || c.handler != nullptr || c.opens_settings) continue;
    SCOPED_TRACE(c.code);
    test_support::TestContext t;
    set_print_lists(t.ctx);
    auto menu = CREATEMAINMENU(t.ctx, t.ctx.colours.CORMENU);
    t.then([&] {
       EXPECT_NE(t.find(kNotYetAvailable).first, -1) << t.screen().snapshot();
     }).then(test_support::Key::plain(test_support::KeyCode::kEnter));
    runtime::menu::Selection chosen;
    chosen.kind = runtime::menu::Selection::Kind::kChosen;
    chosen.code = c.code;
    MENUSELECT(t.ctx, menu, chosen);
    EXPECT_EQ(t.ctx.menu.OPCAO_1, c.code);
    if (c.activity != nullptr) {
      EXPECT_EQ(t.ctx.declaration.CTIPOATV, c.activity);
    }
    EXPECT_FALSE(t.ctx.menu.ending);
  }
}

}  // namespace
}  // namespace zep
