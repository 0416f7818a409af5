#include "entry/register_lists.h"

#include <functional>

#include "entry/list_keys.h"
#include "runtime/codepage/cp860.h"
#include "store/rows.h"
#include "store/tables.h"

namespace zep {

using runtime::Value;
using runtime::browse::Column;
using runtime::codepage::cp860;
using runtime::table::WorkArea;

namespace {

Column column(const char* heading, const char* field, const char* picture) {
  return Column{.heading = cp860(heading), .field = field, .picture = picture};
}

// The description of the status code of the current register row.
std::function<Value(WorkArea&)> status_description(Context& ctx) {
  return [&ctx](WorkArea& area) -> Value {
    WorkArea& status = ctx.engine.area(number(Table::kStatus));
    if (!status.used()) return std::string();
    auto found = status.seek(Value(field_number(area, "ESTATUS")));
    if (!found || !*found) return std::string();
    return field_text(status, "DESCRICAO");
  };
}

// The three fixed columns of the taxpayer lists; `status` heads the third,
// the name shows as `name_picture` has it.
std::vector<Column> taxpayer_columns(Context& ctx, const char* status, const char* name_picture) {
  std::vector<Column> c = {
      column(" CPF ", "CPF", "@R 999.999.999-99"), column(" Nome do Contribuinte ", "NOMECONTR", name_picture),
      {.heading = cp860(status), .picture = "@s13", .display = status_description(ctx), .width = 13}};
  for (auto& fixed : c) fixed.fixed = true;
  return c;
}

// What the two taxpayer lists share: the window, no creation nor deletion,
// the orders of F1 (name), F2 (CPF) and F3 (status).
ListSpec taxpayer_list(std::vector<Column> columns) {
  ListSpec s;
  s.columns = std::move(columns);
  s.slot = 3;
  s.enter_last = 3;
  s.order_keys = {2, 1, 3};
  return s;
}

}  // namespace

ListSpec status_table_list() {
  ListSpec s;
  s.mode = 13;
  s.columns = {column("Cod", "COD", "@z 99"), column("Descrição", "DESCRICAO", "@s13")};
  s.top = 7, s.left = 56, s.bottom = 20, s.right = 76;
  s.slot = 3;
  s.enter_last = 1;
  s.append_row = true;
  s.deletable = true;
  s.help_key = true;
  return s;
}

ListSpec taxpayer_marking_list(Context& ctx, std::string mark_heading) {
  // The name shows 28 characters so that the mark column fits the window
  // beside the three fixed columns (with 30 it would never show).
  std::vector<Column> c = taxpayer_columns(ctx, "Status", "@S28");
  c.push_back({.heading = std::move(mark_heading), .field = "IMPRE", .picture = "@!"});
  ListSpec s = taxpayer_list(std::move(c));
  s.mode = 19;
  s.top = 6, s.left = 14, s.bottom = 19, s.right = 78;
  s.footer = cp860("Marque [S] nos nomes - Esc termina |Alt(+)Marca todos | ALT(-)Desmarca");
  s.keys = {marks("IMPRE")};
  return s;
}

ListSpec status_assignment_list(Context& ctx) {
  std::vector<Column> c = taxpayer_columns(ctx, "Descrição", "@S30");
  c.push_back(column("Stat.", "ESTATUS", "@z 99"));
  ListSpec s = taxpayer_list(std::move(c));
  s.mode = 21;
  s.top = 12, s.left = 7, s.bottom = 22, s.right = 75;
  return s;
}

std::vector<std::string> marked_cpfs(Context& ctx) {
  WorkArea& reg = ctx.engine.area(number(Table::kZep909));
  std::vector<std::string> out;
  if (!reg.used()) return out;
  const std::uint32_t at = reg.recno();
  for (auto s = reg.go_top(); s && !reg.eof(); s = reg.skip(1))
    if (field_text(reg, "IMPRE") == "S") out.push_back(field_text(reg, "CPF"));
  (void)reg.go_to(at);
  return out;
}

}  // namespace zep
