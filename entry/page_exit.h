#pragma once
// How an entry page, or a list inside one, hands control back to the page
// loop, and the keys that do it.
//
// While a declaration is open these keys end the entry of any page, whether
// the cursor is in a field, a list or the monthly table:
//   Tab        next page
//   Shift-Tab  previous page
//   F1 ... F7  go to page 1 ... 7
//   Esc        end requested (the end question)
// Stay (the same page's entry starts again) is never a key's: pages give it
// themselves. Whether a page change is allowed (F2 abroad, the page already
// shown) is the page loop's business, not the key's.

#include <optional>
#include <vector>

#include "runtime/keys/key.h"

namespace zep {

enum class PageExitKind { kNext, kPrevious, kGoTo, kEnd, kStay };

struct PageExit {
  PageExitKind kind;
  int page = 0;  // for kGoTo: 1..7
  friend bool operator==(const PageExit&, const PageExit&) = default;
};

// A list that lives on an entry page (properties, assets, debts, notes).
class PageList {
 public:
  virtual ~PageList() = default;
  virtual void draw() = 0;      // paint the list without the keyboard
  virtual PageExit edit() = 0;  // take the keyboard until a page key/Esc hands back
};

// The page exit a key asks for; nullopt for every other key.
std::optional<PageExit> page_exit_for_key(const runtime::keys::Key& key);

// Tab, Shift-Tab, F1 ... F7 and Esc: the keys page_exit_for_key answers.
const std::vector<runtime::keys::Key>& page_keys();

}  // namespace zep
