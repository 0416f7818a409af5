#pragma once
// The settings rows as bindings: this terminal's CONFIG, CORES and CONFIMP
// rows (found by NRO_TERM) and the installation's single DEFINE row, tied to
// the context's groups. Start-up loads them; the exit, the change of working
// folder, the default printer and the dollar rate store parts of them back.
//
// Each binding is the one list of which fields a row gives and takes; a
// member added to a group that lives in a settings row is added here. A row
// that belongs to one group binds that group's struct (CORES: Colours);
// CONFIG, which feeds several groups, binds the Context.
//
//   load_row(ctx, colours_binding(), ctx.colours, cp860("As cores ... não puderam ser lidas."));
//   store_row(ctx, dollar_binding(), ctx.installation, cp860("O valor do dólar não foi gravado."));

#include <string>
#include <string_view>

#include "common/context.h"
#include "runtime/table/table.h"
#include "store/binding.h"
#include "store/report.h"

namespace zep {

// CONFIG as start-up reads it: folders, print choices, last CPF, drive.
const RowBinding<Context>& config_binding();
// CONFIG as the exit writes it back: folders, print choices, last CPF.
const RowBinding<Context>& config_exit_binding();
// CONFIG's working folder alone (ROTATIVID), written when it changes.
const RowBinding<Folders>& working_folder_binding();
// CORES: the seventeen colour settings.
const RowBinding<Colours>& colours_binding();
// CONFIMP as the workstation values take it (the control sequences are
// decoded apart, by CRIA_SEQ).
const RowBinding<Printing>& printer_binding();
// CONFIMP's default printer alone (NOMEREDE), refreshed at start-up.
const RowBinding<Printing>& default_printer_binding();
// CONFIMP's output port as the printer set-up writes it: LOCIMPR, NROLPT,
// NROCOM, SAIDAPR, NOMEREDE.
const RowBinding<Printing>& printer_port_binding();
// CONFIMP's printer model as the model choice writes it: NOMEIMP and the
// stored sequences SEQ0 ... SEQ3.
const RowBinding<Printing>& printer_model_binding();
// DEFINE: the save mode and the dollar rate.
const RowBinding<Installation>& define_binding();
// DEFINE's dollar rate alone (VAL_DOLAR).
const RowBinding<Installation>& dollar_binding();
// DEFINE's save mode alone (COMO_SAL, TEMP_SAL, TEMP_DES).
const RowBinding<Installation>& save_mode_binding();

// Puts into `values` the start value of every member the settings rows
// bind, as the value text of its field: what a new CONFIG, CORES, CONFIMP or
// DEFINE row is written with (DefaultSource::kStartValue), so that each
// default is written once, in its group's header.
void add_start_values(const Context& ctx, RowContext& values);

// The REC_LOCK of the locking routines (store/ROTIRUR.h).
bool settings_lock(Context& ctx, double seconds);

// Loads the bound fields of the current record of the binding's table into
// `into`; on failure the members keep their values, the user is told that
// `what` (code page 860, a whole sentence: "As cores do terminal não
// puderam ser lidas.") and why, and the answer is false.
template <class S>
bool load_row(Context& ctx, const RowBinding<S>& binding, S& into, std::string_view what) {
  const runtime::Status s = binding.load(ctx.engine.area(number(binding.table())), into);
  if (!s) tell_not_read(ctx, s, what);
  return s.is_ok();
}

// Stores `from` into the current record of the binding's table (its work
// area is selected) under the record lock of the usual wait (5 seconds
// unless told otherwise), then releases the lock. A value that does not fit
// is refused before anything is locked or written. On any failure the user
// is told that `what` ("A configuração do terminal não foi gravada.") and
// why, the engine's detail goes to the diagnostics list, and the answer is
// false; a lock not obtained leaves REC_LOCK's own message.
template <class S>
bool store_row(Context& ctx, const RowBinding<S>& binding, const S& from, std::string_view what,
               double seconds = 5) {
  ctx.engine.select(number(binding.table()));
  if (const std::string field = binding.misfit(from); !field.empty()) {
    tell_not_saved(ctx, binding.fits(from), what, misfit_text(binding.layout(), field));
    return false;
  }
  if (!settings_lock(ctx, seconds)) return false;
  runtime::table::WorkArea& area = ctx.engine.current();
  runtime::Status s = binding.store(from, area);
  const runtime::Status released = area.unlock();
  if (s) s = released;
  if (!s) tell_not_saved(ctx, s, what, {});
  return s.is_ok();
}

}  // namespace zep
