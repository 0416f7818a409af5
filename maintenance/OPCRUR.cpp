#include "maintenance/OPCRUR.h"

#include <filesystem>
#include <system_error>

#include "common/diagnostics.h"
#include "common/dialogs.h"
#include "common/messages.h"
#include "common/utilities.h"
#include "common/windows.h"
#include "runtime/codepage/cp860.h"
#include "runtime/table/table.h"
#include "store/ROTIRUR.h"
#include "store/access.h"
#include "store/tables.h"

namespace zep {
namespace {

namespace fs = std::filesystem;
using runtime::Status;
using runtime::codepage::cp860;
using runtime::table::WorkArea;

// The work area the definition tables are packed in, one after the other:
// no table of the program is opened there.
constexpr int kPackArea = 250;

// Deletes the file, whatever the case of its name; true when it is gone.
bool remove_file(std::string_view path) {
  const auto found = existing_file(path);
  if (!found) return true;
  std::error_code ec;
  fs::remove(os_path(*found), ec);
  return !ec;
}

// Closes a work area; a failure to write what it held is noted for the
// diagnostics list and answers false (the table counts as not done).
bool close_quietly(Context& ctx, int area) {
  if (StoreStatus s = close_area(ctx, area); !s) {
    note_failure(ctx, s.why());
    return false;
  }
  return true;
}

// Opens the table alone in the current work area; false, the reason noted,
// when another workstation has it open.
bool hold_alone(Context& ctx, const std::string& file) {
  if (StoreStatus s = use_table(ctx, file, true); !s) {
    note_failure(ctx, s.why());
    return false;
  }
  return true;
}

// One declaration table: index files deleted, then opened, which packs the
// table and builds them again; closed unless it is the register in mode 1.
bool reorganise_table(Context& ctx, const std::string& folder, const TableLayout& layout, int mode) {
  const std::string table = folder + layout.base;
  ctx.engine.select(layout.number);
  if (!close_quietly(ctx, layout.number)) return false;  // our own handle would hold it
  // Another workstation keeps its handles on an index file we delete; its
  // updates would then go to a file nobody reads, so nothing is deleted
  // unless this workstation has the table alone. A missing table is created
  // by the opening below.
  if (const auto file = existing_file(table + ".dbf"); file && !hold_alone(ctx, *file)) return false;
  std::string keys[3];
  std::string names[3];
  for (std::size_t i = 0; i < layout.indexes.size() && i < 3; ++i) {
    keys[i] = layout.indexes[i].key;
    names[i] = folder + layout.indexes[i].file;
    if (!remove_file(names[i] + ".cdx")) return false;
  }
  const bool ok = ABREARQ(ctx, layout.number, false, table, keys[0], keys[1],
                          std::optional<std::string_view>(names[1]), keys[2], names[2]);
  const bool keep_open = layout.number == number(Table::kZep909) && mode == 1;
  if (ok && keep_open) return true;
  return close_quietly(ctx, layout.number) && ok;
}

// Mode 4: the definition tables, packed alone; their index files are left
// deleted for the next opening to build.
void pack_definition_tables(Context& ctx, std::vector<std::string>& skipped) {
  auto& engine = ctx.engine;
  for (const std::string& name : reorganised_definition_tables()) {
    const std::string table = ctx.folders.ARQDEF + name;
    const auto file = existing_file(table + ".dbf");
    if (!file) break;
    if (ctx.folders.MOS_MENS) {
      MENS(ctx, MessageMode::kKeepOpen, cp860("Verificando o Arquivo ") + name);
      ctx.console.flush();
    }
    engine.select(kPackArea);
    if (!hold_alone(ctx, *file)) {
      skipped.emplace_back(name);
      continue;
    }
    WorkArea& area = engine.area(kPackArea);
    const bool packed = area.pack().is_ok();
    const bool closed = close_quietly(ctx, kPackArea);
    if (!packed || !closed || !remove_file(table + ".cdx")) skipped.emplace_back(name);
  }
}

}  // namespace

std::vector<std::string> REORG(Context& ctx, std::string_view folder_given, int mode) {
  CallFrame frame(ctx, "REORG", __LINE__, __FILE__);
  ctx.folders.MOS_MENS = mode == 4;
  const std::string folder = BAR_DIR(folder_given);
  std::vector<std::string> skipped;
  for (const TableLayout* layout : declaration_layouts()) {
    if (!reorganise_table(ctx, folder, *layout, mode)) skipped.emplace_back(layout->base);
  }
  if (mode == 4) pack_definition_tables(ctx, skipped);
  if (mode != 1) {
    if (Status s = ctx.engine.close_all(); !s) {
      note_failure(ctx, s);
      skipped.emplace_back(cp860("(fechamento dos arquivos)"));
    }
  }
  close_message_window(ctx);
  if (!skipped.empty()) {
    std::string list;
    for (const auto& s : skipped) list += (list.empty() ? "" : ", ") + s;
    AVISOSN(ctx,
            MessageLines{cp860("Não foi possível reorganizar: ") + list + ".",
                         cp860("Esses arquivos estão em uso em outro terminal ou danificados;"),
                         cp860("seus dados não foram alterados. Tente \"Reindexar Dados\" depois.")},
            DialogKind::kOk);
  }
  return skipped;
}

}  // namespace zep
