#include "maintenance/REINDEXA.h"

#include "common/diagnostics.h"
#include "common/dialogs.h"
#include "common/messages.h"
#include "common/utilities.h"
#include "maintenance/OPCRUR.h"
#include "runtime/codepage/cp860.h"
#include "runtime/table/table.h"
#include "store/ROTIRUR.h"
#include "store/access.h"
#include "store/tables.h"

namespace zep {

using runtime::codepage::cp860;
using runtime::table::WorkArea;

namespace {

constexpr Table kScratchTables[] = {Table::kPra1, Table::kPra2, Table::kPra3,
                                    Table::kPra4, Table::kPra5, Table::kPra6};
// Where a scratch table is tried alone before its index files go.
constexpr int kProbeArea = 249;

}  // namespace

std::vector<std::string> listed_working_folders(Context& ctx) {
  std::vector<std::string> folders;
  const int n = number(Table::kDirar);
  if (!ABERTURA(ctx, n)) return folders;
  WorkArea& list = ctx.engine.area(n);
  for (runtime::Status st = list.go_top(); st && !list.eof(); st = list.skip(1)) {
    runtime::Result<runtime::Value> folder = list.get("DIRETOR");
    if (!folder) {
      note_failure(ctx, folder.status());
      break;
    }
    if (const std::string f = trim(std::get<std::string>(*folder)); !f.empty()) folders.push_back(f);
  }
  if (StoreStatus closed = close_area(ctx, n); !closed) note_failure(ctx, closed.why());
  return folders;
}

void remove_scratch_indexes(Context& ctx) {
  auto& files = ctx.engine.files();
  for (Table t : kScratchTables) {
    const TableLayout& layout = layout_of(t);
    const runtime::Result<std::string> base = table_file_base(layout, ctx.folders.NUSU);
    if (!base) continue;
    if (const auto table = existing_file(ctx.folders.LOCTRAB + *base + ".dbf")) {
      ctx.engine.select(kProbeArea);
      if (StoreStatus alone = use_table(ctx, *table, true); !alone) {
        note_failure(ctx, alone.why());
        continue;
      }
      if (StoreStatus closed = close_area(ctx, kProbeArea); !closed) note_failure(ctx, closed.why());
    }
    for (std::size_t i = 0; i < layout.indexes.size(); ++i) {
      const runtime::Result<std::string> index = index_file_base(layout, i, ctx.folders.NUSU);
      if (!index) continue;
      if (const auto file = existing_file(ctx.folders.LOCTRAB + *index + ".cdx"))
        if (runtime::Status st = files.remove(os_path(*file)); !st) note_failure(ctx, st);
    }
  }
}

void REINDEXA(Context& ctx) {
  CallFrame frame(ctx, "REINDEXA", __LINE__, __FILE__);
  const MessageLines question{cp860(" Esta opcao refara todos arquivos Indices (CDX)"),
                              cp860("Operaçao recomendada a ser feita apos uma queda"),
                              cp860("da energia ou quando arquivos forem copiados de"),
                              cp860("um equipamento para outro. Em rede todos outros"),
                              cp860("equipamentos devem sair. Confirma? (S/N)       ")};
  if (AVISOSN(ctx, question, DialogKind::kYesNo) != 'S') return;
  ctx.folders.MOS_MENS = true;
  close_all_tables(ctx);
  remove_scratch_indexes(ctx);
  for (const std::string& folder : listed_working_folders(ctx))
    if (VERDIR(folder)) REORG(ctx, folder, 4);
  ctx.folders.MOS_MENS = false;
  ABERTURA(ctx, 0);
  ABERTURA(ctx, Table::kZep909);
  close_message_window(ctx);
}

}  // namespace zep
