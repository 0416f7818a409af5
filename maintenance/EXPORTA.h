#pragma once
// The text export: the properties, assets or debts table of the working
// folder written whole (every taxpayer, both activity locations) as a
// comma-separated text file in that folder, for other programs to read.
//
// File format, one line per record that is not deleted, in the order of the
// table's first index (CPF + ATV_EXTER, then entry order):
//   - the table's fields in file order, separated by ",";
//   - a text field without its trailing blanks (leading blanks stay) between
//     double quotes; a quote inside is written as it is, not escaped; an
//     all-blank text is "";
//   - a number as the field stores it, without leading blanks: sign, digits
//     and, for a field with decimals, a point and all of them ("150.50");
//     a field never filled is 0 with its decimals ("0.00");
//   - a date as yyyymmdd, a logical as T or F, both without quotes;
//   - bytes as stored (code page 860), each line ended by CR LF.
// After the last line one byte 26 (end of file); a table without records
// gives an empty file.
//
// The file is written under a temporary name and renamed when complete, so
// another program never reads a half-written export, and an export that
// fails leaves the file of the last one as it was.

#include <string>
#include <string_view>

#include "common/context.h"
#include "runtime/base/status.h"
#include "runtime/table/table.h"
#include "store/tables.h"

namespace zep {

// The three exports: the table and the file written in the working folder.
struct ExportFile {
  Table table;
  const char* file;  // "imoveis.txt", "Bensru.txt", "Dividaru.txt"
};
inline constexpr ExportFile kExportFiles[] = {
    {Table::kZep209, "imoveis.txt"},
    {Table::kZep309, "Bensru.txt"},
    {Table::kZep409, "Dividaru.txt"},
};

// The line of the area's current record, with its CR LF.
runtime::Result<std::string> export_line(runtime::table::WorkArea& area);

// Every visible record of the area from its first in the active order,
// with the end-of-file byte after the last; empty for no records. Leaves
// the area at its end.
runtime::Result<std::string> export_text(runtime::table::WorkArea& area);

// Opens the working folder's table (shared, through ABERTURA), writes its
// file into the working folder and closes the table. The user is told when
// the table cannot be opened or the file cannot be written; true when the
// file was written.
bool export_table(Context& ctx, const ExportFile& which);

// The menu command "&Exporta Arquivo": the choice window of the three files
// (slot 3), then the export of the one chosen. Esc ends without writing.
void EXPORTA(Context& ctx);

}  // namespace zep
