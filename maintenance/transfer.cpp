/*
 * Copies or moves whole taxpayers from one folder to another, and copies parts of one taxpayer's
 * declaration onto another in the same folder, with the screens that drive both.
 * transfer_taxpayers holds both folders (index 0 the origin, index 1 the destination), reads each
 * taxpayer, and commits through commit_states in batches. TRANOME runs the folder dialog, then
 * `transfer`: it asks partial or total and copy or move, marks taxpayers, calls
 * transfer_taxpayers, reorganises the destination and may switch to it. TRANF_PARTE loops over a
 * two-CPF form and a part menu, then calls copy_declaration_part, which writes one commit for the
 * target CPF.
 */
#include "maintenance/transfer.h"

#include "common/cpf.h"
#include "common/diagnostics.h"
#include "common/dialogs.h"
#include "common/messages.h"
#include "common/utilities.h"
#include "common/windows.h"
#include "declaration/GERAL.h"
#include "declaration/PRINCRUR.h"
#include "declaration/folder_lists.h"
#include "entry/EDITRUR.h"
#include "entry/register_lists.h"
#include "maintenance/OPCRUR.h"
#include "maintenance/folder_dialog.h"
#include "maintenance/taxpayer_changes.h"
#include "runtime/codepage/cp860.h"
#include "runtime/form/form.h"
#include "runtime/table/table.h"
#include "store/access.h"
#include "store/ROTIRUR.h"
#include "store/tables.h"

