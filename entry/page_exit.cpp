/*
 * Maps the page keys to page exits and lists those same keys. Both functions are bounded by
 * kLastPage, so they agree on which function keys leave a page.
 */
#include "entry/page_exit.h"

namespace zep {

using runtime::keys::Key;
using runtime::keys::KeyCode;

namespace {
constexpr int kLastPage = 7;
}  // namespace

std::optional<PageExit> page_exit_for_key(const Key& key) {
  switch (key.code) {
    case KeyCode::kTab: return PageExit{PageExitKind::kNext};
    case KeyCode::kShiftTab: return PageExit{PageExitKind::kPrevious};
    case KeyCode::kEsc: return PageExit{PageExitKind::kEnd};
    default: break;
  }
  // F1 ... F7 become kGoTo carrying their number; F8 and above fall through to nullopt.
  if (const int n = key.function_number(); n >= 1 && n <= kLastPage) return PageExit{PageExitKind::kGoTo, n};
  return std::nullopt;
}

const std::vector<Key>& page_keys() {
  // Built once on first use, in the switch's order: Tab, Shift-Tab, Esc, then F1 ... F7.
  static const std::vector<Key> keys = [] {
    std::vector<Key> k = {Key::plain(KeyCode::kTab), Key::plain(KeyCode::kShiftTab), Key::plain(KeyCode::kEsc)};
    for (int n = 1; n <= kLastPage; ++n) k.push_back(Key::function(n));
    return k;
  }();
  return keys;
}

}  // namespace zep
