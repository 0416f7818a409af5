#pragma once
// The commands that change whole taxpayers of the working folder: the
// change of CPF ("Mudar C&PF", MUDA_CPF) and the deletion of marked
// taxpayers (" E&xclusao ", EXCLUIR). Each change of a taxpayer is all or
// nothing (declaration/taxpayer_moves.h): every table of the folder is held
// before anything changes, and a change cut short is finished by the next
// program that starts, loads or saves there.
//
// A taxpayer whose declaration another workstation has open is neither
// renumbered nor deleted: the user is told which terminal has it.

#include <functional>
#include <string>
#include <vector>

#include "common/context.h"
#include "declaration/taxpayer_moves.h"
#include "runtime/form/form.h"

namespace zep {

struct CommandCall;  // shell/commands.h

// --- What the commands do, without the screen.

enum class CpfChangeOutcome {
  kDone,
  kNewExists,      // some table already holds records of the new CPF
  kOldMissing,     // the register has no row of the original CPF
  kOpenElsewhere,  // another terminal has a declaration of the original CPF open
  kNotDone,        // the move below says why (a table held, a failure)
};
struct CpfChangeResult {
  CpfChangeOutcome outcome = CpfChangeOutcome::kDone;
  std::string terminals{};  // kOpenElsewhere: "no terminal 02"
  MoveResult move{};
};
// Gives every record of `old_cpf` in the seven tables of `folder` (cp860,
// trailing "/") the new CPF, all of them or none. The same CPF: nothing.
CpfChangeResult change_cpf(Context& ctx, const std::string& folder, const std::string& old_cpf,
                           const std::string& new_cpf, const MoveProbe& probe = {});

// Deletes the taxpayers (every record of the seven tables of `folder`);
// each taxpayer whole or not at all. Taxpayers whose declaration another
// terminal has open are left and named in `left_open` ("CPF no terminal
// 02"). `progress` is told after each taxpayer. The folder is not packed.
MoveResult delete_taxpayers(Context& ctx, const std::string& folder, const std::vector<std::string>& cpfs,
                            std::vector<std::string>* left_open = nullptr,
                            const std::function<void(std::size_t done)>& progress = {},
                            const MoveProbe& probe = {});

// "no terminal 02" when another terminal has a declaration of the CPF of
// `folder` open; "" when none.
std::string declaration_open_at(Context& ctx, const std::string& folder, const std::string& cpf);

// Tells the user why a change did not happen (a table held elsewhere, a
// failure; a change whose journal is written is finished later) after
// `headline` ("O CPF não foi trocado.").
void tell_move_failure(Context& ctx, const MoveResult& r, const std::string& headline);

// --- Shared by the commands of this directory.

// The working folder's register in work area 9, current, in CPF order.
bool reopen_register(Context& ctx);
// F1 (the register by CPF) and F2 (by name) put the CPF picked into the
// field being edited: fields[i] is the variable of the form's field i.
void bind_register_lists(Context& ctx, runtime::form::Form& form, std::vector<std::string*> fields);

// --- The commands.

// Menu "Mudar C&PF": the CPF-change window (slot 3, rows 10 to 15,
// columns 34 to 49), original and new CPF (F1 register by CPF, F2 by name),
// "Trocando !!!" while the tables change; Esc reorganises the folder.
void MUDA_CPF(Context& ctx);
// Menu " E&xclusao ": every mark cleared, the marking list headed "Elim.",
// the confirmation, then the marked taxpayers deleted and the folder packed.
void EXCLUIR(Context& ctx);

void cpf_change_command(Context& ctx, CommandCall& call);  // 29
void deletion_command(Context& ctx, CommandCall& call);    // 15

}  // namespace zep
