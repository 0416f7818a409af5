#pragma once
// The declaration command of " Atividade no &Brasil " and " Atividade no
// &Exterior ": the CPF prompt in the selection window, loading the chosen
// taxpayer's declaration, the page loop (entry/GETRURAL.h, which also keeps
// the clock of the time of use), saving on request, on the timer and at the
// end, and back to the prompt.
//
// Window slot kSelectionSlot (3) is the selection window: rows 16 to 23,
// columns 4 to 75, framed on its edge, "C P F" and "Nome" on the top border.
// Positions in it are window-relative (row 1 is screen row 16, column 1
// screen column 4).

#include <optional>
#include <string>

#include "common/context.h"
#include "entry/compute/declaration.h"
#include "runtime/base/date.h"

namespace zep {

// The selection window's slot; the load and save progress is written in it.
inline constexpr int kSelectionSlot = 3;

// The working values of one run of the command (from the menu entry to Esc
// at the prompt); the open declaration is `decl`.
struct Editing {
  compute::Declaration decl;
  // The save timer: the day and second of the last save.
  runtime::Date last_save_day{};
  double last_save = 0;
  std::string progress;     // the progress bar's blocks (MOSTRADOR)
  bool take_over = false;   // LRECUPERA: the chosen CPF comes from F4
  int next_status = 2;      // status of a new taxpayer: 2, then the one handled before
  // The declaration's time of use the income-tax program has been given
  // (TEM_USO as loaded; each transfer advances it).
  runtime::Decimal use_passed_on{};
};

// What the prompt is for: the declaration command loads what was chosen;
// the print selection only names it.
enum class PromptPurpose { kDeclaration, kPrinting };

// The command; the activity location is ctx.declaration.CTIPOATV.
void DECLARA(Context& ctx);

// The CPF prompt. Answers true when a taxpayer was chosen (ctx.declaration.CPF,
// ctx.declaration.NOMECONTR); `is_new` tells a CPF found in no register that the user
// asked to include. False: nothing selected (Esc, "Nao" to "Inclui?").
bool GET_CODIGO(Context& ctx, Editing& e, PromptPurpose purpose, bool* is_new = nullptr);

// Opens the selection window (the taxpayer header: slot 3, rows 16 to 23,
// columns 4 to 75) with its captions "C P F", "Nome", "Diretório atual:" and
// "Diretório do QX:"; the transfer and the deletion show their progress in it.
void open_selection_window(Context& ctx);

// Shows the taxpayer in the selection window: mode 1 takes the register's
// current row first (unless taking over); 0 and 2 show the current values.
void MOSTR_PAG(Context& ctx, Editing& e, int mode);

// Appends n blocks to the progress bar and shows it: place 1 in slot 3 at
// row 5, column 26; place 2 in slot 8 at row 2, column 1.
void MOSTRADOR(Context& ctx, Editing& e, int n, int place);

// The search by name (the empty CPF): leaves the chosen taxpayer in CPF and
// NOMECONTR; a search left with Esc, or a list closed without a choice,
// leaves the CPF blank. Always true.
bool VER_NOME(Context& ctx, Editing& e);

// Loads the declaration of ctx.declaration.CPF and the command's activity location.
// False when nothing was loaded: the user gave up waiting for a table held
// elsewhere, or it could not be read (told to the user).
bool INIC_VAR(Context& ctx, Editing& e, int mode, bool existing);
// Clears the values of a new taxpayer (the status stays).
void LIMPVAR(Context& ctx, Editing& e);
// Saves the open declaration (final: at the end of the editing). False
// when it was not saved (told to the user; the declaration stays open and
// the scratch tables keep the work).
bool SALVATUDO(Context& ctx, Editing& e, bool final);
// Save during editing (Alt+W, the timer): SALVATUDO(0) unless the save mode
// is "only at the end", then the last save time is now; the current table
// and record are current again afterwards.
bool SAL_DEC(Context& ctx, Editing& e);
// Seeks `key` in the current table's active order; locks the row found
// (waiting up to 5 seconds) or appends one (same wait). True when the row
// is current and locked.
bool PREP_REG(Context& ctx, const std::string& key);

// F4: the CPF of the first record of the first non-empty scratch table
// PRA_1<nn> ... PRA_6<nn> that holds this activity location; nullopt
// (with a message) when none does or the tables hold another location.
std::optional<std::string> last_interrupted_cpf(Context& ctx, const std::string& location);

// F11: the taxpayer's notes of both locations, on a table of their own (the
// scratch notes table keeps an interrupted declaration's notes).
void MOS_PEND(Context& ctx);

}  // namespace zep
