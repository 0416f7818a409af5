/*
 * Builds the engine's field list from a table layout, reads a work area's fields with fallbacks
 * for a missing field or another type, and appends a layout's default row. row_context gathers the
 * running program's values, and resolve_default_row turns them into checked field texts.
 * append_default_row then adds a record, converts each text to a typed Value with value_of, and
 * either commits the record or unlocks it.
 */
#include "store/rows.h"

#include "common/utilities.h"
#include "runtime/table/net.h"
#include "store/settings.h"
#include "store/wait_ui.h"

namespace zep {

using runtime::Status;
using runtime::Value;
using runtime::table::WorkArea;

namespace {

// A default row's value text as the field's type holds it.
Value value_of(const FieldSpec& field, const std::string& text) {
  switch (field.type) {
    case 'N':
      // An empty text becomes 0. Otherwise std::stod parses a text that value_fits has already
      // accepted, an optional "-" then digits and at most one point, so "30" becomes 30.0.
      return text.empty() ? 0.0 : std::stod(text);
    case 'D':
      // A text that from_dtos rejects, such as a blank date, becomes a default-constructed Date.
      return runtime::Date::from_dtos(text).value_or(runtime::Date{});
    case 'L':
      // Only "T" is true. value_fits admits just "T" and "F" for logical fields, so "F" is the
      // only text that reaches here as false.
      return text == "T";
    default:
      return text;
  }
}

}  // namespace

std::vector<runtime::table::FieldDesc> field_list(const TableLayout& layout) {
  std::vector<runtime::table::FieldDesc> out;
  for (const FieldSpec& f : layout.fields) {
    runtime::table::FieldDesc d;
    d.name = f.name;
    d.type = static_cast<runtime::table::FieldType>(f.type);
    d.length = static_cast<std::uint16_t>(f.length);
    d.decimals = static_cast<std::uint8_t>(f.decimals);
    out.push_back(std::move(d));
  }
  return out;
}

std::string field_text(WorkArea& area, std::string_view field) {
  auto v = area.get(field);
  if (!v) return {};
  if (const auto* s = std::get_if<std::string>(&*v)) return *s;
  return {};
}

double field_number(WorkArea& area, std::string_view field) {
  auto v = area.get(field);
  if (!v) return 0;
  if (const auto* d = std::get_if<double>(&*v)) return *d;
  return 0;
}

std::string definitions_folder_text(const Context& ctx) {
  const std::string folder = trim(ctx.folders.ROTADEF);
  // ROTADEF is used unless it is blank after trimming; ARQDEF is the fallback. BAR_FORA then
  // shapes whichever folder is chosen.
  return BAR_FORA(folder.empty() ? ctx.folders.ARQDEF : folder);
}

RowContext row_context(const Context& ctx) {
  // The clock's date goes in as dtos text, which date_fits checks as eight digits for a kToday
  // field such as ULTBACK.
  RowContext values{ctx.folders.NUSU, definitions_folder_text(ctx), ctx.folders.DIRDEF, ctx.clock.today().dtos(), ""};
  add_start_values(ctx, values);
  return values;
}

Status append_default_row(Context& ctx, const TableLayout& layout, const RowContext& values, bool keep_locked) {
  auto row = resolve_default_row(layout, values);
  // Every value is resolved and checked before ADD_REC, so a misfit or a missing start value fails
  // without adding a record.
  if (!row) return row.status();
  auto& engine = ctx.engine;
  StatusLineWaitUi ui(ctx);
  Status why;
  // When ADD_REC fails without setting why, the failure is reported as a lock status naming the
  // current table's path.
  if (!runtime::table::ADD_REC(engine, ui, 5, &why))
    return why.is_ok() ? Status::locked(engine.current().path() + ": no new record") : why;
  WorkArea& area = engine.current();
  for (const auto& [name, text] : *row) {
    const FieldSpec* field = find_field(layout, name);
    // resolve_default_row already refuses an unknown field, so this skip only guards the lookup.
    if (field == nullptr) continue;
    if (Status s = area.put(name, value_of(*field, text)); !s) return s;
  }
  // With keep_locked, the new record is committed and stays locked for the caller. Otherwise the
  // lock is released; the caller relies on unlock to keep the values put above.
  return keep_locked ? area.commit() : area.unlock();
}

}  // namespace zep
