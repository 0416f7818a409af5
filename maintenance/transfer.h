#pragma once
// Copy and transfer of declarations: "&Transferir Dados" (TRANOME kind 1)
// copies or moves whole taxpayers -- their register row and every record of
// both activity locations -- from one working folder to another; "C&opia
// Declaracao" (TRANF_PARTE) copies all or part of one taxpayer's
// declarations onto another taxpayer of the working folder.
//
// Each taxpayer travels all or nothing (declaration/taxpayer_moves.h): the
// tables of both folders are held first, the destination is written before
// the origin loses anything, and a transfer cut short is finished by the
// next program that starts, loads or saves in either folder. A taxpayer
// whose declaration another workstation has open is left where it is, and
// the user is told which terminal has it.

#include <functional>
#include <string>
#include <vector>

#include "common/context.h"
#include "declaration/taxpayer_moves.h"

namespace zep {

struct CommandCall;  // shell/commands.h

// --- Without the screen.

struct TransferReport {
  std::vector<std::string> done;       // the CPFs copied or moved, in order
  std::vector<std::string> kept;       // in the destination already, answered "Nao" (origin mark "N")
  std::vector<std::string> left_open;  // "CPF no terminal 02"
};

// The taxpayers `cpfs` from `origin` to `destination` (cp860, trailing
// "/"): copied, and with `move` removed from the origin in the same step.
// A CPF the destination already holds is replaced with `overwrite`,
// otherwise left and its origin row marked "N". `progress` is told after
// each taxpayer.
MoveResult transfer_taxpayers(Context& ctx, const std::string& origin, const std::string& destination,
                              const std::vector<std::string>& cpfs, bool move, bool overwrite,
                              TransferReport* report = nullptr,
                              const std::function<void(std::size_t done)>& progress = {},
                              const MoveProbe& probe = {});

// What the partial copy copies (OPCAO_MOD).
enum class CopyPart : int {
  kWhole = 1,        // ZEP109 ... ZEP509 (not the notes)
  kAssetsDebts = 2,  // ZEP309, ZEP409
  kCashBook = 3,     // ZEP509
  kProperties = 4,   // ZEP209
};
enum class CopyOutcome { kDone, kTargetMissing, kSourceMissing, kOpenElsewhere, kNotDone };
struct CopyResult {
  CopyOutcome outcome = CopyOutcome::kDone;
  std::string terminals{};  // kOpenElsewhere
  MoveResult move{};
};
// The records of CPF1 in the tables of `part` become CPF2's too (both
// activity locations), every table in one step. A table already holding
// records of CPF2 has them replaced with `overwrite`, else stays as it is.
// The register never changes: CPF2 must be registered, and CPF1.
CopyResult copy_declaration_part(Context& ctx, const std::string& folder, const std::string& cpf1,
                                 const std::string& cpf2, CopyPart part, bool overwrite,
                                 const MoveProbe& probe = {});

// --- The commands.

// The folder dialog (maintenance/folder_dialog.h) of `kind`; kind 1 then
// runs the transfer. False when the user left the dialog with Esc.
bool TRANOME(Context& ctx, int kind);
// Menu "C&opia Declaracao".
void TRANF_PARTE(Context& ctx);

void transfer_command(Context& ctx, CommandCall& call);      // 22
void partial_copy_command(Context& ctx, CommandCall& call);  // 30

}  // namespace zep
