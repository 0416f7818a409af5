// The print run: SELECIONA, FAZIMP, IMPRESSAO, FOLHA and the cash book's
// questions (printing/IMPRUR.h has the run's invariants).

#include <string>

#include "common/dialogs.h"
#include "common/messages.h"
#include "common/utilities.h"
#include "common/windows.h"
#include "entry/EDITRUR.h"
#include "entry/register_lists.h"
#include "printing/COMUMIMP.h"
#include "printing/IMPDECR.h"
#include "printing/IMPRUR.h"
#include "printing/print_copy.h"
#include "runtime/codepage/cp860.h"
#include "runtime/table/table.h"
#include "common/diagnostics.h"
#include "store/ROTIRUR.h"
#include "store/report.h"
#include "store/rows.h"
#include "store/tables.h"

namespace zep {
namespace {

using runtime::Status;
using runtime::Value;
using runtime::codepage::cp860;
using runtime::table::WorkArea;

// The work area SELECIONA selects after opening kZep909; its records carry CPF, NOMECONTR and the
// IMPRE mark read by FAZIMP.
constexpr int kRegisterArea = 9;

// Built afresh at each use, so every Sheet sees the printer settings as they stand then.
PrintStyle style_of(const Printing& p) {
  return {.STRING0 = p.STRING0, .STRING1 = p.STRING1, .LIN_DIV1 = p.LIN_DIV1, .LIN_DIV2 = p.LIN_DIV2,
          .NROLINHAS = p.NROLINHAS};
}

// The page set AQUEIMP and AQUEPAG ask for.
int page_set(const Printing& p) {
  // Gives FOLHA's n: AQUEIMP 2 gives 3 (cash book), AQUEIMP 3 gives 4 (notes); any other value
  // gives the annex, 2 when AQUEPAG is 3 and 1 otherwise.
  if (p.AQUEIMP == 2) return 3;
  if (p.AQUEIMP == 3) return 4;
  return p.AQUEPAG == 3 ? 2 : 1;
}

// Cut or padded with blanks to width, e.g. "ANA" to 53 becomes ANA and 50 blanks.
std::string register_text(WorkArea& reg, const char* name, std::size_t width) {
  std::string t = field_text(reg, name);
  t.resize(width, ' ');
  return t;
}

// Reads the current taxpayer's declaration (invariant 2): waits, as loading
// does, while another workstation holds a table; false when the user skips
// him or it cannot be read, after a message that names him.
bool read_declaration(Context& ctx, const std::string& cpf, PrintedDeclaration& d) {
  // d.NOMECONTR arrives padded to 47 by IMPRESSAO, hence the trim.
  const std::string who = trim(d.NOMECONTR) + " (" + cpf_text(cpf) + ")";
  for (;;) {
    const StorageResult r = INIC_IMPR(ctx, cpf, ctx.printing.CQUALPAIS, d);
    if (r.ok()) return true;
    if (r.outcome == StorageOutcome::kHeld) {
      const int button = ALERT(ctx, MessageLines{cp860("A declaração de ") + who,
                                                 cp860("está sendo gravada por outro terminal.")},
                               {cp860("&Tentar de novo"), cp860("&Pular este contribuinte")});
      // Only the first button retries; any other answer falls through to skipping him.
      if (button == 1) continue;
    } else {
      note_failure(ctx, r.why);
      ALERT(ctx, MessageLines{cp860("A declaração de ") + who, cp860("não pôde ser lida: ") + reason_text(r.why)},
            {"&Ok"});
    }
    // Shared by both ways of failing, so the user is always told the taxpayer was left out.
    ALERT(ctx, MessageLines{who, cp860("não foi impresso.")}, {"&Ok"});
    return false;
  }
}

// The end of what was printed so far: the last page broken off, so that more
// printing (another target, or the same file continued) starts on a fresh sheet.
void end_page(Context& ctx) {
  // Breaks the sheet only when QLIN shows lines printed on it, and zeroing QLIN means a second
  // call in a row adds no blank sheet.
  if (ctx.printing.QLIN > 0) print_stream(ctx).write(0, 0, "");
  ctx.printing.QLIN = 0;
}

}  // namespace

void FOLHA(Context& ctx, const PrintedDeclaration& d, int n) {
  // CAN_IMP is set when PREP_IMP fails; from then on nothing more is written.
  if (ctx.printing.CAN_IMP) return;
  write_laser_preamble(ctx);
  const char* what = n == 3 ? "Imprimindo o Livro Caixa."
                     : n == 4 ? "Imprimindo as anotações desse contribuinte."
                              : (n == 1 ? "Imprimindo a página 1 do anexo da atividade"
                                        : "Imprimindo a página 2 do anexo da atividade");
  ESCRLCOL(ctx, kSelectionSlot, 5, 2, cp860(what));
  // Flushed so the status line shows before the printing work begins.
  ctx.console.flush();
  // The cash book builds its own Sheets, so it leaves before one is made here.
  if (n == 3) {
    LIVRO_CAIXA(ctx, d);
    return;
  }
  const PrintStyle style = style_of(ctx.printing);
  Sheet sheet(print_stream(ctx), style, ctx.printing.QLIN);
  if (n == 4)
    ANOTE_ESP(sheet, d);
  else
    print_annex(sheet, d, n, ctx.printing.AQUEPAG);
}

void LIVRO_CAIXA(Context& ctx, const PrintedDeclaration& d) {
  Printing& p = ctx.printing;
  const PrintStyle style = style_of(p);
  // Only a single chosen taxpayer (AQUECON 1) gets the month-by-month questions; a run of several
  // prints one choice each.
  if (p.AQUECON != 1) {
    Sheet sheet(print_stream(ctx), style, p.QLIN);
    print_cash_book(sheet, d, cash_book_choice(p));
    return;
  }
  for (;;) {
    const CashBookChoice c = cash_book_choice(p);
    const std::vector<const PrintedEntry*> entries = month_filter(d, c);
    // Months without entries print nothing, not even a blank sheet.
    if (!entries.empty()) {
      Sheet sheet(print_stream(ctx), style, p.QLIN);
      LIVRO_CX(sheet, d, entries, c);
    }
    if (c.all_months()) break;
    const Value more = MENS(ctx, MessageMode::kWaitLetter, "Deseja imprimir Outro(s) Mes(es) ? (S/N)",
                            {.row = 15, .column = std::string("C"), .accepted = "SN"});
    // Any answer other than the text "S" ends the loop and goes on to the summary question.
    if (!runtime::is_text(more) || std::get<std::string>(more) != "S") break;
    end_page(ctx);
    IMP_TXT(ctx);
    // Ends the previous months' output, lets the user choose how to print again and reopens the
    // target; cancelling returns without the summary, and a failed PREP_IMP also stops the rest of
    // the run through CAN_IMP.
    if (!ESCOLHE_COMO(ctx, 2)) return;
    if (!PREP_IMP(ctx, true)) {
      p.CAN_IMP = true;
      return;
    }
  }
  const Value summary = MENS(ctx, MessageMode::kWaitLetter, "Deseja imprimir o Resumo de Todos os meses ? (S/N)",
                             {.row = 15, .column = std::string("C"), .accepted = "SN"});
  if (runtime::is_text(summary) && std::get<std::string>(summary) == "S") {
    Sheet sheet(print_stream(ctx), style, p.QLIN);
    RES_LIVR(sheet, d);
  }
}

void IMPRESSAO(Context& ctx, Editing& e) {
  Printing& p = ctx.printing;
  // Progress is shown only when several taxpayers are printed.
  if (p.AQUECON != 1) {
    MOSTR_PAG(ctx, e, 1);
    ESCRLCOL(ctx, kSelectionSlot, 5, 2, cp860("Separando os dados...") + std::string(24, ' '));
    e.progress.clear();
    MOSTRADOR(ctx, e, 11, 1);
  }
  PrintedDeclaration d;
  d.NOMECONTR = ctx.declaration.NOMECONTR.substr(0, 47);
  d.NOMECONTR.resize(47, ' ');
  const std::string cpf = ctx.declaration.CPF.substr(0, 11);
  if (!read_declaration(ctx, cpf, d)) return;
  if (p.AQUECON != 1) MOSTRADOR(ctx, e, 21, 1);
  set_divider_lines(ctx);
  const int n = page_set(p);
  // A blank ARQ_IMP means no target is open yet: FAZIMP blanks it before the taxpayers, so the
  // target opens for the first taxpayer whose declaration was read, and a run that prints nobody
  // opens nothing.
  if (p.ARQ_IMP == " " && !PREP_IMP(ctx)) {  // invariant 1: the first taxpayer printed opens it
    p.CAN_IMP = true;
    return;
  }
  if (PAREIMP(ctx)) return;
  // At least one copy, even when NRO_VIAS is 0; PAREIMP is checked after each copy so the user can
  // stop between them.
  for (int copy = 0; copy < std::max(p.NRO_VIAS, 1); ++copy) {
    FOLHA(ctx, d, n);
    if (PAREIMP(ctx)) return;
  }
  close_message_window(ctx);
}

void FAZIMP(Context& ctx, Editing& e, const std::string& only) {
  Printing& p = ctx.printing;
  p.CAN_IMP = false;
  p.MES_INIC = 1;
  p.MES_FINAL = 12;
  p.QLIN = 0;
  // The cash book starts from fixed answers and asks how to print; cancelling that prints nothing.
  if (p.AQUEIMP == 2) {
    p.CALC_SALD = "N";
    p.AVANCA_PAG = "S";
    p.IMPR_RESU = "N";
    if (!ESCOLHE_COMO(ctx, 2)) return;
  }
  p.ARQ_IMP = " ";
  WorkArea& reg = ctx.engine.area(kRegisterArea);
  if (!only.empty()) {
    if (Status st = reg.set_order(1); !st) note_failure(ctx, st);
    auto found = reg.seek(Value{only});
    // Prints only when the seek lands on the given CPF.
    if (found && *found) IMPRESSAO(ctx, e);
  } else {
    if (Status st = reg.go_top(); !st) note_failure(ctx, st);
    while (reg.used() && !reg.eof() && !p.CAN_IMP) {
      // AQUECON 3 prints everyone, any other value only the taxpayers whose IMPRE is "S".
      if (p.AQUECON == 3 || trim(field_text(reg, "IMPRE")) == "S") IMPRESSAO(ctx, e);
      // A failed skip ends the loop rather than printing the same record again.
      if (Status st = reg.skip(1); !st) {
        note_failure(ctx, st);
        break;
      }
    }
    close_message_window(ctx);
  }
  end_page(ctx);
  // The output is passed on only when the run was not abandoned; CAN_IMP is then cleared so the
  // next run starts fresh.
  if (!p.CAN_IMP) IMP_TXT(ctx);
  p.CAN_IMP = false;
}

void SELECIONA(Context& ctx) {
  CallFrame frame(ctx, "SELECIONA", __LINE__, __FILE__);
  Printing& p = ctx.printing;
  Editing e;
  ctx.declaration.CPF = std::string(11, ' ');
  ctx.declaration.NOMECONTR = std::string(53, ' ');
  if (!ABERTURA(ctx, Table::kZep909)) return;
  ctx.engine.select(kRegisterArea);
  WorkArea& reg = ctx.engine.area(kRegisterArea);
  // Passed on as INIC_IMPR's country argument for every taxpayer of this run.
  p.CQUALPAIS = p.ATVQUAL == 1 ? " " : "X";
  if (p.AQUECON == 1) {
    // Starts from ULT_CPF, saved after the last confirmed choice: when found his name is
    // preloaded, otherwise the register goes to its top.
    ctx.declaration.CPF = ctx.declaration.ULT_CPF;
    if (Status st = reg.set_order(1); !st) note_failure(ctx, st);
    auto found = reg.seek(Value{ctx.declaration.CPF});
    if (found && *found) ctx.declaration.NOMECONTR = register_text(reg, "NOMECONTR", 53);
    else if (Status st = reg.go_top(); !st) note_failure(ctx, st);
    if (Status st = reg.set_order(2); !st) note_failure(ctx, st);
    open_selection_window(ctx);
    if (GET_CODIGO(ctx, e, PromptPurpose::kPrinting)) {
      ctx.declaration.ULT_CPF = ctx.declaration.CPF;
      FAZIMP(ctx, e, ctx.declaration.CPF);
    }
  } else {
    if (p.AQUECON == 2) {
      ListServices services;
      EDITA(ctx, taxpayer_marking_list(ctx, "Selec"), services);
      ctx.engine.select(kRegisterArea);
    }
    open_selection_window(ctx);
    FAZIMP(ctx, e, "");
  }
  // Sources and target are closed whichever branch ran, and the mark filter is cleared before the
  // window closes.
  close_print_sources(ctx);
  close_print_target(ctx);
  MENS(ctx);
  p.CAN_IMP = false;
  reg.clear_filter();
  FECHAJAN(ctx, kSelectionSlot);
}

}  // namespace zep
