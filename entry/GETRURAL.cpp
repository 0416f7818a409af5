/*
 * Runs the open declaration's entry pages. It gathers the page tools, the list services and the
 * editor links as lambdas over the context, the declaration and the loop state. It then attaches a
 * list editor to pages 1, 5, 6 and 7 for each scratch table that is open, and returns what
 * PageLoop::run returns. The loop state is kept in ctx.declaration.entry_pages: it is made on
 * first use and replaced by begin_declaration_command, so the clipboard and calculator survive
 * between calls until then. Everything else here is local and captured by reference, so it lives
 * only as long as the loop.
 */
#include "entry/GETRURAL.h"

#include <memory>

#include "common/help.h"
#include "entry/EDITBENS.h"
#include "entry/EDITIMOV.h"
#include "entry/EDITRUR.h"
#include "entry/compute/computation.h"
#include "entry/editor_links.h"
#include "entry/page_loop.h"
#include "entry/scratch_lists.h"
#include "entry/status_pick.h"
#include "runtime/table/table.h"
#include "store/ROTIRUR.h"
#include "store/tables.h"

namespace zep {
namespace {

// Work areas of the scratch tables while a declaration is open.
constexpr int kPropertiesArea = number(Table::kPra2);
constexpr int kAssetsArea = number(Table::kPra3);
constexpr int kDebtsArea = number(Table::kPra4);
constexpr int kCashBookArea = number(Table::kPra5);
constexpr int kNotesArea = number(Table::kPra6);

// The state is made on first use. In this file entry_pages is only ever set to a PageLoopState,
// which the cast relies on.
PageLoopState& loop_state(Context& ctx) {
  if (!ctx.declaration.entry_pages) ctx.declaration.entry_pages = std::make_shared<PageLoopState>();
  return *std::static_pointer_cast<PageLoopState>(ctx.declaration.entry_pages);
}

}  // namespace

// Replacing the pointer starts a fresh state; the previous one is released once nothing else holds
// it.
void begin_declaration_command(Context& ctx) { ctx.declaration.entry_pages = std::make_shared<PageLoopState>(); }

EndChoice GETRURAL(Context& ctx, compute::Declaration& decl, PageLoopServices& services) {
  PageLoopState& state = loop_state(ctx);
  runtime::table::Engine& engine = ctx.engine;
  ScratchLists scratch(engine.area(kPropertiesArea), engine.area(kDebtsArea), engine.area(kCashBookArea));
  // The page tools and the editor links both reach the scratch tables through this cache.
  // changed_all marks every cached list stale after an editor writes to them.
  compute::CachedLists cached(scratch);

  PageTools tools;
  tools.lists = &cached;
  tools.lists_changed = [&cached] { cached.changed_all(); };
  tools.status_description = [&ctx](int code) { return status_description(ctx, code); };
  tools.choose_status = [&ctx] { return pick_status(ctx); };
  tools.help = [&ctx](std::string_view key) { MOS_HELP(ctx, key); };
  PageLoop loop(ctx, decl, services, tools, state);

  ListServices lists;
  lists.clipboard = &state.CLIPTEX;
  lists.help = [&ctx](std::string_view field) { MOS_HELP(ctx, field); };
  // nullopt when the calculator returns false; otherwise its result as a double.
  lists.calculator = [&ctx, &state]() -> std::optional<double> {
    if (!CALCULADORA(ctx, state.calculator, 9, state.calculator.row, state.calculator.col)) return std::nullopt;
    return state.calculator.result.to_double();
  };
  lists.declaration_key = [&loop](const runtime::keys::Key& key, std::string_view field) {
    return loop.list_key(key, field);
  };
  // A cash-book edit marks only the cash-book list stale, then recomputes the rural totals with
  // SOMA_RUR; the result is ignored.
  lists.cash_book_changed = [&](const CashBookChange& change) {
    cached.changed(compute::CachedLists::List::kCashBook);
    (void)compute::SOMA_RUR(decl, cached, change.refill_page);
  };
  // The lists of pages 1, 5, 6 and 7, each over its scratch table.
  EditorLinks links;
  links.page = &lists;
  links.decl = &decl;
  links.lists = &cached;
  links.lists_changed = [&cached] { cached.changed_all(); };
  // Without a pick_code service, links.pick stays empty.
  if (services.pick_code)
    links.pick = [&services](CodeTable table) {
      // Asset codes look up the "CODIGO" field; any other code table looks up "I8_3".
      return services.pick_code(table == CodeTable::kAssets ? "CODIGO" : "I8_3");
    };
  // The amount passed in is ignored: the rate comes from the loop's monthly conversion, or nullopt
  // when there is none.
  links.dollar_conversion = [&loop](double) -> std::optional<double> {
    if (std::optional<runtime::Decimal> reais = loop.monthly_conversion()) return reais->to_double();
    return std::nullopt;
  };
  PropertiesList properties(ctx, links);
  LedgerList assets(ctx, links, Ledger::kAssets);
  LedgerList debts(ctx, links, Ledger::kDebts);
  EditaList notes(ctx, 8, kNotesArea, lists);
  const std::pair<int, PageList*> page_lists[] = {
      {kPropertiesArea, &properties}, {kAssetsArea, &assets}, {kDebtsArea, &debts}, {kNotesArea, &notes}};
  constexpr int kPageOf[] = {1, 5, 6, 7};
  // A page whose scratch area is not open gets no list editor.
  for (int i = 0; i < 4; ++i)
    if (engine.area(page_lists[i].first).used()) tools.page_lists[kPageOf[i]] = page_lists[i].second;
  // Opens the cash-book list (mode 5) for one type over its own area, then reselects whatever area
  // was current. If the area is not open, it does nothing.
  tools.cash_book = [&](char type) {
    if (!engine.area(kCashBookArea).used()) return;
    const int selected = engine.selected();
    engine.select(kCashBookArea);
    EditaOptions options;
    options.cash_type = type;
    (void)EDITA(ctx, 5, lists, options);
    engine.select(selected);
  };
  return loop.run();
}

}  // namespace zep
