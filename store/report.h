#pragma once
// The one place that tells the user what the store could not do: dialogs in
// Portuguese naming the file or table and what to do about it. The
// engine's own reason (English, with the path) goes to the diagnostics list
// (note_failure), never into the dialog.
//
// All texts in and out are code page 860.

#include <string>
#include <string_view>

#include "common/context.h"
#include "runtime/base/status.h"
#include "store/access.h"
#include "store/tables.h"

namespace zep {

// Tells the user what the store could not do, as the routines of the store
// say it: nothing for a table held elsewhere (the opening answers false);
// "Arquivo <file> não localizado!" at row 20 with the error beep and a key
// for a missing table the program does not create; otherwise a dialog
// naming the file, what could not be done and what to do.
void tell_user(Context& ctx, const StoreStatus& what);

// A Portuguese sentence (capital letter, final full stop) giving the reason
// for a failure: the system's own reason when it gave one ("Disco cheio: não
// há espaço livre para gravar.", "Sem permissão para ler ou gravar o
// arquivo."), otherwise the failure's kind ("O arquivo ou o registro está em
// uso em outro terminal."). Put into a dialog, it is dialog data already.
std::string reason_text(const runtime::Status& why);

// A file that could not be opened: a damaged index, a damaged table or
// another reason, with the remedy. `file` names it when the engine's message
// does not.
void tell_open_failure(Context& ctx, const runtime::Status& why, std::string_view file);

// A file that could not be written: `action` ("Não foi possível criar o
// arquivo ") followed by the file, the reason and the advice.
void tell_write_failure(Context& ctx, const runtime::Status& why, std::string_view file, std::string_view action);

// "O valor de ROTATIVID não cabe em CONFIG (C 40)."
std::string misfit_text(const TableLayout& layout, std::string_view field);

// Something not saved: `headline` ("A configuração do terminal não foi
// gravada."), then `detail` (misfit_text, say) or, when empty, the reason.
void tell_not_saved(Context& ctx, const runtime::Status& why, std::string_view headline, std::string_view detail);

// A settings row not read: `headline`, the reason, and that the values in
// use stay.
void tell_not_read(Context& ctx, const runtime::Status& why, std::string_view headline);

}  // namespace zep
