#include "maintenance/OPCRUR.h"

#include <filesystem>
#include <system_error>

#include "common/diagnostics.h"
#include "common/dialogs.h"
#include "common/messages.h"
#include "common/utilities.h"
#include "common/windows.h"
#include "runtime/codepage/cp860.h"
#include "runtime/table/net.h"
#include "runtime/table/table.h"
#include "store/ROTIRUR.h"

namespace zep {
namespace {

namespace fs = std::filesystem;
using runtime::Status;
using runtime::StatusCode;
using runtime::codepage::cp860;
using runtime::table::WorkArea;

constexpr int kMessageSlot = 10;
// The work area the definition tables are packed in: no table of the
// program is opened there.
constexpr int kPackArea = 250;

// The definition tables, in the order they are packed.
constexpr const char* kDefinitionTables[] = {"AUXABENS", "AUXCAIXA", "CODABENS", "CODDIVI", "BANCOS",  "CORES",
                                             "DESPESA",  "PROF",     "CONFIMP",  "CONFIG",  "HELPATXT"};

std::string os_path(std::string_view path) { return runtime::codepage::to_utf8(path); }

// Deletes the file, whatever the case of its name; true when it is gone.
bool remove_file(std::string_view path) {
  const auto found = existing_file(path);
  if (!found) return true;
  std::error_code ec;
  fs::remove(os_path(*found), ec);
  return !ec;
}

// Whether this process can have the table alone now. Another workstation
// keeps its handles on an index file we delete; its updates would then go to
// a file nobody reads, so nothing is deleted unless the table is free.
bool table_is_free(Context& ctx, const std::string& table, Status* why) {
  const auto file = existing_file(table + ".dbf");
  if (!file) return true;  // missing: the opening creates it
  auto& engine = *ctx.engine;
  const int previous = engine.selected();
  engine.select(kPackArea);
  const bool ok = runtime::table::NETUSE(engine, os_path(*file), true, 0, {}, why);
  (void)engine.area(kPackArea).close();
  engine.select(previous);
  return ok;
}

// One declaration table: index files deleted, then opened, which packs the
// table and builds them again; closed unless it is the register in mode 1.
bool reorganise_table(Context& ctx, const std::string& folder, int number, int mode) {
  const std::string base = number == 9 ? "ZEP909" : "ZEP" + std::to_string(number) + "09";
  const std::string table = folder + base;
  (void)ctx.engine->area(number).close();  // our own handle would hold it
  Status why;
  if (!table_is_free(ctx, table, &why)) return false;
  if (!remove_file(table + ".cdx")) return false;
  bool ok = false;
  if (number == 9) {
    if (!remove_file(table + "B.cdx") || !remove_file(table + "C.cdx")) return false;
    ok = ABREARQ(ctx, 9, false, table, "CPF", "UPPER(NOMECONTR)", std::nullopt, "ESTATUS", table + "C");
    if (ok && mode == 1) return true;
  } else {
    ok = ABREARQ(ctx, number, false, table, number == 5 ? "CPF+ATV_EXTER+DTOS(DT_LC)" : "CPF+ATV_EXTER");
  }
  (void)ctx.engine->area(number).close();
  return ok;
}

// Mode 4: the definition tables, packed alone; their index files are left
// deleted for the next opening to build.
void pack_definition_tables(Context& ctx, std::vector<std::string>& skipped) {
  auto& engine = *ctx.engine;
  for (const char* name : kDefinitionTables) {
    const std::string table = ctx.ARQDEF + name;
    const auto file = existing_file(table + ".dbf");
    if (!file) break;
    if (ctx.MOS_MENS) {
      MENS(ctx, 13, cp860("Verificando o Arquivo ") + name);
      ctx.console.flush();
    }
    engine.select(kPackArea);
    Status why;
    if (!runtime::table::NETUSE(engine, os_path(*file), true, 0, {}, &why)) {
      skipped.emplace_back(name);
      continue;
    }
    WorkArea& area = engine.area(kPackArea);
    const bool packed = area.pack().is_ok();
    (void)area.close();
    if (!packed || !remove_file(table + ".cdx")) skipped.emplace_back(name);
  }
}

}  // namespace

std::vector<std::string> REORG(Context& ctx, std::string_view folder_given, int mode) {
  CallFrame frame(ctx, "REORG", __LINE__, __FILE__);
  ctx.MOS_MENS = mode == 4;
  const std::string folder = BAR_DIR(folder_given);
  std::vector<std::string> skipped;
  for (int n : {1, 2, 3, 4, 5, 6, 9}) {
    if (!reorganise_table(ctx, folder, n, mode))
      skipped.push_back(n == 9 ? "ZEP909" : "ZEP" + std::to_string(n) + "09");
  }
  if (mode == 4) pack_definition_tables(ctx, skipped);
  if (mode != 1) (void)ctx.engine->close_all();
  FECHAJAN(ctx, kMessageSlot);
  ctx.TAM_OLD = 0;
  if (!skipped.empty()) {
    std::string list;
    for (const auto& s : skipped) list += (list.empty() ? "" : ", ") + s;
    AVISOSN(ctx,
            MessageLines{cp860("Não foi possível reorganizar: ") + list + ".",
                         cp860("Esses arquivos estão em uso em outro terminal ou danificados;"),
                         cp860("seus dados não foram alterados. Tente \"Reindexar Dados\" depois.")},
            0);
  }
  return skipped;
}

}  // namespace zep
