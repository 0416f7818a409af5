// Loading and saving of the declaration command.

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "common/diagnostics.h"
#include "common/dialogs.h"
#include "common/messages.h"
#include "common/windows.h"
#include "declaration/ACHA_QX.h"
#include "declaration/PRINCRUR.h"
#include "declaration/storage.h"
#include "runtime/codepage/cp860.h"
#include "runtime/table/table.h"
#include "store/ROTIRUR.h"
#include "store/report.h"

namespace zep {

using compute::Decimal;
using runtime::codepage::cp860;

namespace {

constexpr int kProgressSlot = 8;
constexpr std::size_t kSaveBlocks = 5 + 6 * 5;  // the register, then each of the six tables
constexpr std::size_t kRegisterBlocks = 8;      // an existing taxpayer's register row, loaded

// How many blocks of the bar fit where it is shown.
std::size_t bar_width(int place) { return place == 1 ? 45 : 38; }

// Blanks the bar's place and lets the bar start again empty: nothing drawn
// by an earlier operation, or an earlier attempt of this one, stays beside
// the new blocks.
void restart_progress(Context& ctx, Editing& e, int place) {
  const std::string blanks(bar_width(place), ' ');
  e.progress.clear();
  if (place == 1) ESCRLCOL(ctx, kSelectionSlot, 5, 26, blanks);
  else ESCRLCOL(ctx, kProgressSlot, 2, 1, blanks);
}

// A wait for a table another workstation holds: true to try again.
bool try_again(Context& ctx, const std::string& text, const char* give_up) {
  return ALERT(ctx, cp860(text), {cp860("&Tentar de novo"), cp860(give_up)}) == 1;
}

// `text` is code page 860.
void tell(Context& ctx, const std::string& text, const runtime::Status& why) {
  if (!why.is_ok()) note_failure(ctx, why);
  ALERT(ctx, text, {"&Ok"});
}

// `name` is the one typed on page 1: the final save shows it beside the CPF
// (a new taxpayer's register row has none yet).
void saving_window(Context& ctx, bool final, const std::string& name) {
  if (final) {
    std::string shown = name.substr(0, std::min<std::size_t>(name.size(), 47));
    shown.resize(47, ' ');
    ESCRLCOL(ctx, kSelectionSlot, 2, 19, shown);
    ESCRLCOL(ctx, kSelectionSlot, 5, 3, cp860("Salvando as informações"));
    return;
  }
  // Two text rows as wide as the bar (rows 17-18 from column 21), the frame
  // around them: inside every page's frame, page 7's included.
  constexpr int kTop = 17, kLeft = 21;
  const int right = kLeft + static_cast<int>(bar_width(2)) - 1;
  DEFINEJAN(ctx, kProgressSlot, ctx.colours.COR_MENS, ctx.colours.COR_MENS, ctx.colours.COR_MENS, kTop, kLeft,
            kTop + 1 + 2, right + 2, WindowKind::kFramed);
  ABREJAN(ctx, kProgressSlot);
  std::string text = cp860("Salvando as informações");
  text.resize(2 * bar_width(2), ' ');  // both rows covered, the bar's blank
  ESCRJAN(ctx, kProgressSlot, text);
}

}  // namespace

void MOSTRADOR(Context& ctx, Editing& e, int n, int place) {
  e.progress.append(static_cast<std::size_t>(std::max(n, 0)), '\xB0');  // "░"
  const std::string shown = e.progress.substr(0, bar_width(place));
  if (place == 1) ESCRLCOL(ctx, kSelectionSlot, 5, 26, shown);
  else ESCRLCOL(ctx, kProgressSlot, 2, 1, shown);
  ctx.console.flush();
}

void LIMPVAR(Context& ctx, Editing& e) {
  compute::Declaration fresh;
  fresh.CPF = e.decl.CPF;
  fresh.ATV_EXTER = e.decl.ATV_EXTER;
  fresh.NVALDOLAR = e.decl.NVALDOLAR;
  fresh.reg.ESTATUS = Decimal::from_int(e.next_status);
  fresh.reg.ATV_EXTER = e.decl.ATV_EXTER;
  e.decl = fresh;
  ctx.declaration.DIRDOIR = std::string(40, ' ');
}

bool INIC_VAR(Context& ctx, Editing& e, int mode, bool existing) {
  (void)mode;
  CallFrame frame(ctx, "INIC_VAR", __LINE__, __FILE__);
  e.last_save = ctx.clock.seconds();
  e.last_save_day = ctx.clock.today();
  e.progress.clear();
  ctx.folders.MOS_MENS = false;

  // The declaration values start cleared; an existing taxpayer's register
  // values come with the load.
  const int status = e.next_status;
  e.decl.CPF = ctx.declaration.CPF;
  e.decl.ATV_EXTER = ctx.declaration.CTIPOATV;
  e.decl.NVALDOLAR = Decimal::from_double(ctx.installation.NVALDOLAR);
  LIMPVAR(ctx, e);
  e.next_status = status;
  if (existing) ESCRLCOL(ctx, kSelectionSlot, 5, 3, cp860("Reprocessando os dados..."));
  for (;;) {
    // A load tried again draws its bar again from the beginning.
    restart_progress(ctx, e, 1);
    if (existing) MOSTRADOR(ctx, e, kRegisterBlocks, 1);
    StorageResult r = load_declaration(ctx, e.decl,
                                       {.existing = existing,
                                        .take_over = e.take_over,
                                        .table_loaded = [&](int) { MOSTRADOR(ctx, e, 6, 1); }});
    if (r.ok()) break;
    if (r.outcome == StorageOutcome::kHeld && r.table.rfind("PRA_", 0) == 0) {
      tell(ctx,
           cp860("As tabelas de trabalho deste terminal (" + r.table + ") estão em uso por outro programa "
                 "com o mesmo número de terminal (" + ctx.folders.NUSU + "). Use outro número de terminal "
                 "(variável TERMINAL ou o argumento do programa). Nada foi alterado."),
           r.why);
      return false;
    }
    if (r.outcome == StorageOutcome::kHeld) {
      if (try_again(ctx, "Aguardando outro Terminal carregar dados...", "&Desistir")) continue;
      return false;
    }
    tell(ctx, cp860("A declaração não pôde ser lida (" + r.table + "): ") + reason_text(r.why), r.why);
    return false;
  }
  if (existing) {
    ctx.declaration.NOMECONTR = e.decl.reg.NOMECONTR;
    ctx.declaration.NOMECONTR.resize(53, ' ');
    ctx.declaration.DIRDOIR = e.decl.reg.DIRDOIR;
    e.next_status = static_cast<int>(e.decl.reg.ESTATUS.to_double());
  } else {
    e.decl.reg.NOMECONTR = ctx.declaration.NOMECONTR.substr(0, 47);
  }
  e.decl.SO_TOTAL = existing ? e.decl.SO_TOTAL : true;
  e.use_passed_on = e.decl.TEM_USO;
  return true;
}

bool SALVATUDO(Context& ctx, Editing& e, bool final) {
  CallFrame frame(ctx, "SALVATUDO", __LINE__, __FILE__);
  e.progress.clear();
  ctx.folders.MOS_MENS = false;
  saving_window(ctx, final, e.decl.reg.NOMECONTR);
  const int place = final ? 1 : 2;
  // The income-tax program's question comes before anything is locked; its
  // answer may zero the losses, recomputed before they are stored.
  const QxTransfer qx = prepare_qx_transfer(ctx, e.decl);
  bool saved = false;
  for (;;) {
    restart_progress(ctx, e, place);  // a save tried again draws its bar again
    StorageResult r = save_declaration(ctx, e.decl, [&](SaveStep step, int) {
      if (step == SaveStep::kTableWritten || step == SaveStep::kRegisterWritten) MOSTRADOR(ctx, e, 5, place);
    });
    if (r.ok()) {
      // Tables already stored as they stand are not written and add no
      // blocks: a save that succeeds ends with its bar full all the same.
      if (e.progress.size() < kSaveBlocks) MOSTRADOR(ctx, e, static_cast<int>(kSaveBlocks - e.progress.size()), place);
      saved = true;
      break;
    }
    if (r.outcome == StorageOutcome::kHeld) {
      const std::string text = r.table == "ZEP909"
                                   ? "O cadastro deste contribuinte está em uso em outro terminal. Nada foi gravado."
                                   : "Aguardando outro Terminal salvar dados... (" + r.table + "). Nada foi gravado.";
      if (try_again(ctx, text, "Tentar &depois")) continue;
    } else if (r.outcome == StorageOutcome::kRefused) {
      tell(ctx, cp860(r.why.message()), runtime::Status::ok());
    } else {
      tell(ctx,
           cp860("A declaração não foi gravada (" + r.table + "): ") + reason_text(r.why) +
               cp860(". Os dados continuam abertos; grave de novo."),
           r.why);
    }
    break;
  }
  if (saved) {
    const QxOutcome passed = transfer_to_qx(ctx, e.decl, qx, e.use_passed_on);
    if (final && !passed.transferred) {
      std::string line = kNotTransferred;
      line.resize(40, ' ');
      ESCRLCOL(ctx, kSelectionSlot, 6, 19, line);
    }
  }
  if (!final) FECHAJAN(ctx, kProgressSlot);
  close_message_window(ctx);
  MENS(ctx);
  ctx.console.screen().show_cursor(true);
  if (saved) {
    e.decl.reg.ATV_EXTER = e.decl.reg.ATV_EXTER.empty() ? e.decl.ATV_EXTER : e.decl.reg.ATV_EXTER;
    e.next_status = static_cast<int>(e.decl.reg.ESTATUS.to_double());
    // The name typed on page 1 is the taxpayer's from now on: the prompt
    // shows it when the declaration is closed.
    ctx.declaration.NOMECONTR = e.decl.reg.NOMECONTR;
    ctx.declaration.NOMECONTR.resize(53, ' ');
  }
  return saved;
}

bool SAL_DEC(Context& ctx, Editing& e) {
  const int area = ctx.engine.selected();
  runtime::table::WorkArea& current = ctx.engine.area(area);
  const bool used = current.used();
  const std::uint32_t recno = used ? current.recno() : 0;
  bool saved = false;
  if (ctx.installation.TEMP_SAL < 98) {
    saved = SALVATUDO(ctx, e, false);
    if (saved) {
      e.last_save = ctx.clock.seconds();
      e.last_save_day = ctx.clock.today();
    }
  }
  if (used && current.used() && !current.alias().starts_with("I")) {
    ctx.engine.select(area);
    (void)current.go_to(recno);
  }
  return saved;
}

bool PREP_REG(Context& ctx, const std::string& key) {
  runtime::table::WorkArea& area = ctx.engine.current();
  runtime::Result<bool> found = area.seek(runtime::Value{key});
  if (found && *found) return REC_LOCK(ctx, 5);
  return ADD_REC(ctx, 5);
}

}  // namespace zep