namespace zep {

using runtime::Result;
using runtime::Status;
using runtime::Value;
using runtime::codepage::cp860;
using runtime::form::Exit;
using runtime::form::Form;
using runtime::form::Var;
using runtime::table::WorkArea;

namespace {

constexpr int kRegisterArea = 9;
constexpr int kCopySlot = 3;
constexpr int kSelectionSlot = 3;
// A batch is committed once it reaches 200 taxpayers or 50,000 records, which bounds what a single
// commit carries.
constexpr std::size_t kBatchTaxpayers = 200;
constexpr std::size_t kBatchRecords = 50000;

// Truncates or pads with spaces to exactly `width`.
std::string padded(std::string text, std::size_t width) {
  text.resize(width, ' ');
  return text;
}

// Gives "" when the read fails or the field is not text.
std::string text_of(WorkArea& area, const char* field) {
  Result<Value> v = area.get(field);
  return v && runtime::is_text(*v) ? std::get<std::string>(*v) : std::string();
}

std::size_t records_in(const TaxpayerTables& t) {
  std::size_t n = 0;
  for (const JournalTable& table : t) n += table.records.size();
  return n;
}

// The origin row of the CPF gets the mark "N" (the register is held).
Status mark_kept(HeldFolders& held, const std::string& cpf) {
  WorkArea& reg = held.table(0, 9);
  if (Status st = reg.set_order(1); !st) return st;
  Result<bool> found = reg.seek(Value{cpf});
  // A CPF missing from the register is not an error: nothing is marked and the result is ok.
  if (!found) return found.status();
  if (!*found) return Status::ok();
  if (Status st = reg.put("IMPRE", Value{std::string("N")}); !st) return st;
  return reg.commit();
}

// Which tables (1 to 6) a part copies.
std::vector<int> tables_of(CopyPart part) {
  switch (part) {
    case CopyPart::kWhole:
      return {1, 2, 3, 4, 5};
    case CopyPart::kAssetsDebts:
      return {3, 4};
    case CopyPart::kCashBook:
      return {5};
    case CopyPart::kProperties:
      return {2};
  }
  return {};
}

bool overwrite_question(Context& ctx) {
  // Only 'S' means overwrite; any other answer skips CPFs that are already present.
  return AVISOSN(ctx, MessageLines{"Encontrando CPF iguais ", "Sim - Sobrepoe os dados", cp860("Não - Salta o CPF      ")},
                 DialogKind::kYesNo) == 'S';
}

// The destination becomes the working folder: its row of the folder list
// (appended when missing) is marked and switched to.
void switch_to(Context& ctx, const std::string& destination) {
  if (!ABERTURA(ctx, Table::kDirar)) return;
  WorkArea& list = ctx.engine.area(number(Table::kDirar));
  ctx.engine.select(number(Table::kDirar));
  bool found = false;
  // The loop's skip(1) runs after `found` is set, so it exits one row past the match. The skip(-1)
  // below steps back onto that row before TROCASIM.
  for (Status st = list.go_top(); st && !list.eof() && !found; st = list.skip(1))
    found = !trim(text_of(list, "DIRETOR")).empty() && same_folder(trim(text_of(list, "DIRETOR")), destination);
  if (found) {
    (void)list.skip(-1);
  } else {
    if (!ADD_REC(ctx, 5)) return;
    // The appended row is unlocked after the put. The first failure of the two is the one
    // reported.
    const Status st = list.put("DIRETOR", Value{BAR_FORA(destination)});
    const Status unlocked = list.unlock();
    if (!st || !unlocked) {
      note_failure(ctx, st ? unlocked : st);
      return;
    }
  }
  TROCASIM(ctx, 1);
}

// Shows the CPF and name of the taxpayer in the selection window.
void show_taxpayer(Context& ctx, const std::string& cpf, const std::string& name) {
  ESCRLCOL(ctx, kSelectionSlot, 2, 3, cpf_picture(cpf));
  // The name is cut or padded to 47 columns so that a longer previous name is overwritten.
  ESCRLCOL(ctx, kSelectionSlot, 2, 19, padded(name.substr(0, std::min<std::size_t>(name.size(), 47)), 47));
  ctx.console.flush();
}

// The transfer after the dialog: PARTOT, MOVCOP, the marks, SOBREPOE, the
// taxpayers, the reorganisation and "Muda para a nova Pasta?".
void transfer(Context& ctx, const FolderPair& folders) {
  close_all_tables(ctx);
  const std::string working = ctx.folders.LOCARQ, rotatividade = ctx.folders.ROTATIVID;
  // Each early exit restores the working folder and rotation setting, then reopens that folder's
  // register.
  const auto back_home = [&] {
    close_all_tables(ctx);
    ctx.folders.LOCARQ = working;
    ctx.folders.ROTATIVID = rotatividade;
    MENS(ctx);
    (void)reopen_register(ctx);
  };
  // 0 cancels, 1 is partial (marking list) and 2 is total (every register row). For movcop, 2
  // means move.
  const int partot = ALERT(ctx, "PARCIAL - Copia alguns selecionados ; TOTAL  - Copia todos da pasta      ",
                           {"&Parcial", "&Total "});
  if (partot == 0) return back_home();
  MENS(ctx, MessageMode::kStatusLine, "COPIAR - Copia e mantem o original - MOVER - Copia e APAGA o original");
  const int movcop = ALERT(ctx, "COPIAR - Copia e mantem o original ; MOVER - Copia e APAGA o original  ",
                           {"&Copiar", "&Mover"});
  if (movcop == 0) return back_home();
  const bool move = movcop == 2;
  // The origin is the working folder while its taxpayers are chosen.
  ctx.folders.LOCARQ = folders.ORIG;
  if (!reopen_register(ctx)) return back_home();
  if (partot == 1) {
    ListServices services;
    (void)EDITA(ctx, taxpayer_marking_list(ctx, "Trans"), services);
    ctx.engine.select(kRegisterArea);
  }
  const bool overwrite = overwrite_question(ctx);
  std::vector<std::string> cpfs;
  std::vector<std::string> names;
  WorkArea& reg = ctx.engine.area(kRegisterArea);
  if (partot == 1) {
    cpfs = marked_cpfs(ctx);
  } else {
    for (Status st = reg.go_top(); st && !reg.eof(); st = reg.skip(1)) cpfs.push_back(padded(text_of(reg, "CPF"), 11));
  }
  // Names are looked up now, while the register is open, because the progress callback shows them
  // after all tables are closed.
  for (const std::string& c : cpfs) {
    (void)reg.set_order(1);
    Result<bool> found = reg.seek(Value{c});
    names.push_back(found && *found ? text_of(reg, "NOMECONTR") : std::string());
  }
  close_all_tables(ctx);
  open_selection_window(ctx);
  ESCRLCOL(ctx, kSelectionSlot, 5, 2, std::string(move ? "Movendo" : "Copiando") + " os dados...");
  Editing bar;
  TransferReport report;
  std::size_t shown = 0;
  const MoveResult r = transfer_taxpayers(ctx, folders.ORIG, folders.DEST, cpfs, move, overwrite, &report, [&](std::size_t done) {
    show_taxpayer(ctx, cpfs[done - 1], names[done - 1]);
    // The bar has 44 blocks, and each call draws only the new ones. For example, with 10 CPFs,
    // done = 3 gives 13 blocks and done = 4 gives 17, so 4 more are drawn. The max avoids dividing
    // by zero.
    const std::size_t blocks = done * 44 / std::max<std::size_t>(cpfs.size(), 1);
    MOSTRADOR(ctx, bar, static_cast<int>(blocks - shown), 1);
    shown = blocks;
  });
  close_message_window(ctx);
  // The destination is reorganised whatever the outcome, since batches committed before a failure
  // stay there.
  REORG(ctx, folders.DESTINO, 3);
  FECHAJAN(ctx, kSelectionSlot);
  MENS(ctx);
  if (!r.ok()) tell_move_failure(ctx, r, cp860("A transferência parou."));
  if (!report.left_open.empty()) {
    std::string list;
    for (const std::string& s : report.left_open) list += (list.empty() ? "" : "; ") + s;
    ALERT(ctx, cp860("Não foram transferidos (declaração aberta): ") + list, {"&Ok"});
  }
  // On yes, LOCARQ is set back to the original working folder before switch_to opens its folder
  // list.
  if (AVISOSN(ctx, "Muda para a nova Pasta?", DialogKind::kYesNo) != 'S') return back_home();
  ctx.folders.LOCARQ = working;
  switch_to(ctx, folders.DESTINO);
  // The last transferred CPF becomes the current declaration when the destination's register has
  // it.
  if (!report.done.empty()) {
    WorkArea& dest = ctx.engine.area(kRegisterArea);
    ctx.engine.select(kRegisterArea);
    (void)dest.set_order(1);
    Result<bool> found = dest.seek(Value{report.done.back()});
    if (found && *found) {
      ctx.declaration.CPF = report.done.back();
      ctx.declaration.NOMECONTR = padded(text_of(dest, "NOMECONTR"), 53);
    }
  }
}

bool registered(Context& ctx, const std::string& cpf) {
  WorkArea& reg = ctx.engine.area(kRegisterArea);
  // False also when area 9 has no table open or the order cannot be set.
  if (!reg.used() || !reg.set_order(1)) return false;
  Result<bool> found = reg.seek(Value{cpf});
  return found && *found;
}

// The copy chooser: slot 3, rows 5 to 14 and a shadow to row 16, columns 35
// to 56.
void open_copy_window(Context& ctx) {
  DEFINEJAN(ctx, kCopySlot, ctx.colours.COR_TEL1, ctx.colours.COR_TEL2, ctx.colours.COR_TEL3, 5, 35, 14, 56,
            WindowKind::kShadowed);
  ABREJAN(ctx, kCopySlot);
  // Builds a border line: the corner, the caption in colour 1, then "─" up to 20 columns, then the
  // closing corner. A caption of 20 or more characters gets no fill.
  const auto line = [](const char* left, const std::string& caption, const char* right) {
    std::string out = std::string(1, kColour2) + cp860(left) + kColour1 + caption + kColour2;
    for (std::size_t i = caption.size(); i < 20; ++i) out += cp860("─");
    return out + cp860(right);
  };
  const std::string empty = std::string(1, kColour2) + cp860("│") + kColour1 + std::string(20, ' ') + kColour2 + cp860("│");
  std::string text = line("┌", "CPF  Original", "┐") + empty + line("├", "CPF  Destino", "┤") + empty +
                     line("├", "Copiar", "┤");
  for (const char* item : {" Toda a declaração  ", " Decl. Bens/Dividas ", " Livro Caixa        ", " Propriedades       "})
    text += std::string(1, kColour2) + cp860("│") + kColour1 + cp860(item) + kColour2 + cp860("│");
  text += line("└", "", "┘");
  ESCRJAN(ctx, kCopySlot, text);
}

}  // namespace

MoveResult transfer_taxpayers(Context& ctx, const std::string& origin, const std::string& destination,
                              const std::vector<std::string>& cpfs, bool move, bool overwrite, TransferReport* report,
                              const std::function<void(std::size_t)>& progress, const MoveProbe& probe) {
  TransferReport scratch;
  // `scratch` lets callers pass no report.
  TransferReport& out = report ? *report : scratch;
  HeldFolders held;
  // Both folders are held before anything is read, so no other program changes them during the
  // transfer.
  if (MoveResult r = held.hold(ctx, {origin, destination}); !r.ok()) return r;
  std::vector<TaxpayerState> into, out_of;
  std::vector<std::string> batch;
  std::size_t records = 0;
  // Additions to the destination and removals from the origin go into a single commit_states call.
  // A moved taxpayer therefore appears and disappears together. CPFs join out.done only after
  // their batch commits.
  const auto flush = [&]() -> MoveResult {
    std::vector<TaxpayerState> states = std::move(into);
    for (TaxpayerState& s : out_of) states.push_back(std::move(s));
    into.clear();
    out_of.clear();
    records = 0;
    if (MoveResult r = commit_states(ctx, held, states, probe); !r.ok()) return r;
    out.done.insert(out.done.end(), batch.begin(), batch.end());
    batch.clear();
    return {};
  };
  for (std::size_t i = 0; i < cpfs.size(); ++i) {
    const std::string& cpf = cpfs[i];
    Result<TaxpayerTables> found = read_taxpayer(held, 0, cpf);
    if (!found) return {MoveOutcome::kFailed, found.status(), origin + "ZEP909"};
    Result<bool> there = has_taxpayer(held, 1, cpf);
    if (!there) return {MoveOutcome::kFailed, there.status(), destination + "ZEP909"};
    // The open-declaration check applies to the origin only when moving, and to the destination
    // only when it would be overwritten.
    std::string at = move ? declaration_open_at(ctx, origin, cpf) : std::string();
    if (at.empty() && *there && overwrite) at = declaration_open_at(ctx, destination, cpf);
    if ((*found)[kRegisterIndex].records.empty()) {
      // gone from the origin's register meanwhile: nothing to take
    } else if (!at.empty()) {
      out.left_open.push_back(cpf_picture(cpf) + " " + at);
    } else if (*there && !overwrite) {
      if (Status st = mark_kept(held, cpf); !st) return {MoveOutcome::kFailed, st, origin + "ZEP909"};
      out.kept.push_back(cpf);
    } else {
      records += records_in(*found);
      into.push_back(state_of(1, cpf, *found));
      if (move) out_of.push_back(removal(0, cpf));
      batch.push_back(cpf);
    }
    // In the benchmark, each taxpayer has 102 records, so 200 taxpayers make 20,400 records. The
    // taxpayer limit therefore triggers first: 1,000 taxpayers commit in 5 batches. The last index
    // always flushes. A failing flush returns at once, and earlier batches stay committed.
    if (into.size() >= kBatchTaxpayers || records >= kBatchRecords || i + 1 == cpfs.size())
      if (MoveResult r = flush(); !r.ok()) return r;
    // Progress is reported for every CPF, whether it was taken, kept or left.
    if (progress) progress(i + 1);
  }
  return {};
}

CopyResult copy_declaration_part(Context& ctx, const std::string& folder, const std::string& cpf1,
                                 const std::string& cpf2, CopyPart part, bool overwrite, const MoveProbe& probe) {
  HeldFolders held;
  if (MoveResult r = held.hold(ctx, {folder}); !r.ok()) return {CopyOutcome::kNotDone, {}, r};
  // The target is checked before the source, so when both are missing the outcome is
  // kTargetMissing.
  Result<TaxpayerTables> target = read_taxpayer(held, 0, cpf2);
  if (!target) return {CopyOutcome::kNotDone, {}, {MoveOutcome::kFailed, target.status(), folder}};
  if ((*target)[kRegisterIndex].records.empty()) return {CopyOutcome::kTargetMissing, {}, {}};
  Result<TaxpayerTables> source = read_taxpayer(held, 0, cpf1);
  if (!source) return {CopyOutcome::kNotDone, {}, {MoveOutcome::kFailed, source.status(), folder}};
  if ((*source)[kRegisterIndex].records.empty()) return {CopyOutcome::kSourceMissing, {}, {}};
  // The same CPF returns kDone only after both existence checks have passed.
  if (cpf1 == cpf2) return {};
  if (std::string at = declaration_open_at(ctx, folder, cpf2); !at.empty()) return {CopyOutcome::kOpenElsewhere, at, {}};
  const TaxpayerState copied = state_of(0, cpf2, *source);
  TaxpayerState state{0, cpf2, {}};
  for (const int n : tables_of(part)) {
    const std::size_t i = static_cast<std::size_t>(n - 1);
    // A table in which the target already has records is copied only with overwrite.
    if (!(*target)[i].records.empty() && !overwrite) continue;
    state.tables[i] = copied.tables[i];
  }
  CopyResult out;
  out.move = commit_states(ctx, held, {state}, probe);
  // On success the outcome stays at its default.
  if (!out.move.ok()) out.outcome = CopyOutcome::kNotDone;
  return out;
}

bool TRANOME(Context& ctx, int kind) {
  CallFrame frame(ctx, "TRANOME", __LINE__, __FILE__);
  const std::optional<FolderPair> folders = folder_pair_dialog(ctx, static_cast<FolderDialogKind>(kind));
  if (!folders) return false;
  // Only kind 1 runs the transfer; other kinds return true right after the dialog.
  if (kind == 1) transfer(ctx, *folders);
  return true;
}

void TRANF_PARTE(Context& ctx) {
  CallFrame frame(ctx, "TRANF_PARTE", __LINE__, __FILE__);
  open_copy_window(ctx);
  std::string cpf1(11, ' '), cpf2(11, ' ');
  for (;;) {
    if (!reopen_register(ctx)) break;
    Form form(ctx.console, {.colours = runtime::terminal::parse_colour_set(ctx.colours.colour_set)});
    form.add({.row = 6, .col = 39, .var = Var::of(cpf1), .picture = "@r 999.999.999-99", .name = "M->CPF1",
              .valid = [&] { return VAL_CPF(ctx, cpf1, true); }});
    form.add({.row = 8, .col = 39, .var = Var::of(cpf2), .picture = "@r 999.999.999-99", .name = "M->CPF2",
              .valid = [&] { return VAL_CPF(ctx, cpf2, true); }});
    bind_register_lists(ctx, form, {&cpf1, &cpf2});
    const runtime::form::ReadResult r = form.read();
    if (r.exit == Exit::kEsc) break;
    // Only kPastLast, meaning the user got past both fields with neither blank, goes on; any other
    // exit asks again.
    if (r.exit != Exit::kPastLast || trim(cpf1).empty() || trim(cpf2).empty()) continue;
    // Checked here for the messages. copy_declaration_part checks again once the folder is held.
    if (!registered(ctx, padded(cpf2, 11))) {
      AVISOSN(ctx, cp860("CPF Destino nao existe. Cadastre-o para fazer a cópia"), DialogKind::kOk);
      continue;
    }
    if (!registered(ctx, padded(cpf1, 11))) {
      AVISOSN(ctx, cp860("CPF original não encontrado. Confira o número digitado"), DialogKind::kOk);
      continue;
    }
    ctx.choice.OPCOES = "TDLP";
    ctx.choice.MENSMENU = {cp860("Copia todos itens da declaração exceto o cadastro"),
                           cp860("Copia só a declaração de bens/dividas (ideal p/a divisao de espólios)"),
                           "Copia apenas o Livro caixa ", "Copia apenas as Propriedades (fazendas)."};
    // 0 cancels. The choice is cast straight to CopyPart, so the order of OPCOES and the menu
    // texts must follow that enum's values.
    const int choice = ESC_OPCAO(ctx, kCopySlot, 4, 2, 20, 5, 0, 1);
    if (choice == 0) break;
    const bool overwrite = overwrite_question(ctx);
    MENS(ctx, MessageMode::kKeepOpen, "Copiando !!!");
    ctx.console.flush();
    const CopyResult c =
        copy_declaration_part(ctx, ctx.folders.LOCARQ, padded(cpf1, 11), padded(cpf2, 11), static_cast<CopyPart>(choice), overwrite);
    close_message_window(ctx);
    if (c.outcome == CopyOutcome::kTargetMissing) {
      AVISOSN(ctx, cp860("CPF Destino nao existe. Cadastre-o para fazer a cópia"), DialogKind::kOk);
      continue;
    }
    if (c.outcome == CopyOutcome::kSourceMissing) {
      AVISOSN(ctx, cp860("CPF original não encontrado. Confira o número digitado"), DialogKind::kOk);
      continue;
    }
    if (c.outcome == CopyOutcome::kOpenElsewhere)
      ALERT(ctx, cp860("A declaração do CPF destino está aberta ") + c.terminals + cp860(". Nada foi copiado."), {"&Ok"});
    if (c.outcome == CopyOutcome::kNotDone) tell_move_failure(ctx, c.move, cp860("Nada foi copiado."));
    // Any other outcome (done, open elsewhere, not done) ends the loop.
    break;
  }
  (void)reopen_register(ctx);
  FECHAJAN(ctx, kCopySlot);
  MENS(ctx);
}

void transfer_command(Context& ctx, CommandCall&) { (void)TRANOME(ctx, 1); }
void partial_copy_command(Context& ctx, CommandCall&) { TRANF_PARTE(ctx); }

}  // namespace zep
