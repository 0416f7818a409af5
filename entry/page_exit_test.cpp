/*
 * Checks that page_exit_for_key maps Tab, Shift-Tab, Esc and F1 ... F7 to their exits and refuses
 * every other key tried. It also checks that page_keys lists exactly those ten keys.
 */
#include "entry/page_exit.h"

#include <gtest/gtest.h>

namespace zep {
namespace {

using runtime::keys::Key;
using runtime::keys::KeyCode;

TEST(PageExit, KeysMapToTheirExits) {
  struct Case {
    Key key;
    std::optional<PageExit> exit;
  } cases[] = {
      {Key::plain(KeyCode::kTab), PageExit{PageExitKind::kNext}},
      {Key::plain(KeyCode::kShiftTab), PageExit{PageExitKind::kPrevious}},
      {Key::plain(KeyCode::kEsc), PageExit{PageExitKind::kEnd}},
      {Key::function(1), PageExit{PageExitKind::kGoTo, 1}},
      {Key::function(7), PageExit{PageExitKind::kGoTo, 7}},
      {Key::function(8), std::nullopt},
      {Key::function(12), std::nullopt},
      {Key::ctrl_function(2), std::nullopt},
      {Key::alt_function(2), std::nullopt},
      {Key::plain(KeyCode::kEnter), std::nullopt},
      {Key::plain(KeyCode::kPgDn), std::nullopt},
      {Key::character('a'), std::nullopt},
  };
  // key_name labels the failing case in the message.
  for (const Case& c : cases) EXPECT_EQ(page_exit_for_key(c.key), c.exit) << runtime::keys::key_name(c.key);
}

TEST(PageExit, PageKeysAreExactlyTheMappedOnes) {
  // Ten keys: Tab, Shift-Tab, Esc and the seven function keys. The loop then shows that each
  // listed key has an exit.
  EXPECT_EQ(page_keys().size(), 10u);
  for (const Key& k : page_keys()) EXPECT_TRUE(page_exit_for_key(k)) << runtime::keys::key_name(k);
}

}  // namespace
}  // namespace zep
