#pragma once
// The pop-up lists of codes that the assets and properties lists offer when
// a typed code is unknown: asset codes (CODABENS, work area 21) and
// countries (TABPAIS, work area 60). A framed list in window slot 4 over the
// table in its code order; arrows, PgUp, PgDn, Ctrl-PgUp and Ctrl-PgDn move,
// Enter takes the row, Esc closes without taking anything.
//
// Both tables come with the installation and the program cannot create
// them. A table not open yet is opened from the definitions folder by the
// first look-up or list; one missing from the folder leaves its work area
// empty, and then the list (and the look-up) say so instead of opening.

#include <functional>
#include <optional>
#include <string>

#include "common/context.h"
#include "runtime/base/value.h"
#include "runtime/table/table.h"
#include "runtime/terminal/colour.h"

namespace zep {

enum class CodeTable { kAssets, kCountries };

// The code of the row taken (a number for an asset code, three characters
// for a country), nullopt after Esc or when the table is missing.
std::optional<runtime::Value> pick_code(Context& ctx, CodeTable table);

// A code looked up in its table: the text to show (the asset kind's first
// 45 characters, the country's name; without surrounding blanks), nullopt
// when the table has no such code.
struct CodeLookup {
  bool table_missing = false;
  std::optional<std::string> text{};
};
CodeLookup look_up_code(Context& ctx, CodeTable table, const runtime::Value& code);

// The colour of list cells (COR_1_CLI), which the lists' windows, menus and
// totals share.
runtime::terminal::Attr cell_colour(const Context& ctx);

// A list column's display: the first `n` characters of a text field.
std::function<runtime::Value(runtime::table::WorkArea&)> first_characters(const char* field, std::size_t n);

// "Arquivo CODABENS não localizado!" (or TABPAIS) on the status line.
void tell_code_table_missing(Context& ctx, CodeTable table);

}  // namespace zep
