// zep_lists: the lists of pages 1, 5 and 6 on the real terminal, for their
// tmux test (entry/lists_tmux_test.sh) while the declaration command does
// not yet lend them to the pages. Runs the page loop of a new declaration
// (argument "X": abroad) with the properties, assets and debts lists over
// fresh scratch tables of terminal 07 in the folder DIR2009, where the
// installation's CODABENS and TABPAIS are; the scratch tables stay there
// for the test to read back. Prints the end choice once the terminal is
// given back.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "common/context.h"
#include "common/windows.h"
#include "entry/EDITBENS.h"
#include "entry/EDITIMOV.h"
#include "entry/page_loop.h"
#include "entry/scratch_lists.h"
#include "runtime/base/clock.h"
#include "runtime/table/table.h"
#include "runtime/terminal/console.h"
#include "runtime/terminal/ncurses_backend.h"
#include "store/ROTIRUR.h"
#include "store/rows.h"
#include "store/tables.h"

namespace {

// A fresh scratch table of `number` in the folder, open exclusively in its
// work area, with its order.
bool scratch(runtime::table::Engine& engine, const std::string& folder, int number, const char* key) {
  const zep::TableLayout* layout = zep::find_layout(number);
  const std::string path = folder + layout->base + "07";
  if (!engine.create_table(path, zep::field_list(*layout))) return false;
  runtime::table::WorkArea& a = engine.area(number);
  if (!a.use(path, {true, false, ""})) return false;
  if (*key) {
    auto order = a.index_on(key, path + ".cdx");
    if (!order || !a.set_order(*order)) return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace runtime;
  const char* dir = std::getenv("DIR2009");
  if (!dir) {
    std::fprintf(stderr, "zep_lists: DIR2009 names the data folder\n");
    return 2;
  }
  auto backend = terminal::NcursesBackend::open();
  if (!backend) {
    std::fprintf(stderr, "zep_lists: %s\n", backend.status().message().c_str());
    return 2;
  }
  SystemClock clock;
  const bool abroad = argc > 1 && std::string(argv[1]) == "X";
  zep::compute::Declaration decl;
  decl.CPF = "11144477735";
  decl.ATV_EXTER = abroad ? "X" : " ";
  decl.reg.NOMECONTR = "CONTRIBUINTE DE TESTE";
  std::string choice;
  {
    terminal::Console console(**backend, clock);
    table::Engine engine(table::posix_files(), clock);
    zep::Context ctx{console, clock, engine};
    zep::define_start_slots(ctx);
    ctx.folders.NUSU = "07";
    ctx.folders.ROTADEF = dir;
    ctx.folders.ARQDEF = ctx.folders.LOCARQ = ctx.folders.LOCTRAB = std::string(dir) + "/";
    ctx.declaration.CPF = decl.CPF;
    ctx.declaration.CTIPOATV = decl.ATV_EXTER;
    const std::string folder = ctx.folders.LOCTRAB;
    if (!zep::ABERTURA(ctx, 21) || !zep::ABERTURA(ctx, 60) || !scratch(engine, folder, 12, "") ||
        !scratch(engine, folder, 13, "I8_0") || !scratch(engine, folder, 14, "I9_0") ||
        !scratch(engine, folder, 15, "cpf")) {
      choice = "erro: tabelas";
    } else {
      zep::ScratchLists lists(engine.area(12), engine.area(14), engine.area(15));
      zep::PageLoopServices services{[] { return true; }, [] {}};
      zep::PageTools tools;
      tools.lists = &lists;
      zep::PageLoopState state;
      zep::PageLoop loop(ctx, decl, services, tools, state);
      zep::ListServices page;
      page.clipboard = &state.CLIPTEX;
      page.declaration_key = [&loop](const keys::Key& k, std::string_view field) { return loop.list_key(k, field); };
      zep::EditorLinks links;
      links.page = &page;
      links.decl = &decl;
      links.lists = &lists;
      zep::PropertiesList properties(ctx, links);
      zep::LedgerList assets(ctx, links, zep::Ledger::kAssets);
      zep::LedgerList debts(ctx, links, zep::Ledger::kDebts);
      tools.page_lists[1] = &properties;
      tools.page_lists[5] = &assets;
      tools.page_lists[6] = &debts;
      try {
        choice = loop.run() == zep::EndChoice::kSave ? "Sim" : "Ignore";
      } catch (const std::exception& e) {
        choice = std::string("erro: ") + e.what();
      }
    }
    (void)engine.close_all();
  }
  backend->reset();
  std::printf("FIM %s\n", choice.c_str());
  return 0;
}
