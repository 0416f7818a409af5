#pragma once
// The settings rows as bindings to the context: this terminal's CONFIG,
// CORES and CONFIMP rows (found by NRO_TERM) and the installation's single
// DEFINE row. Start-up loads them; the exit, the change of working folder
// and the dollar rate store parts of them back.
//
// Each binding is the one list of which fields a row gives and takes; a
// member added to the context that lives in a settings row is added here.

#include <string_view>

#include "common/context.h"
#include "store/binding.h"

namespace zep {

// CONFIG as start-up reads it: folders, print choices, last CPF, drive.
const RowBinding<Context>& config_binding();
// CONFIG as the exit writes it back: folders, print choices, last CPF.
const RowBinding<Context>& config_exit_binding();
// CONFIG's working folder alone (ROTATIVID), written when it changes.
const RowBinding<Context>& working_folder_binding();
// CORES: the seventeen colour settings.
const RowBinding<Context>& colours_binding();
// CONFIMP as the workstation values take it (the control sequences are
// decoded apart, by CRIA_SEQ).
const RowBinding<Context>& printer_binding();
// CONFIMP's default printer alone (NOMEREDE), refreshed at start-up.
const RowBinding<Context>& default_printer_binding();
// DEFINE: the save mode and the dollar rate.
const RowBinding<Context>& define_binding();
// DEFINE's dollar rate alone (VAL_DOLAR).
const RowBinding<Context>& dollar_binding();

// Stores the bound members into the current record of the binding's table
// (its work area is selected) under the record lock of the usual wait (5
// seconds unless told otherwise), then releases the lock. On any failure the user is told, in
// Portuguese, that `what` (code page 860: "A configuração do terminal") was
// not saved and why, the engine's detail goes to the diagnostics list, and
// the answer is false. A lock not obtained leaves REC_LOCK's own message.
bool store_row(Context& ctx, const RowBinding<Context>& binding, std::string_view what, double seconds = 5);

// Loads the bound fields of the current record; on failure the members keep
// their values, the user is told that `what` could not be read, and the
// answer is false.
bool load_row(Context& ctx, const RowBinding<Context>& binding, std::string_view what);

}  // namespace zep
