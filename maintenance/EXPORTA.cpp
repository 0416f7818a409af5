/*
 * Exports a chosen table to a comma-separated text file. EXPORTA asks which of three tables
 * through a choice box. export_table opens that table, and export_text walks it from the top,
 * turning each record into a line through export_line. The text is written durably under LOCARQ
 * before the area is closed. A write failure is reported to the user; an open failure just returns
 * false.
 */
#include "maintenance/EXPORTA.h"

#include <cstdio>

#include "common/diagnostics.h"
#include "common/messages.h"
#include "common/windows.h"
#include "maintenance/choice_box.h"
#include "maintenance/durable_file.h"
#include "runtime/codepage/cp860.h"
#include "store/ROTIRUR.h"
#include "store/access.h"
#include "store/report.h"

namespace zep {

using runtime::Result;
using runtime::Status;
using runtime::Value;
using runtime::codepage::cp860;
using runtime::table::FieldDesc;
using runtime::table::FieldType;
using runtime::table::WorkArea;

namespace {

constexpr char kEndOfFile = 26;

// A number with all the field's decimals, no leading blanks: 150.5 in N 12,2
// gives "150.50", a blank field "0.00".
void append_number(std::string& out, double value, int decimals) {
  char buf[64];
  const int n = std::snprintf(buf, sizeof buf, "%.*f", decimals, value);
  std::string_view text(buf, static_cast<std::size_t>(n > 0 ? n : 0));
  // A value that rounds to zero is stored without its sign.
  if (text.starts_with('-') && text.find_first_not_of("-0.") == std::string_view::npos) text.remove_prefix(1);
  out.append(text);
}

void append_text(std::string& out, const std::string& text) {
  // Trailing blanks are dropped; an all-blank text gives two quotes with nothing between them.
  const auto last = text.find_last_not_of(' ');
  out.push_back('"');
  if (last != std::string::npos) out.append(text, 0, last + 1);
  out.push_back('"');
}

}  // namespace

Result<std::string> export_line(WorkArea& area) {
  std::string line;
  const auto& fields = area.fields();
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const FieldDesc& f = fields[i];
    if (i > 0) line.push_back(',');
    Result<Value> v = area.get(static_cast<int>(i));
    if (!v) return v.status();
    if (const auto* text = std::get_if<std::string>(&*v)) {
      append_text(line, *text);
    } else if (const auto* number = std::get_if<double>(&*v)) {
      // A number read from a character field is written with no decimals.
      append_number(line, *number, f.type == FieldType::kChar ? 0 : f.decimals);
    } else if (const auto* date = std::get_if<runtime::Date>(&*v)) {
      line += date->dtos();
    } else {
      // Any value that is not text, a number or a date is read as a logical and written as T or F.
      line.push_back(std::get<bool>(*v) ? 'T' : 'F');
    }
  }
  line += "\r\n";
  return line;
}

Result<std::string> export_text(WorkArea& area) {
  std::string out;
  if (Status st = area.go_top(); !st) return st;
  while (!area.eof()) {
    Result<std::string> line = export_line(area);
    if (!line) return line.status();
    out += *line;
    if (Status st = area.skip(1); !st) return st;
  }
  // The end-of-file byte is added only when at least one line was written, so an empty table gives
  // an empty file.
  if (!out.empty()) out.push_back(kEndOfFile);
  return out;
}

bool export_table(Context& ctx, const ExportFile& which) {
  CallFrame frame(ctx, "export_table", __LINE__, __FILE__);
  const int n = number(which.table);
  if (!ABERTURA(ctx, n)) return false;
  WorkArea& area = ctx.engine.area(n);
  const std::string file = ctx.folders.LOCARQ + which.file;
  Result<std::string> text = export_text(area);
  Status st = text.status();
  // Nothing is written when reading the table failed, and the area is closed either way.
  if (st) st = write_durably(ctx.engine.files(), os_path(folder_part(file)), os_path(file), *text);
  if (StoreStatus closed = close_area(ctx, n); !closed) note_failure(ctx, closed.why());
  if (!st) {
    tell_write_failure(ctx, st, file, cp860("Não foi possível gravar o arquivo "));
    return false;
  }
  return true;
}

void EXPORTA(Context& ctx) {
  CallFrame frame(ctx, "EXPORTA", __LINE__, __FILE__);
  const ChoiceBox box{
      .slot = 3,
      .top = 11,
      .left = 35,
      .items = {" Imoveis rural    ", " declaracao Bens  ", " declaracao Divida"},
      .hot_letters = "IBD",
      .descriptions = {"Exporta os imoveis rurais p/arquivo Imoveis.txt",
                       "Exporta a declaracao dos bens rurais p/arquivo BensRu.txt",
                       "Exporta a declaracao de dividas p/arquivo DividaRu.txt"},
  };
  open_choice_box(ctx, box);
  const int choice = choose_in_box(ctx, box);
  MENS(ctx);
  // Any result from the box outside 1 to 3 exports nothing; kExportFiles is indexed from zero.
  if (choice >= 1 && choice <= 3) export_table(ctx, kExportFiles[choice - 1]);
  // The box's slot is closed whether or not a table was exported.
  FECHAJAN(ctx, box.slot);
}

}  // namespace zep
