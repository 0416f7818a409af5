// zep_pages: the entry pages of one new declaration on the real terminal,
// for the tmux test of the pages (entry/pages_tmux_test.sh) while the
// declaration command that opens them from the menu is elsewhere. Runs the
// page loop on an empty declaration in Brazil (argument "X": abroad) and,
// once the terminal is given back, prints the end choice and the lines of
// page 3. The installation's tables are looked for in the folder DIR2009.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <utility>

#include "common/context.h"
#include "common/windows.h"
#include "entry/GETRURAL.h"
#include "runtime/base/clock.h"
#include "runtime/picture/picture.h"
#include "runtime/table/table.h"
#include "runtime/terminal/console.h"
#include "runtime/terminal/ncurses_backend.h"
#include "store/rows.h"
#include "store/tables.h"

namespace {

// Empty scratch tables PRA_1 to PRA_6 of terminal 00 in work areas 11 to 16,
// as the declaration command leaves them for a new taxpayer.
void open_scratch_tables(runtime::table::Engine& engine, const std::string& folder) {
  const std::pair<const char*, const char*> tables[] = {{"PRA_100", ""},     {"PRA_200", ""},
                                                        {"PRA_300", "I8_0"}, {"PRA_400", "I9_0"},
                                                        {"PRA_500", "cpf"},  {"PRA_600", ""}};
  for (int n = 11; n <= 16; ++n) {
    const auto& [base, key] = tables[n - 11];
    const std::string path = folder + base + ".dbf";
    runtime::table::WorkArea& area = engine.area(n);
    if (!engine.create_table(path, zep::field_list(*zep::find_layout(n))) || !area.use(path, {true, false, ""}))
      continue;
    if (*key)
      if (auto order = area.index_on(key, folder + base + ".cdx")) (void)area.set_order(*order);
  }
}

}  // namespace

int main(int argc, char** argv) {
  using namespace runtime;
  auto backend = terminal::NcursesBackend::open();
  if (!backend) {
    std::fprintf(stderr, "zep_pages: %s\n", backend.status().message().c_str());
    return 2;
  }
  SystemClock clock;
  zep::compute::Declaration decl;
  decl.CPF = "11144477735";
  decl.ATV_EXTER = argc > 1 && std::string(argv[1]) == "X" ? "X" : " ";
  decl.reg.NOMECONTR = "CONTRIBUINTE DE TESTE";
  int saves = 0;
  std::string choice;
  {
    terminal::Console console(**backend, clock);
    table::Engine engine(table::posix_files(), clock);
    zep::Context ctx{console, clock, engine};
    zep::define_start_slots(ctx);
    // The installation's tables (the status table) in the data folder DIR2009.
    if (const char* dir = std::getenv("DIR2009")) {
      ctx.folders.ROTADEF = dir;
      ctx.folders.ARQDEF = ctx.folders.LOCARQ = ctx.folders.LOCTRAB = std::string(dir) + "/";
    }
    ctx.declaration.CPF = decl.CPF;
    ctx.declaration.CTIPOATV = decl.ATV_EXTER;
    open_scratch_tables(engine, ctx.folders.LOCTRAB);
    zep::PageLoopServices services{[&saves] { return ++saves > 0; }, [] {}};
    try {
      choice = zep::GETRURAL(ctx, decl, services) == zep::EndChoice::kSave ? "Sim" : "Ignore";
    } catch (const std::exception& e) {
      choice = std::string("erro: ") + e.what();
    }
  }
  backend->reset();
  const auto shown = [](const Decimal& d) { return picture::format(d, "@E 999,999,999.99"); };
  std::printf("FIM %s\n", choice.c_str());
  const std::pair<const char*, Decimal> lines[] = {{"03", decl.I4_03}, {"05", decl.I4_05}, {"06", decl.I4_06},
                                                    {"07", decl.I4_07}, {"08", decl.I5_08}, {"10", decl.I6_10}};
  for (const auto& [line, value] : lines) std::printf("LINHA %s %s\n", line, shown(value).c_str());
  std::printf("OPTA %s\n", decl.OPTA.c_str());
  return 0;
}
