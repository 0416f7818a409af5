/*
 * Carries out the print selection items and the month dialog of the cash book. SELITEMIMP hands
 * items 46 to 48 to the printer set-up. It maps items 41 to 45 to a Printing field, shows that
 * item's list in the chooser window and runs ESC_OPCAO from the current value. A choice is stored,
 * AQUEMOD and AQUEPAG are capped by the limits of the chosen printout, and the five choices are
 * written to this terminal's CONFIG row. ESCOLHE_COMO resets the months to 1..12, runs the month
 * window and then asks the yes/no questions whose answers cash_book_choice passes on.
 */
#include "printing/IMPRUR.h"

#include <algorithm>

#include "common/dialogs.h"
#include "common/utilities.h"
#include "common/messages.h"
#include "common/windows.h"
#include "printing/COMUMIMP.h"
#include "runtime/codepage/cp860.h"
#include "runtime/form/form.h"
#include "runtime/table/table.h"
#include "store/ROTIRUR.h"
#include "store/settings.h"

namespace zep {
namespace {

using runtime::Value;
using runtime::codepage::cp860;

constexpr int kChooserSlot = 4;
constexpr int kMonthSlot = 5;
// The month window: rows 9 to 16, columns 20 to 42, its frame on the edge.
constexpr int kMonthTop = 9, kMonthLeft = 20;

// Writes at a screen position inside the month window.
void month_text(Context& ctx, int row, int col, std::string_view text) {
  // Screen positions become 1-based window positions: row 11, column 21 gives window row 3, column
  // 2.
  ESCRLCOL(ctx, kMonthSlot, row - kMonthTop + 1, col - kMonthLeft + 1, text);
}

std::string two_digits(int month) {
  // Month 0 prints as two blanks, 7 as " 7" and 12 as "12".
  if (month == 0) return "  ";
  std::string t = std::to_string(month);
  return t.size() < 2 ? " " + t : t;
}

// Reads months in the month window: one field, or the range's two. False on Esc.
bool read_months(Context& ctx, bool range) {
  Printing& p = ctx.printing;
  // The form edits copies, so an Esc leaves MES_INIC and MES_FINAL as they were.
  double first = p.MES_INIC, last = p.MES_FINAL;
  runtime::form::Form form(ctx.console, {.colours = runtime::terminal::parse_colour_set(ctx.colours.colour_set)});
  const auto month_check = [&](const double& m) -> runtime::form::Verdict { return m >= 1 && m <= 12; };
  form.add({.row = range ? kMonthTop + 4 : kMonthTop + 2, .col = range ? kMonthLeft + 9 : kMonthLeft + 16,
            .var = runtime::form::Var::of(first), .picture = "@Z 99", .valid = [&] { return month_check(first); }});
  if (range)
    form.add({.row = kMonthTop + 4, .col = kMonthLeft + 15, .var = runtime::form::Var::of(last), .picture = "@Z 99",
              .valid = [&]() -> runtime::form::Verdict { return last >= first; }});
  const runtime::form::ReadResult r = form.read();
  if (r.exit == runtime::form::Exit::kEsc) return false;
  p.MES_INIC = static_cast<int>(first);
  if (range) p.MES_FINAL = static_cast<int>(last);
  return true;
}

char yes_no(Context& ctx, const char* question) { return AVISOSN(ctx, cp860(question), DialogKind::kYesNo); }

// The value item 41 ... 45 sets.
int* value_of(Printing& p, int item) {
  switch (item) {
    case 41: return &p.AQUEIMP;
    case 42: return &p.AQUEMOD;
    case 43: return &p.AQUEPAG;
    case 44: return &p.AQUECON;
    case 45: return &p.ATVQUAL;
    default: return nullptr;
  }
}

int limit_of(const std::vector<int>& limits, int aqueimp) {
  // With no limits the cap is 1; otherwise AQUEIMP is clamped into the list, so 0 uses the first
  // limit and any value past the end uses the last.
  if (limits.empty()) return 1;
  return limits[static_cast<std::size_t>(std::clamp(aqueimp, 1, static_cast<int>(limits.size())) - 1)];
}

// The five choices of the terminal's CONFIG row.
const RowBinding<Printing>& print_choice_binding() {
  static const RowBinding<Printing> binding(Table::kConfig, {{"AQUEMOD", &Printing::AQUEMOD},
                                                             {"AQUEIMP", &Printing::AQUEIMP},
                                                             {"AQUEPAG", &Printing::AQUEPAG},
                                                             {"AQUECON", &Printing::AQUECON},
                                                             {"ATVQUAL", &Printing::ATVQUAL}});
  return binding;
}

bool store_print_choices(Context& ctx) {
  const std::string what = cp860("A seleção de impressão não foi gravada.");
  if (!ABERTURA(ctx, Table::kConfig)) return false;
  runtime::table::WorkArea& config = ctx.engine.area(number(Table::kConfig));
  ctx.engine.select(number(Table::kConfig));
  // The row is found by this terminal's number NUSU; a failed or empty seek shows the message and
  // writes nothing.
  auto found = config.seek(Value{ctx.folders.NUSU});
  if (!found || !*found) {
    MENS(ctx, MessageMode::kWaitKey, what);
    return false;
  }
  return store_row(ctx, print_choice_binding(), ctx.printing, what);
}

}  // namespace

PrintOptionList print_option_list(const Context& ctx, int item) {
  const Printing& p = ctx.printing;
  // Items 42 and 43 offer the annex lists only when AQUEIMP is 1; any other printout gets the
  // plain-form lists.
  const bool annex = p.AQUEIMP == 1;
  switch (item) {
    case 41:
      return {&p.ALISTIMP, 16, "ALN",
              {"Impressão da Declaração da atividade RURAL", "Impressão do Livro Caixa",
               "Impressão das Anotações especiais "}};
    case 42:
      return {annex ? &p.NOMEMOD : &p.NOMECONT, 14, "CR", {"Impressão no formulário branco comum"}};
    case 43:
      if (annex)
        return {&p.NOMEPAGR, 9, "T12",
                {"Imprime Todas páginas", "Imprime só a página 1", "Imprime só a página 2"}};
      return {&p.NOMEUNI, 11, "F", {"Imprime em formulário branco"}};
    case 44:
      return {&p.NOMECON, 12, "IVT",
              {"Permite a selecionar apenas um contribuinte", "Seleciona vários contribuintes de uma lista apresentada",
               "Imprime todo o cadastro do diretório atual"}};
    case 45:
      return {&p.NOMEATV, 18, "BE",
              {"Imprime a declaração com a atividade no Brasil", "Imprime a declaração com a atividade no Exterior"}};
    default:
      return {};
  }
}

void MTELAIMP(Context& ctx, const PrintOptionList& list) {
  const int n = static_cast<int>(list.entries->size());
  // The framed kind draws its frame from (top - 1, left - 1) to
  // (bottom - 1, right - 1): the box spans rows 4 to 5 + n and columns 48
  // to 49 + width, the entries inside it.
  DEFINEJAN(ctx, kChooserSlot, ctx.colours.COR_TEL1, ctx.colours.COR_TEL2, ctx.colours.COR_TEL1, 5, 49, 6 + n,
            50 + list.width, WindowKind::kFramed);
  ABREJAN(ctx, kChooserSlot);
  std::string text;
  for (const std::string& entry : *list.entries) {
    std::string row = entry;
    // Short entries are padded with blanks and long ones cut, so every entry takes exactly the
    // list's width.
    row.resize(static_cast<std::size_t>(list.width), ' ');
    text += row;
  }
  ESCRJAN(ctx, kChooserSlot, text);
}

std::string SELITEMIMP(Context& ctx, int item) {
  switch (item) {  // the printer set-up's items
    case 46:
      CONFIMP(ctx);
      return {};
    case 47:
      text_printer_options(ctx);
      return {};
    case 48:
      return ask_copies(ctx);
    default:
      break;
  }
  // Items 46 to 48 have already returned, so only 41 to 45 get a field here; any other item is
  // reported as unavailable.
  int* value = value_of(ctx.printing, item);
  if (value == nullptr) {
    MENS(ctx, MessageMode::kWaitKey, cp860("Opção ainda não disponível nesta versão."));
    return {};
  }
  const PrintOptionList list = print_option_list(ctx, item);
  const int n = static_cast<int>(list.entries->size());
  if (n == 0) return {};
  MTELAIMP(ctx, list);
  ctx.choice.OPCOES = list.hot_keys;
  ctx.choice.MENSMENU.clear();
  for (const std::string& help : list.help) ctx.choice.MENSMENU.push_back(cp860(help));
  // The highlight starts on the stored value clamped to the list: AQUEPAG 3 with a one-entry list
  // starts on 1.
  ctx.choice.POSVER = std::clamp(*value, 1, n);
  const int chosen = ESC_OPCAO(ctx, kChooserSlot, n, 1, list.width, 0, 1, 1);
  ctx.choice.MENSMENU.clear();
  MENS(ctx);
  // Zero means the chooser was left without a choice, so no field changes and nothing is stored.
  if (chosen == 0) return {};
  *value = chosen;
  Printing& p = ctx.printing;
  // A new printout can offer fewer choices: with the cash book chosen and AQUEPAG 3, the limit 1
  // brings AQUEPAG down to 1.
  p.AQUEMOD = std::min(p.AQUEMOD, limit_of(p.AQUEIT2, p.AQUEIMP));
  p.AQUEPAG = std::min(p.AQUEPAG, limit_of(p.AQUEIT3, p.AQUEIMP));
  // The entry's text is returned even when the CONFIG row could not be written.
  store_print_choices(ctx);
  return (*list.entries)[static_cast<std::size_t>(chosen - 1)];
}

bool ESCOLHE_MES(Context& ctx) {
  Printing& p = ctx.printing;
  DEFINEJAN(ctx, kMonthSlot, ctx.colours.COR_TEL1, ctx.colours.COR_TEL2, ctx.colours.COR_TEL1, kMonthTop, kMonthLeft,
            kMonthTop + 7, kMonthLeft + 22, WindowKind::kFramedEdge);
  ABREJAN(ctx, kMonthSlot);
  month_text(ctx, kMonthTop, kMonthLeft + 8, "Imprimir");
  month_text(ctx, kMonthTop + 1, kMonthLeft + 1, cp860(" Todos os mêses"));
  month_text(ctx, kMonthTop + 2, kMonthLeft + 1, cp860(" Somente o Mês ") + two_digits(p.MES_INIC));
  month_text(ctx, kMonthTop + 3, kMonthLeft + 1, cp860(" Faixa de mêses"));
  month_text(ctx, kMonthTop + 4, kMonthLeft + 1,
             cp860(" do mês ") + two_digits(p.MES_INIC) + " ao " + two_digits(p.MES_FINAL));
  const int before = p.QUEMES;
  ctx.choice.OPCOES.clear();
  ctx.choice.POSVER = std::clamp(p.QUEMES, 1, 3);
  const int chosen = ESC_OPCAO(ctx, kMonthSlot, 3, 2, 15, 1, 0, 0);
  bool ok = chosen != 0;
  // All months sets only the first month to 1; the last month keeps what the caller set.
  if (chosen == 1) p.MES_INIC = 1;
  if (chosen == 2 || chosen == 3) ok = read_months(ctx, chosen == 3);
  // An Esc in the month fields keeps the earlier QUEMES.
  p.QUEMES = ok ? chosen : before;
  FECHAJAN(ctx, kMonthSlot);
  return ok;
}

bool ESCOLHE_COMO(Context& ctx, int kind) {
  Printing& p = ctx.printing;
  p.MES_INIC = 1;
  p.MES_FINAL = 12;
  if (!ESCOLHE_MES(ctx)) return false;
  // The || binds before ?:, so a single month answers "S" without asking the question.
  p.AVANCA_PAG = p.QUEMES == 2 || yes_no(ctx, "Avança página em cada mês ?") == 'S' ? "S" : "N";
  // The question about the earlier balance is asked only when the book starts after January;
  // otherwise the answer is "N".
  p.CALC_SALD = p.MES_INIC > 1 && yes_no(ctx, "Calcula e Imprime saldo anterior ?") == 'S' ? "S" : "N";
  // The summary question comes only for the cash book when the run is not for one taxpayer;
  // otherwise IMPR_RESU keeps its earlier value.
  if (kind == 2 && p.AQUECON != 1)
    p.IMPR_RESU = yes_no(ctx, "Deseja imprimir o Resumo de Todos os meses?") == 'S' ? "S" : "N";
  return true;
}

CashBookChoice cash_book_choice(const Printing& p) {
  return {.QUEMES = p.QUEMES, .MES_INIC = p.MES_INIC, .MES_FINAL = p.MES_FINAL, .AVANCA_PAG = p.AVANCA_PAG,
          .CALC_SALD = p.CALC_SALD, .IMPR_RESU = p.IMPR_RESU};
}

}  // namespace zep
