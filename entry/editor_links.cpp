/*
 * Shows short "Ok" messages and checks an asset or country code against its table. A known code
 * shows its text and is kept; an unknown one is replaced with a pick from a pop-up list.
 */
#include "entry/editor_links.h"

#include "common/dialogs.h"
#include "runtime/codepage/cp860.h"

namespace zep {

using runtime::Value;

void tell_ok(Context& ctx, std::string_view utf8) {
  AVISOSN(ctx, runtime::codepage::cp860(utf8), DialogKind::kOk);
}

void check_code(Context& ctx, const EditorLinks& links, CodeTable table, Value& code) {
  CodeLookup found = look_up_code(ctx, table, code);
  if (found.table_missing) {
    tell_code_table_missing(ctx, table);
    return;
  }
  if (found.text) {
    AVISOSN(ctx, *found.text, DialogKind::kOk);
    return;
  }
  // The pop-up list lent through links.pick is used when one is set; otherwise the table's own,
  // pick_code.
  std::optional<Value> picked = links.pick ? links.pick(table) : pick_code(ctx, table);
  if (table == CodeTable::kAssets) {
    // A pick of the wrong type counts as no pick: an asset code becomes 0. A country becomes three
    // blanks, and resize also cuts a longer pick to 3 characters.
    code = picked && runtime::is_number(*picked) ? *picked : Value(0.0);
  } else {
    std::string country = picked && runtime::is_text(*picked) ? std::get<std::string>(*picked) : std::string();
    country.resize(3, ' ');
    code = country;
  }
}

}  // namespace zep
