/*
 * Changes a taxpayer's CPF and deletes marked taxpayers in the working folder, together with the
 * screens for both. MUDA_CPF and EXCLUIR drive the screens and keep the register open in area 9,
 * in CPF order, through reopen_register. change_cpf and delete_taxpayers do the work: they hold
 * the folder with HeldFolders and commit per-taxpayer states through commit_states. Before a
 * change, declaration_open_at reads which terminals have a taxpayer's declaration open, and those
 * taxpayers are left alone. Move failures are shown by tell_move_failure, and each screen calls
 * REORG on the folder after its changes.
 */
#include "maintenance/taxpayer_changes.h"

#include <algorithm>

#include "common/cpf.h"
#include "common/diagnostics.h"
#include "common/dialogs.h"
#include "common/messages.h"
#include "common/utilities.h"
#include "common/windows.h"
#include "declaration/GERAL.h"
#include "declaration/PRINCRUR.h"
#include "declaration/storage.h"
#include "entry/EDITRUR.h"
#include "entry/register_lists.h"
#include "maintenance/OPCRUR.h"
#include "runtime/codepage/cp860.h"
#include "runtime/form/form.h"
#include "runtime/table/table.h"
#include "store/access.h"
#include "store/open_marks.h"
#include "store/report.h"
#include "store/ROTIRUR.h"
#include "store/rows.h"
#include "store/tables.h"

