/*
 * Builds code look-ups and pick lists over one of two fixed code tables, each described by a setup
 * record that gives its work area, fields, headings, widths and window height. look_up_code and
 * pick_code both call ready first, which opens the table on demand. look_up_code then seeks the
 * code in the area. pick_code shows a PickList over that area and reads the taken code back from
 * its current record. A colour string that does not parse falls back to attribute 7.
 */
#include "entry/code_list.h"

#include "common/messages.h"
#include "common/utilities.h"
#include "entry/pick_list.h"
#include "runtime/browse/browse.h"
#include "runtime/codepage/cp860.h"
#include "store/ROTIRUR.h"
#include "store/access.h"
#include "store/report.h"
#include "store/rows.h"
#include "store/tables.h"

namespace zep {

using runtime::Value;
using runtime::browse::Column;
using runtime::codepage::cp860;
using runtime::table::WorkArea;

namespace {

constexpr int kListSlot = 4;

// One table's fixed description: area number, base file name, code and text fields, column
// headings, the asset code's picture, the width its text is cut to and the list window's height.
struct CodeTableSetup {
  Table table;
  int area;
  const char* base;
  const char* code_field;
  const char* text_field;
  const char* code_heading;
  const char* text_heading;
  const char* code_picture;
  std::size_t text_width;
  int rows;  // window height
};

// Any value other than kAssets gets the countries setup; both records are function-local statics,
// so the returned reference stays valid for the program's life.
const CodeTableSetup& setup(CodeTable t) {
  static const CodeTableSetup assets{Table::kCodabens, 21, "CODABENS", "CODBEM", "DESCBENS",
                                     "Cod.", "  Tipo  ", "@Z 99", 45, 14};
  static const CodeTableSetup countries{Table::kTabpais, 60, "TABPAIS", "CODPAIS", "NOMPAIS",
                                        "Cod.", "Nome do País", "", 40, 13};
  return t == CodeTable::kAssets ? assets : countries;
}

// The table open in its work area: one not yet open is opened from the
// definitions folder (nothing opens TABPAIS before the first country is
// looked up), unless it is not there.
bool ready(Context& ctx, const CodeTableSetup& s) {
  WorkArea& a = ctx.engine.area(s.area);
  // Only an unused area is opened; an area already in use is kept as it is, and the field check
  // below decides whether it serves.
  if (!a.used() && existing_file(ctx.folders.ARQDEF + s.base + ".dbf")) {
    // open_alone may change the selected area, so the selection is saved and put back; the test
    // expects area 13 to stay selected.
    const int selected = ctx.engine.selected();
    (void)open_alone(ctx, s.table);  // a failure is told; the check below answers
    ctx.engine.select(selected);
  }
  // A table open without the code or the text field also counts as missing.
  return a.used() && a.field_index(s.code_field) >= 0 && a.field_index(s.text_field) >= 0;
}

runtime::terminal::Attr colour(const std::string& pair) {
  return runtime::terminal::parse_colour(pair).value_or(7);
}

}  // namespace

runtime::terminal::Attr cell_colour(const Context& ctx) { return colour(ctx.colours.COR_1_CLI); }

// The lambda keeps the pointer, not a copy of the name, so `field` must outlive the returned
// function; the setups' literals do.
std::function<Value(WorkArea&)> first_characters(const char* field, std::size_t n) {
  return [field, n](WorkArea& area) -> Value {
    std::string t = field_text(area, field);
    // Longer text is cut to `n` characters; shorter text is returned unpadded.
    if (t.size() > n) t.resize(n);
    return t;
  };
}

void tell_code_table_missing(Context& ctx, CodeTable table) {
  MENS(ctx, 0, cp860("Arquivo ") + setup(table).base + cp860(" não localizado!"));
}

CodeLookup look_up_code(Context& ctx, CodeTable table, const Value& code) {
  const CodeTableSetup& s = setup(table);
  CodeLookup out;
  if (!ready(ctx, s)) {
    out.table_missing = true;
    return out;
  }
  WorkArea& a = ctx.engine.area(s.area);
  Value key = code;
  if (table == CodeTable::kCountries) {
    std::string* text = std::get_if<std::string>(&key);
    // A country code that is not text also returns with no text and table_missing false, without
    // seeking.
    if (!text || trim(*text).empty()) return out;  // no country has a blank code
  }
  auto found = a.seek(key);
  // A failed seek and a seek that finds nothing both leave `text` empty.
  if (!found || !*found) return out;
  std::string text = field_text(a, s.text_field);
  // Cut before trimming: a 50-character asset kind keeps its first 45 characters, then loses
  // surrounding blanks.
  if (text.size() > s.text_width) text.resize(s.text_width);
  out.text = trim(text);
  return out;
}

std::optional<Value> pick_code(Context& ctx, CodeTable table) {
  const CodeTableSetup& s = setup(table);
  if (!ready(ctx, s)) {
    tell_code_table_missing(ctx, table);
    return std::nullopt;
  }
  PickList p;
  p.area = s.area;
  // The asset code shows as a number through its picture; the country code shows its first 3
  // characters in a 4-wide column.
  if (table == CodeTable::kAssets)
    p.columns.push_back({.heading = cp860(s.code_heading), .picture = s.code_picture,
                         .display = [field = s.code_field](WorkArea& area) -> Value { return field_number(area, field); }});
  else
    p.columns.push_back({.heading = cp860(s.code_heading), .display = first_characters(s.code_field, 3), .width = 4});
  p.columns.push_back({.heading = cp860(s.text_heading), .display = first_characters(s.text_field, s.text_width)});
  // Centred on a 25-row screen: assets (14 rows) give rows 5 to 18, countries (13 rows) rows 6 to
  // 18; columns run from 8 to 71.
  p.top = (25 - s.rows) / 2, p.left = 8, p.bottom = p.top + s.rows - 1, p.right = p.left + 63;
  p.slot = kListSlot;
  const int c = cell_colour(ctx);
  p.frame_colours = {c, c, c};
  p.colour = c;
  // When the input colour equals the cell colour, the cursor takes COR_2_CLI instead, so it
  // differs from the cells.
  p.cursor_colour = ctx.colours.COR_GET == ctx.colours.COR_1_CLI ? colour(ctx.colours.COR_2_CLI) : colour(ctx.colours.COR_GET);
  p.from_top = true;
  if (!pick(ctx, p)) return std::nullopt;
  // The code is read from the area's current record after pick returns true; a failed read also
  // gives nullopt.
  auto v = ctx.engine.area(s.area).get(s.code_field);
  if (!v) return std::nullopt;
  return *v;
}

}  // namespace zep
