/*
 * Offers pick lists for entry fields and hands back the chosen row's value. The field name selects
 * one of five lists: taxpayers, asset codes, folders, countries or statuses. `run_list` opens the
 * list's table if no area has it, restores the selected area, and runs the centred pick list built
 * by `pick_list_of`. The taxpayer list also shows a count of live rows, jumps by typed character,
 * and switches order on F1–F3. It keeps the order it ends in, which GERAL1 and GERAL4 put back to
 * CPF order. VE_STAT looks up a status description and, in one mode, offers the status list when
 * the code is unknown.
 */
#include "declaration/GERAL.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "common/diagnostics.h"
#include "common/messages.h"
#include "entry/pick_list.h"
#include "runtime/browse/browse.h"
#include "runtime/codepage/cp860.h"
#include "runtime/keys/key.h"
#include "runtime/table/table.h"
#include "store/ROTIRUR.h"
#include "store/rows.h"
#include "store/tables.h"

namespace zep {

using runtime::Value;
using runtime::browse::Browse;
using runtime::browse::Column;
using runtime::browse::Step;
using runtime::keys::Key;
using runtime::keys::KeyCode;
using runtime::table::WorkArea;

namespace {

// Index order numbers of the taxpayer register as used here: CPF, name, status.
constexpr int kOrderCpf = 1, kOrderName = 2, kOrderStatus = 3;

enum class ListKind { kNone, kTaxpayers, kAssetCodes, kFolders, kCountries, kStatuses };

// Compares case-insensitively and exactly. Any other field gives kNone, for which GERAL offers no
// list.
ListKind kind_of(std::string_view field) {
  std::string f(field);
  for (char& c : f) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (f == "M->CPF" || f == "M->CPF1" || f == "M->CPF2" || f == "M->NOMECONTR") return ListKind::kTaxpayers;
  if (f == "CODIGO") return ListKind::kAssetCodes;
  if (f == "M->ORIGEM" || f == "M->DESTINO") return ListKind::kFolders;
  if (f == "I8_3") return ListKind::kCountries;
  if (f == "M->ESTATUS") return ListKind::kStatuses;
  return ListKind::kNone;
}


// A list of GERAL: its table, its columns (UTF-8 headings) and the size of
// its centred window.
struct GeralList {
  Table table;
  std::vector<Column> columns;
  // Requested window size; `pick_list_of` limits the width to 78 and centres it on an 80×25
  // screen.
  int width = 0, rows = 0;
  bool taxpayers = false;
};

GeralList list_of(Context& ctx, ListKind kind) {
  // Turns each lambda into a std::function so it fits the designated `.display` initializer.
  const auto shown = [](std::function<Value(WorkArea&)> f) { return f; };
  switch (kind) {
    case ListKind::kTaxpayers:
      return {Table::kZep909,
              {{.heading = " Nome do Contribuinte ",
                .display = shown([](WorkArea& a) { return Value{field_text(a, "NOMECONTR").substr(0, 40)}; }),
                .width = 40},
               {.heading = " CPF", .display = shown([](WorkArea& a) { return Value{cpf_picture(field_text(a, "CPF"))}; }),
                .width = 14},
               {.heading = "Status", .display = shown([&ctx](WorkArea& a) {
                  // Mode 3 returns the description without writing it to the screen or offering
                  // the status list, so every row can ask for it.
                  int code = static_cast<int>(field_number(a, "ESTATUS"));
                  return Value{VE_STAT(ctx, code, 3)};
                }),
                .width = 13}},
              76, 13, true};
    case ListKind::kAssetCodes:
      return {Table::kCodabens, {{.heading = "Cod.", .field = "CODBEM", .picture = "@Z 99"},
                                 {.heading = "  Tipo  ", .display = shown([](WorkArea& a) {
                                    return Value{field_text(a, "DESCBENS").substr(0, 45)};
                                  })}},
              64, 14, false};
    case ListKind::kFolders:
      return {Table::kDirar, {{.heading = "Nome dos diretórios", .field = "DIRETOR"}}, 54, 13, false};
    case ListKind::kCountries:
      return {Table::kTabpais, {{.heading = "Cod.", .field = "CODPAIS"}, {.heading = "Nome do País", .field = "NOMPAIS"}},
              64, 13, false};
    case ListKind::kStatuses:
      return {Table::kStatus, {{.heading = "Cod.", .field = "COD", .picture = "@z 99"},
                               {.heading = "Estatus", .field = "DESCRICAO"}},
              32, 13, false};
    case ListKind::kNone:
      break;
  }
  // GERAL returns at kNone before asking for a list, so this empty entry is not shown by it.
  return {Table::kZep909, {}, 0, 0, false};
}

// The taxpayers' jump: a digit in CPF order, anything else by name.
Step jump(Context& ctx, Browse& b, const Key& k) {
  WorkArea& a = b.area();
  const bool digit = k.ch >= '0' && k.ch <= '9';
  // A digit, or a register with fewer than two orders, uses CPF order. The chosen order stays
  // after the jump.
  const int order = digit || a.order_count() < kOrderName ? kOrderCpf : kOrderName;
  if (runtime::Status s = a.set_order(order); !s) note_failure(ctx, s);
  std::string text(1, static_cast<char>(k.ch));
  // Only name searches are upper-cased, through the code page, so accented letters map too.
  if (!digit) text = runtime::codepage::upper(text);
  runtime::Result<bool> found = a.seek(Value{text}, true);
  // A failed seek, or one that runs off the end, stands on the last record instead of leaving the
  // browse at end of file.
  if (!found || a.eof()) (void)a.go_bottom();
  b.go_to_record(a.recno());
  return Step::kRedraw;
}

// "Nro. de Declaraçoes." with the number of taxpayers (deleted rows not
// counted) on the bottom edge of the window.
void taxpayer_count(Context& ctx, WorkArea& area, int bottom, int left, runtime::terminal::Attr attr) {
  // Visits every record to skip deleted ones, then returns to the record it started on. A failed
  // reccount shows 0.
  runtime::Result<std::uint32_t> count = area.reccount();
  std::size_t live = 0;
  if (count) {
    const std::uint32_t at = area.recno();
    for (std::uint32_t n = 1; n <= *count; ++n)
      if (area.go_to(n) && !*area.deleted()) ++live;
    (void)area.go_to(at);
  }
  char digits[8];
  // Capped at 9999 so the count always fills four columns, e.g. 37 shows as "  37".
  std::snprintf(digits, sizeof digits, "%4zu", std::min<std::size_t>(live, 9999));
  ctx.console.screen().write(bottom, left + 2, runtime::codepage::cp860("Nro. de Declaraçoes. ") + digits, attr);
}

// The pick list of a GERAL list: centred, in COR_TEL1 with its own frame,
// the row under the cursor in COR_ESCOL. The taxpayers add their count,
// the jumps and F1 name order, F2 CPF order, F3 status order, and keep the
// order they end in.
PickList pick_list_of(Context& ctx, const GeralList& setup, std::optional<int> order) {
  PickList p;
  p.area = number(setup.table);
  p.columns = setup.columns;
  for (Column& c : p.columns) c.heading = runtime::codepage::cp860(c.heading);
  const int width = std::min(setup.width, 78);
  // Taxpayers, 76×13: top (25 − 13) / 2 = 6, left (80 − 76) / 2 = 2, bottom 18, right 77.
  p.top = (25 - setup.rows) / 2, p.left = (80 - width) / 2;
  p.bottom = p.top + setup.rows - 1, p.right = p.left + width - 1;
  p.colour = static_cast<runtime::terminal::Attr>(ctx.colours.COR_TEL1);
  p.cursor_colour = static_cast<runtime::terminal::Attr>(ctx.colours.COR_ESCOL);
  p.order = order;
  p.keep_order = !setup.taxpayers;
  if (!setup.taxpayers) return p;
  // Area, bottom, left and colour are captured by value, so the decoration does not depend on `p`
  // after it is returned.
  p.decorate = [&ctx, area = p.area, bottom = p.bottom, left = p.left, attr = p.colour] {
    taxpayer_count(ctx, ctx.engine.area(area), bottom, left, attr);
  };
  // Every printable character except space jumps.
  for (int c = 0x21; c < 0x7F; ++c)
    p.keys.emplace_back(Key::character(static_cast<std::uint8_t>(c)),
                        [&ctx](Browse& b, const Key& k) { return jump(ctx, b, k); });
  const std::pair<int, int> orders[] = {{1, kOrderName}, {2, kOrderCpf}, {3, kOrderStatus}};
  for (const auto& [f, o] : orders)
    p.keys.emplace_back(Key::function(f), [&ctx, o](Browse& b, const Key&) {
      const std::uint32_t at = b.area().recno();
      // An order the register lacks is ignored; either way the cursor stays on the same record.
      if (o <= b.area().order_count())
        if (runtime::Status s = b.area().set_order(o); !s) note_failure(ctx, s);
      b.go_to_record(at);
      return Step::kRedraw;
    });
  return p;
}

// Runs the list; true when a row was taken (the area stands on it).
bool run_list(Context& ctx, const GeralList& setup, std::optional<int> order) {
  // The selection is put back whether or not the table could be opened, so the caller's area is
  // unchanged on return.
  const int was = ctx.engine.selected();
  WorkArea& table = ctx.engine.area(number(setup.table));
  if (!table.used() && (!open_alone(ctx, setup.table) || !table.used())) {
    ctx.engine.select(was);
    return false;
  }
  ctx.engine.select(was);
  return pick(ctx, pick_list_of(ctx, setup, order));
}

void back_to_cpf_order(Context& ctx) {
  if (runtime::Status s = ctx.engine.area(number(Table::kZep909)).set_order(kOrderCpf); !s) note_failure(ctx, s);
}

// Returns the chosen CPF for every taxpayer field. Only M->CPF and M->NOMECONTR also copy CPF and
// name into the declaration, with the name padded or cut to 53 characters.
Picked taxpayer_list(Context& ctx, std::string_view field, std::optional<int> order) {
  if (!run_list(ctx, list_of(ctx, ListKind::kTaxpayers), order)) return std::nullopt;
  WorkArea& reg = ctx.engine.area(number(Table::kZep909));
  const std::string cpf = field_text(reg, "CPF");
  std::string f(field);
  for (char& c : f) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (f == "M->CPF" || f == "M->NOMECONTR") {
    ctx.declaration.CPF = cpf;
    ctx.declaration.NOMECONTR = field_text(reg, "NOMECONTR");
    ctx.declaration.NOMECONTR.resize(53, ' ');
  }
  return Value{cpf};
}

Picked picked_value(Context& ctx, ListKind kind) {
  WorkArea& a = ctx.engine.area(number(list_of(ctx, kind).table));
  switch (kind) {
    // Asset codes and statuses come back as numbers, folders and countries as text.
    case ListKind::kAssetCodes: return Value{field_number(a, "CODBEM")};
    case ListKind::kFolders: return Value{field_text(a, "DIRETOR")};
    case ListKind::kCountries: return Value{field_text(a, "CODPAIS")};
    case ListKind::kStatuses: return Value{field_number(a, "COD")};
    default: return std::nullopt;
  }
}

}  // namespace

// Takes at most 11 characters, padding short input with blanks, and formats them as
// 999.999.999-99. For example, "12345678901" becomes "123.456.789-01".
std::string cpf_picture(std::string_view cpf) {
  std::string d(cpf.substr(0, std::min<std::size_t>(11, cpf.size())));
  d.resize(11, ' ');
  return d.substr(0, 3) + "." + d.substr(3, 3) + "." + d.substr(6, 3) + "-" + d.substr(9, 2);
}

Picked GERAL(Context& ctx, std::string_view field) {
  const ListKind kind = kind_of(field);
  if (kind == ListKind::kNone) return std::nullopt;
  if (kind == ListKind::kTaxpayers) return taxpayer_list(ctx, field, std::nullopt);
  if (!run_list(ctx, list_of(ctx, kind), std::nullopt)) return std::nullopt;
  return picked_value(ctx, kind);
}

Picked GERAL1(Context& ctx) {
  // Opens in name order and puts the register back to CPF order afterwards, whether or not a row
  // was taken.
  Picked p = taxpayer_list(ctx, "M->CPF", kOrderName);
  back_to_cpf_order(ctx);
  return p;
}

Picked GERAL4(Context& ctx) {
  Picked p = taxpayer_list(ctx, "M->CPF", kOrderStatus);
  back_to_cpf_order(ctx);
  return p;
}

Value GERAL2(Context& ctx, std::string_view field) {
  Picked p = GERAL(ctx, field);
  if (p) return *p;
  // When nothing is picked, a country field gets three blanks and every other field gets 0.
  return kind_of(field) == ListKind::kCountries ? Value{std::string("   ")} : Value{0.0};
}

Picked GERAL3(Context& ctx, std::string_view field) { return GERAL(ctx, field); }

// `code` is both input and output. Mode 1 offers the status list when the code is not found.
// Without a choice from that list, `code` still takes the COD of the row the area stands on, and
// the description is read only when that row is not past the end. Modes other than 3 write the
// description on screen. The result is always 13 characters, blank when nothing is found.
std::string VE_STAT(Context& ctx, int& code, int mode) {
  const int was = ctx.engine.selected();
  std::string description(13, ' ');
  WorkArea& status = ctx.engine.area(number(Table::kStatus));
  // A missing STATUS (it comes with the installation) gives blanks, without
  // the opening's message for every row of a list.
  const bool present = status.used() || existing_file(ctx.folders.ARQDEF + layout_of(Table::kStatus).base + ".dbf");
  // ABERTURA is tried only when the file exists; an area that is already open is used as it is.
  if (present && (status.used() || (ABERTURA(ctx, Table::kStatus) && status.used()))) {
    runtime::Result<bool> found = status.seek(Value{static_cast<double>(code)});
    if (found && *found) {
      description = field_text(status, "DESCRICAO");
    } else if (mode == 1) {
      if (run_list(ctx, list_of(ctx, ListKind::kStatuses), std::nullopt)) {
        code = static_cast<int>(field_number(status, "COD"));
        description = field_text(status, "DESCRICAO");
      } else {
        code = static_cast<int>(field_number(status, "COD"));
        if (!status.eof()) description = field_text(status, "DESCRICAO");
      }
    }
  }
  description.resize(13, ' ');
  ctx.engine.select(was);
  if (mode != 3) ctx.console.screen().write(4, 9, description, static_cast<runtime::terminal::Attr>(ctx.colours.COR_TEL1));
  return description;
}

}  // namespace zep