namespace zep {

using runtime::Result;
using runtime::Status;
using runtime::Value;
using runtime::codepage::cp860;
using runtime::form::Exit;
using runtime::form::Form;
using runtime::form::KeyResult;
using runtime::form::Var;
using runtime::keys::Key;
using runtime::table::WorkArea;

namespace {

// The register's work area. The screens and the F1/F2 handlers select it before using the
// register.
constexpr int kRegisterArea = 9;
constexpr int kCpfSlot = 3;
constexpr std::size_t kBatch = 200;  // taxpayers per journal

// Row 24 gets "[F1]" and "[F2]" in COR_TEL2 and their labels in COR_TEL1. The column advances by
// each piece's length.
void keys_line(Context& ctx) {
  MENS(ctx);
  const runtime::terminal::Attr key = static_cast<runtime::terminal::Attr>(ctx.colours.COR_TEL2);
  const runtime::terminal::Attr text = static_cast<runtime::terminal::Attr>(ctx.colours.COR_TEL1);
  int col = 0;
  for (const auto& [piece, attr] : {std::pair<std::string, runtime::terminal::Attr>{"[F1]", key},
                                    {"Contribuintes por CPF ", text}, {"[F2]", key}, {"Contribuintes por Nome", text}}) {
    ctx.console.screen().write(24, col, piece, attr);
    col += static_cast<int>(piece.size());
  }
}

// The CPF-change window: two one-row boxes 14 columns wide.
void open_cpf_window(Context& ctx) {
  // The window covers rows 10 to 15 and columns 34 to 49. Each box is three rows with 14 inner
  // columns, and the fields sit at rows 11 and 14, column 35.
  DEFINEJAN(ctx, kCpfSlot, ctx.colours.COR_TEL1, ctx.colours.COR_TEL2, ctx.colours.COR_TEL3, 10, 34, 15, 49,
            WindowKind::kPlain);
  ABREJAN(ctx, kCpfSlot);
  std::string text;
  for (const char* caption : {"CPF  Original", "  Novo  CPF  "}) {
    // Each caption is 13 characters, so one dash after it fills the 14 inner columns of the top
    // edge.
    text += std::string(1, kColour2) + cp860("┌") + kColour1 + caption + kColour2 + cp860("─┐│") +
            std::string(14, ' ') + cp860("│└");
    for (int i = 0; i < 14; ++i) text += cp860("─");
    text += cp860("┘");
  }
  ESCRJAN(ctx, kCpfSlot, text);
}

// The text is padded with blanks or cut, so the result always has exactly width characters.
std::string padded(std::string text, std::size_t width) {
  text.resize(width, ' ');
  return text;
}

}  // namespace

// The working folder's register in area 9, CPF order.
bool reopen_register(Context& ctx) {
  // ZEP909 is opened with ABERTURA only when area 9 is not in use. The answer is true only if area
  // 9 ends up in use with order 1 set.
  WorkArea& reg = ctx.engine.area(kRegisterArea);
  if (!reg.used() && !ABERTURA(ctx, Table::kZep909)) return false;
  ctx.engine.select(kRegisterArea);
  return reg.used() && reg.set_order(1).is_ok();
}

// F1 (register by CPF) and F2 (by name) put the CPF picked in the field.
void bind_register_lists(Context& ctx, runtime::form::Form& form, std::vector<std::string*> fields) {
  // pick builds one handler per key. Both copy the field pointers and capture ctx by reference, so
  // the strings must outlive the form's bindings.
  const auto pick = [&ctx, fields](bool by_name) {
    return [&ctx, fields, by_name](const runtime::form::Active& a) {
      // An index outside the field list, or a register that is not open, does nothing.
      if (a.field < 0 || a.field >= static_cast<int>(fields.size())) return KeyResult::kContinue;
      WorkArea& reg = ctx.engine.area(kRegisterArea);
      if (!reg.used()) return KeyResult::kContinue;
      ctx.engine.select(kRegisterArea);
      Picked cpf;
      if (by_name) {
        cpf = GERAL1(ctx);
      } else {
        (void)reg.set_order(1);
        cpf = GERAL(ctx, a.field == 0 ? "M->CPF1" : "M->CPF2");
      }
      // Only a text pick is stored in the active field's string. Anything else leaves the field
      // unchanged.
      if (cpf && runtime::is_text(*cpf)) *fields[static_cast<std::size_t>(a.field)] = std::get<std::string>(*cpf);
      (void)reg.set_order(1);
      return KeyResult::kContinue;
    };
  };
  form.bind(Key::function(1), pick(false));
  form.bind(Key::function(2), pick(true));
}

std::string declaration_open_at(Context& ctx, const std::string& folder, const std::string& cpf) {
  // Either location: a transfer, a renumbering or a deletion takes both.
  std::string where = os_path(folder);
  // A slash is added when missing, so "/d/zep" and "/d/zep/" ask about the same folder; an empty
  // folder becomes "/".
  if (where.empty() || where.back() != '/') where += '/';
  runtime::Result<Terminals> held = terminals_with_declaration(ctx.engine.files(), where, cpf, "", ctx.folders.NUSU);
  if (!held) {
    // The marks could not be read: nobody is known to have it open.
    note_failure(ctx, held.status());
    return {};
  }
  // Callers take any non-empty text to mean the declaration is open, and they show the text in
  // their message.
  return at_terminals_text(*held);
}

void tell_move_failure(Context& ctx, const MoveResult& r, const std::string& headline) {
  // Nothing is shown for a successful move. A status that is not ok is also noted as a failure. A
  // held table gets the in-use message; any other outcome gets the read/write message with the
  // table name, or "os dados" when no table is named.
  if (r.ok()) return;
  if (!r.why.is_ok()) note_failure(ctx, r.why);
  std::string text = headline + " ";
  if (r.outcome == MoveOutcome::kHeld)
    text += cp860("A tabela ") + r.table + cp860(" está em uso em outro terminal; nada foi alterado.");
  else
    text += cp860("Não foi possível ler ou gravar ") + (r.table.empty() ? std::string("os dados") : r.table) + ": " +
            reason_text(r.why) + cp860(". O que foi começado será concluído na próxima abertura da pasta.");
  ALERT(ctx, text, {"&Ok"});
}

CpfChangeResult change_cpf(Context& ctx, const std::string& folder, const std::string& old_cpf,
                           const std::string& new_cpf, const MoveProbe& probe) {
  CpfChangeResult out;
  // When the old and new CPF are the same, the default result comes back without holding the
  // folder.
  if (old_cpf == new_cpf) return out;
  HeldFolders held;
  // The folder is held before any read, so the checks and the commit see the same tables.
  if (MoveResult r = held.hold(ctx, {folder}); !r.ok()) return {CpfChangeOutcome::kNotDone, {}, r};
  // The new CPF is tested first, so a change to a CPF already in use is refused before the old
  // records are read.
  Result<bool> taken = has_taxpayer(held, 0, new_cpf);
  if (!taken) return {CpfChangeOutcome::kNotDone, {}, {MoveOutcome::kFailed, taken.status(), folder}};
  if (*taken) return {CpfChangeOutcome::kNewExists, {}, {}};
  Result<TaxpayerTables> records = read_taxpayer(held, 0, old_cpf);
  if (!records) return {CpfChangeOutcome::kNotDone, {}, {MoveOutcome::kFailed, records.status(), folder}};
  // Whether the old CPF is missing is judged only by its register records.
  if ((*records)[kRegisterIndex].records.empty()) return {CpfChangeOutcome::kOldMissing, {}, {}};
  if (std::string at = declaration_open_at(ctx, folder, old_cpf); !at.empty())
    return {CpfChangeOutcome::kOpenElsewhere, at, {}};
  // Both states go into one commit_states call: the new CPF with the old records, and the removal
  // of the old CPF.
  out.move = commit_states(ctx, held, {state_of(0, new_cpf, *records), removal(0, old_cpf)}, probe);
  // A failed commit makes the outcome kNotDone and keeps the move's details for tell_move_failure.
  if (!out.move.ok()) out.outcome = CpfChangeOutcome::kNotDone;
  return out;
}

MoveResult delete_taxpayers(Context& ctx, const std::string& folder, const std::vector<std::string>& cpfs,
                            std::vector<std::string>* left_open, const std::function<void(std::size_t)>& progress,
                            const MoveProbe& probe) {
  HeldFolders held;
  if (MoveResult r = held.hold(ctx, {folder}); !r.ok()) return r;
  std::vector<TaxpayerState> states;
  // A taxpayer whose declaration is open is added to left_open with its formatted CPF and
  // terminals and is skipped. The others are queued as removals. With no CPFs, nothing is
  // committed.
  for (std::size_t i = 0; i < cpfs.size(); ++i) {
    if (std::string at = declaration_open_at(ctx, folder, cpfs[i]); !at.empty()) {
      if (left_open) left_open->push_back(cpf_picture(cpfs[i]) + " " + at);
    } else {
      states.push_back(removal(0, cpfs[i]));
    }
    // Removals are committed at each 200 queued and once after the last CPF. With 450 CPFs and
    // none open, the commits fall at 200, 400 and 450. A failing commit returns at once and leaves
    // the remaining CPFs untouched.
    if (states.size() == kBatch || i + 1 == cpfs.size()) {
      if (MoveResult r = commit_states(ctx, held, states, probe); !r.ok()) return r;
      states.clear();
    }
    // progress receives the number of CPFs handled so far, from 1 to cpfs.size().
    if (progress) progress(i + 1);
  }
  return {};
}

void MUDA_CPF(Context& ctx) {
  CallFrame frame(ctx, "MUDA_CPF", __LINE__, __FILE__);
  // LOCARQ is copied once, so every change on this screen goes to the same folder.
  const std::string folder = ctx.folders.LOCARQ;
  open_cpf_window(ctx);
  keys_line(ctx);
  bool changed = false;
  for (;;) {
    // Each round checks the register again and leaves the screen if it cannot be opened.
    if (!reopen_register(ctx)) break;
    // The fields start blank each round, so a finished change does not carry its CPFs into the
    // next.
    std::string old_cpf(11, ' '), new_cpf(11, ' ');
    Form form(ctx.console, {.colours = runtime::terminal::parse_colour_set(ctx.colours.colour_set)});
    form.add({.row = 11, .col = 35, .var = Var::of(old_cpf), .picture = "@r 999.999.999-99", .name = "M->CPF1"});
    form.add({.row = 14, .col = 35, .var = Var::of(new_cpf), .picture = "@r 999.999.999-99", .name = "M->CPF2",
              .valid = [&] { return VAL_CPF(ctx, new_cpf, true); }});
    bind_register_lists(ctx, form, {&old_cpf, &new_cpf});
    const runtime::form::ReadResult r = form.read();
    if (r.exit == Exit::kEsc) break;
    // Finishing with the original CPF blank starts again without a message.
    if (r.exit != Exit::kPastLast || trim(old_cpf).empty()) continue;
    MENS(ctx, MessageMode::kKeepOpen, "Trocando !!!");
    // Flushing makes the message show while the change runs.
    ctx.console.flush();
    // Both are padded to 11, because a pick from the F1/F2 lists may leave a string of another
    // length.
    const CpfChangeResult c = change_cpf(ctx, folder, padded(old_cpf, 11), padded(new_cpf, 11));
    close_message_window(ctx);
    switch (c.outcome) {
      case CpfChangeOutcome::kDone:
        changed = true;
        break;
      case CpfChangeOutcome::kNewExists:
        AVISOSN(ctx, cp860("CPF novo já existente. Não é possível a troca"), DialogKind::kOk);
        break;
      case CpfChangeOutcome::kOldMissing:
        AVISOSN(ctx, cp860("CPF original não encontrado. Confira o número digitado"), DialogKind::kOk);
        break;
      case CpfChangeOutcome::kOpenElsewhere:
        ALERT(ctx, cp860("A declaração deste CPF está aberta ") + c.terminals + cp860(". Não é possível a troca."),
              {"&Ok"});
        break;
      case CpfChangeOutcome::kNotDone:
        tell_move_failure(ctx, c.move, cp860("O CPF não foi trocado."));
        break;
    }
    keys_line(ctx);
  }
  // REORG runs once, after leaving, and only if at least one change succeeded.
  if (changed) REORG(ctx, trim(folder), 1);
  (void)reopen_register(ctx);
  FECHAJAN(ctx, kCpfSlot);
  MENS(ctx);
}

void EXCLUIR(Context& ctx) {
  CallFrame frame(ctx, "EXCLUIR", __LINE__, __FILE__);
  if (!reopen_register(ctx)) return;
  WorkArea& reg = ctx.engine.area(kRegisterArea);
  // If the register cannot be locked, the command ends without a message here.
  if (Status st = lock_file(ctx, std::nullopt); !st) return;
  // The IMPRE mark is cleared on every register record, so the list starts with nothing marked.
  // The unlock runs even after a failed write, and its failure is reported only if the writes
  // succeeded.
  Status st = each_record(reg, [&] { return reg.put("IMPRE", Value{std::string(" ")}); });
  if (st) st = reg.commit();
  if (Status u = reg.unlock(); st && !u) st = u;
  if (!st) {
    tell_move_failure(ctx, {MoveOutcome::kFailed, st, "ZEP909"}, cp860("As marcas não foram limpas."));
    return;
  }
  Result<std::uint32_t> rows = reg.reccount();
  (void)reg.go_top();
  // An unreadable record count or an empty register ends with a message instead of the list.
  if (!rows || reg.eof()) {
    MENS(ctx, MessageMode::kWaitKey, cp860(" Não há registro para ser selecionado "),
         {.row = 14, .column = std::string("C")});
    return;
  }
  ListServices services;
  (void)EDITA(ctx, taxpayer_marking_list(ctx, "Elim."), services);
  ctx.engine.select(kRegisterArea);
  // The list's own result is ignored; the CPFs marked in the register are read back after it
  // closes.
  const std::vector<std::string> marked = marked_cpfs(ctx);
  // With nothing marked, window 3 is closed and the command ends without asking.
  if (marked.empty()) {
    FECHAJAN(ctx, 3);
    return;
  }
  const std::string count = std::to_string(marked.size());
  // The count and plural are built into the question: 1 gives "1 contribuinte", 3 gives "3
  // contribuintes".
  const Value answer = MENS(ctx, MessageMode::kWaitLetter,
                            cp860("Confirma a Exclusão de ") + count + " contribuinte" +
                                (marked.size() == 1 ? "" : "s") + " (S/N)?",
                            {.row = 18, .column = std::string("C"), .accepted = "SN"});
  // Any answer but "S", including one that is not text, cancels.
  if (!runtime::is_text(answer) || std::get<std::string>(answer) != "S") return;
  Editing bar;
  open_selection_window(ctx);
  ESCRLCOL(ctx, 3, 5, 2, "Excluindo os dados...");
  ctx.console.flush();
  std::vector<std::string> left_open;
  const std::string folder = ctx.folders.LOCARQ;
  // The progress callback moves the MOSTRADOR bar once per CPF.
  const MoveResult r = delete_taxpayers(ctx, folder, marked, &left_open, [&](std::size_t) { MOSTRADOR(ctx, bar, 7, 1); });
  // REORG runs after the deletion whatever its result.
  REORG(ctx, trim(folder), 1);
  ctx.declaration.CPF = std::string(11, ' ');
  FECHAJAN(ctx, 3);
  MENS(ctx);
  // The failure message and the list of taxpayers left because their declaration was open are
  // shown after the window closes, and both can appear.
  if (!r.ok()) tell_move_failure(ctx, r, cp860("Nenhum contribuinte foi excluído."));
  if (!left_open.empty()) {
    std::string list;
    for (const std::string& s : left_open) list += (list.empty() ? "" : "; ") + s;
    ALERT(ctx, cp860("Não foram excluídos (declaração aberta): ") + list, {"&Ok"});
  }
  (void)reopen_register(ctx);
}

void cpf_change_command(Context& ctx, CommandCall&) { MUDA_CPF(ctx); }
void deletion_command(Context& ctx, CommandCall&) { EXCLUIR(ctx); }

}  // namespace zep
