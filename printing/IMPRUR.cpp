#include "printing/IMPRUR.h"

#include <algorithm>

#include "common/dialogs.h"
#include "common/messages.h"
#include "common/windows.h"
#include "runtime/codepage/cp860.h"
#include "runtime/table/table.h"
#include "store/ROTIRUR.h"
#include "store/settings.h"

namespace zep {
namespace {

using runtime::Value;
using runtime::codepage::cp860;

constexpr int kChooserSlot = 4;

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
    row.resize(static_cast<std::size_t>(list.width), ' ');
    text += row;
  }
  ESCRJAN(ctx, kChooserSlot, text);
}

std::string SELITEMIMP(Context& ctx, int item) {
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
  ctx.choice.POSVER = std::clamp(*value, 1, n);
  const int chosen = ESC_OPCAO(ctx, kChooserSlot, n, 1, list.width, 0, 1, 1);
  ctx.choice.MENSMENU.clear();
  MENS(ctx);
  if (chosen == 0) return {};
  *value = chosen;
  Printing& p = ctx.printing;
  p.AQUEMOD = std::min(p.AQUEMOD, limit_of(p.AQUEIT2, p.AQUEIMP));
  p.AQUEPAG = std::min(p.AQUEPAG, limit_of(p.AQUEIT3, p.AQUEIMP));
  store_print_choices(ctx);
  return (*list.entries)[static_cast<std::size_t>(chosen - 1)];
}

}  // namespace zep
