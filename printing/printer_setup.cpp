// The printer set-up of the "&Selecao" menu: the set-up dialog (CONFIMP)
// with its model choice (ESC_IMP) and output-port window, the text-printer
// options and the number of copies.
//
// Window layout (screen rows and columns):
//   slot 4   rows 8-11, columns 45-62, framed: " Impressora     " and
//            " Porta de saída " chosen with ESC_OPCAO
//   slot 5   rows 12-14, columns 45-61, framed: the model name field
//   slot 5   rows 12-21, columns 45-72, framed: the output port
//              13  Impressora L no Local
//              14  LPT1 ou COM0
//              15  Nome do Arquivo
//              16           .TXT            (the stem at column 47)
//              18  Nome da Impressora Padrao
//              19  (the first 26 characters of NOMEREDE)

#include <string>

#include "common/diagnostics.h"
#include "common/dialogs.h"
#include "common/messages.h"
#include "common/utilities.h"
#include "common/windows.h"
#include "entry/EDITRUR.h"
#include "entry/printer_list.h"
#include "printing/COMUMIMP.h"
#include "runtime/codepage/cp860.h"
#include "runtime/form/form.h"
#include "runtime/table/table.h"
#include "runtime/terminal/colour.h"
#include "store/ROTIRUR.h"
#include "store/rows.h"
#include "store/settings.h"

namespace zep {
namespace {

using runtime::Value;
using runtime::codepage::cp860;
using runtime::form::Exit;
using runtime::form::Field;
using runtime::form::Form;
using runtime::form::Var;
using runtime::form::Verdict;
using runtime::table::WorkArea;

// The choice menu uses slot 4. The model field and the port window both use slot 5 and are never
// open at the same time.
constexpr int kChoiceSlot = 4;
constexpr int kFieldSlot = 5;
constexpr int kPrints = number(Table::kPrints);

// Every form in this file reads with the colour set parsed from the context's settings.
runtime::form::ReadOptions form_options(const Context& ctx) {
  return {.colours = runtime::terminal::parse_colour_set(ctx.colours.colour_set)};
}

// Defines the slot with the three screen colours and a framed edge, opens it, and writes `text`
// only when it is not empty.
void open_window(Context& ctx, int slot, int top, int left, int bottom, int right, std::string_view text = {}) {
  DEFINEJAN(ctx, slot, ctx.colours.COR_TEL1, ctx.colours.COR_TEL2, ctx.colours.COR_TEL3, top, left, bottom, right,
            WindowKind::kFramedEdge);
  ABREJAN(ctx, slot);
  if (!text.empty()) ESCRJAN(ctx, slot, text);
}

// A number held in an int, edited as a Value.
Var int_var(int& n) {
  return Var{.get = [&n] { return Value{static_cast<double>(n)}; },
             .set = [&n](const Value& v) {
               if (const double* d = std::get_if<double>(&v)) n = static_cast<int>(*d);
             }};
}

// All three answers are eight columns wide, so each one fully overwrites the one shown before.
std::string where_text(const std::string& letter) {
  if (letter == "L") return "no Local";
  if (letter == "R") return "na Rede ";
  return "        ";
}

// Step 3: the model name field; confirming it runs the model list.
void model_field(Context& ctx) {
  open_window(ctx, kFieldSlot, 12, 45, 14, 61);
  for (;;) {
    std::string name = ctx.printing.NOMEIMP;
    name.resize(15, ' ');
    Form form(ctx.console, form_options(ctx));
    form.add(Field{.row = 13, .col = 46, .var = Var::of(name), .picture = "@S15", .name = "NOMEIMP"});
    if (form.read().exit == Exit::kEsc) break;
    ESC_IMP(ctx);
  }
  FECHAJAN(ctx, kFieldSlot);
}

// Step 5: the output port.
void port_window(Context& ctx) {
  auto& p = ctx.printing;
  open_window(ctx, kFieldSlot, 12, 45, 21, 72);
  ESCRLCOL(ctx, kFieldSlot, 2, 2, "Impressora");
  ESCRLCOL(ctx, kFieldSlot, 3, 2, "LPT  ou COM");
  ESCRLCOL(ctx, kFieldSlot, 4, 2, "Nome do Arquivo");
  ESCRLCOL(ctx, kFieldSlot, 5, 2, "         .TXT");
  ESCRLCOL(ctx, kFieldSlot, 7, 2, "Nome da Impressora Padrao");
  ESCRLCOL(ctx, kFieldSlot, 8, 2, p.NOMEREDE.substr(0, 26));
  // LOCIMPR's check calls this again, so the place text follows every edit of the letter.
  auto show_where = [&] { ESCRLCOL(ctx, kFieldSlot, 2, 15, where_text(p.LOCIMPR)); };
  show_where();
  std::string stem = p.SAIDAPR;
  stem.resize(8, ' ');
  Form form(ctx.console, form_options(ctx));
  form.add(Field{.row = 13, .col = 57, .var = Var::of(p.LOCIMPR), .picture = "@!", .name = "LOCIMPR",
                 .valid = [&]() -> Verdict {
                   show_where();
                   if (p.LOCIMPR == "L" || p.LOCIMPR == "R") return true;
                   MENS(ctx, MessageMode::kStatusLine, "Digite R de Rede ou L de Local");
                   return false;
                 }});
  form.add(Field{.row = 14, .col = 49, .var = int_var(p.NROLPT), .picture = "@Z 9", .name = "NROLPT",
                 .valid = [&]() -> Verdict {
                   // A nonzero parallel port clears the serial one, and NROCOM's check does the
                   // reverse, so after either check at most one port is nonzero.
                   if (p.NROLPT != 0) p.NROCOM = 0;
                   form.show();
                   return true;
                 }});
  form.add(Field{.row = 14, .col = 57, .var = int_var(p.NROCOM), .picture = "@Z 9", .name = "NROCOM",
                 .valid = [&]() -> Verdict {
                   // Serial port numbers above 4 are refused.
                   if (p.NROCOM > 4) {
                     MENS(ctx, MessageMode::kStatusLine, cp860("O maior número de porta serial possível é 4"));
                     return false;
                   }
                   if (p.NROCOM != 0) p.NROLPT = 0;
                   form.show();
                   return true;
                 }});
  // The file stem can be edited only while both ports are 0, and its check rejects any stem that
  // valid_file_stem refuses.
  form.add(Field{.row = 16, .col = 47, .var = Var::of(stem), .picture = "@!", .name = "SAIDAPR",
                 .when = [&] { return p.NROLPT == 0 && p.NROCOM == 0; },
                 .valid = [&]() -> Verdict {
                   if (valid_file_stem(trim(stem))) return true;
                   MENS(ctx, MessageMode::kStatusLine,
                        cp860("Use no nome do arquivo só letras, algarismos, \"-\" e \"_\""));
                   return false;
                 }});
  form.show();
  // Any exit other than Esc starts another read, so Esc is the only way out of the window.
  while (form.read().exit != Exit::kEsc) {
  }
  FECHAJAN(ctx, kFieldSlot);
  MENS(ctx);
  // A stem that fails the check is stored as eight blanks instead of the typed text.
  p.SAIDAPR = valid_file_stem(trim(stem)) ? stem : std::string(8, ' ');
  // The port is saved only when printer_row answers true; a failed save shows the given message.
  if (printer_row(ctx))
    store_row(ctx, printer_port_binding(), p, cp860("A porta de saída da impressora não foi gravada."));
}

// Step 4 after the list: the first row marked "S" (or the first row) is
// the model; every other "S" becomes "N". False when a mark could not be
// written (the lock's message is on the status line).
bool activate_marked_model(Context& ctx, bool& found) {
  WorkArea& prints = ctx.engine.area(kPrints);
  ctx.engine.select(kPrints);
  found = false;
  std::uint32_t first = 0, active = 0;
  // One pass records the first row and the first row marked S, and rewrites every later S to N
  // under a record lock. For example, marks S,N,S make row 1 active and turn row 3 into N.
  for (auto s = prints.go_top(); s && !prints.eof(); s = prints.skip(1)) {
    if (first == 0) first = prints.recno();
    const bool marked = trim(field_text(prints, "CONFIM")) == "S";
    if (marked && active == 0) {
      active = prints.recno();
    } else if (marked) {
      if (!REC_LOCK(ctx, 5)) return false;
      const runtime::Status put = prints.put("CONFIM", Value{std::string("N")});
      const runtime::Status unlocked = prints.unlock();
      if (!put || !unlocked) {
        // Reports the step that failed: the put's status when the put failed, otherwise the
        // unlock's.
        note_failure(ctx, put ? unlocked : put);
        return false;
      }
    }
  }
  // An empty table counts as success, with found left false.
  if (first == 0) return true;
  // With no row marked, the first row is marked S, so marks N,N make row 1 active.
  if (active == 0) {
    active = first;
    if (!prints.go_to(active) || !REC_LOCK(ctx, 5)) return false;
    const runtime::Status put = prints.put("CONFIM", Value{std::string("S")});
    const runtime::Status unlocked = prints.unlock();
    if (!put || !unlocked) {
      note_failure(ctx, put ? unlocked : put);
      return false;
    }
  }
  // Leaves the table on the active row so the caller can read its fields.
  if (!prints.go_to(active)) return false;
  found = true;
  return true;
}

}  // namespace

void edit_printer_models(Context& ctx) {
  ListServices services;
  EDITA(ctx, printer_models_list(), services);  // every way out ends the choice alike
}

bool ESC_IMP(Context& ctx) {
  CallFrame frame(ctx, "ESC_IMP", __LINE__, __FILE__);
  // Fails when the PRINTS table cannot be opened or its work area is not in use.
  if (!ABERTURA(ctx, Table::kPrints) || !ctx.engine.area(kPrints).used()) return false;
  ctx.engine.select(kPrints);
  edit_printer_models(ctx);
  bool found = false;
  if (!activate_marked_model(ctx, found)) {
    // Any failure in activate_marked_model is reported as a lock failure on PRINTS.
    tell_write_failure(ctx, runtime::Status::locked("PRINTS"), "PRINTS",
                       cp860("Não foi possível marcar a impressora ativa em "));
    return false;
  }
  auto& p = ctx.printing;
  WorkArea& prints = ctx.engine.area(kPrints);
  // With no active row the model name is 15 blanks and the four sequences are empty.
  p.NOMEIMP = found ? field_text(prints, "NOMEIMP") : std::string(15, ' ');
  p.SEQ0 = found ? field_text(prints, "SEQ0") : std::string();
  p.SEQ1 = found ? field_text(prints, "SEQ1") : std::string();
  p.SEQ2 = found ? field_text(prints, "SEQ2") : std::string();
  p.SEQ3 = found ? field_text(prints, "SEQ3") : std::string();
  // The model is stored before TEM_LASER is reset and CRIA_SEQ runs, and the result reports only
  // that store.
  const bool stored =
      printer_row(ctx) && store_row(ctx, printer_model_binding(), p, cp860("A impressora escolhida não foi gravada."));
  p.TEM_LASER = 0;
  CRIA_SEQ(ctx);
  return stored;
}

void CONFIMP(Context& ctx) {
  CallFrame frame(ctx, "CONFIMP", __LINE__, __FILE__);
  // Without the printer row no window opens.
  if (!printer_row(ctx)) return;
  load_row(ctx, printer_binding(), ctx.printing, cp860("A configuração da impressora não pôde ser lida."));
  open_window(ctx, kChoiceSlot, 8, 45, 11, 62, cp860(" Impressora      Porta de saída "));
  for (;;) {
    ctx.choice.OPCOES = "IP";
    ctx.choice.MENSMENU = {cp860("Informa ou modifica o nome e tipo da impressora"),
                           cp860("Informa ou modifica a porta de comunicação da impressora")};
    ctx.choice.POSVER = 1;
    const int choice = ESC_OPCAO(ctx, kChoiceSlot, 2, 1, 16, 0, 0, 1);
    // Choice 0 ends the loop, 1 edits the model and 2 the output port.
    if (choice == 0) break;
    if (choice == 1) model_field(ctx);
    if (choice == 2) port_window(ctx);
  }
  FECHAJAN(ctx, kChoiceSlot);
  MENS(ctx);
}

void text_printer_options(Context& ctx) {
  // Any answer other than 'S' is stored as "N".
  const auto ask = [&](const char* question) {
    return AVISOSN(ctx, question, DialogKind::kYesNo) == 'S' ? "S" : "N";
  };
  ctx.printing.MOSIMP = ask("Mostre antes de imprimir as Impressoras Existentes");
  ctx.printing.MOSTEL = ask("Mostre antes de imprimir no video o texto a ser impresso");
}

std::string ask_copies(Context& ctx) {
  Value copies{static_cast<double>(ctx.printing.NRO_VIAS)};
  MensOptions options;
  options.row = 17;
  options.column = 20;
  options.variable = &copies;
  options.width = 1;
  options.picture = "9";
  (void)MENS(ctx, 14, "Informe o nro vias (vezes) a imprimir", options);
  const double* typed = std::get_if<double>(&copies);
  // An answer that is not a number counts as 1.
  const int n = typed == nullptr ? 1 : static_cast<int>(*typed);
  // Counts outside 1-9 become 1: typing 0 gives 1 copy, and typing 3 gives 3.
  ctx.printing.NRO_VIAS = n < 1 || n > 9 ? 1 : n;
  // CVIAS keeps the same count as text, and that text is the return value.
  ctx.printing.CVIAS = std::to_string(ctx.printing.NRO_VIAS);
  return ctx.printing.CVIAS;
}

}  // namespace zep
