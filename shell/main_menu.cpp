#include "shell/main_menu.h"

#include <cstdio>
#include <vector>

#include "common/diagnostics.h"
#include "common/dialogs.h"
#include "common/messages.h"
#include "common/utilities.h"
#include "common/windows.h"
#include "declaration/folder_lists.h"
#include "maintenance/OPCRUR.h"
#include "runtime/codepage/cp860.h"
#include "runtime/table/net.h"
#include "runtime/table/table.h"
#include "runtime/terminal/colour.h"
#include "shell/table_rows.h"
#include "store/ROTIRUR.h"
#include "store/report.h"
#include "store/settings.h"
#include "store/wait_ui.h"

namespace zep {
namespace {

using runtime::Value;
using runtime::codepage::cp860;
using runtime::keys::Key;
using runtime::menu::MenuBar;
using runtime::menu::MenuItem;
using runtime::table::WorkArea;

constexpr int kConfig = number(Table::kConfig);
constexpr int kDefine = number(Table::kDefine);


// The n-th entry (from 1) of an option list; the first for a value out of
// range (a damaged row must not take the menu down).
const std::string& entry(const std::vector<std::string>& list, int n) {
  static const std::string kNone;
  if (list.empty()) return kNone;
  return list[(n >= 1 && n <= static_cast<int>(list.size())) ? n - 1 : 0];
}

int limit_of(const std::vector<int>& limits, int aqueimp) {
  if (limits.empty()) return 1;
  return limits[(aqueimp >= 1 && aqueimp <= static_cast<int>(limits.size())) ? aqueimp - 1 : 0];
}

MenuItem item(const char* caption, const char* description, int code) {
  return MenuItem{.caption = cp860(caption), .description = cp860(description), .code = code};
}

MenuItem item(const char* caption, Key shortcut, const char* description, int code) {
  return MenuItem{.caption = cp860(caption), .shortcut = shortcut, .description = cp860(description), .code = code};
}

void not_available(Context& ctx) { MENS(ctx, MessageMode::kWaitKey, cp860(kNotYetAvailable)); }

// Code 52: the text-printer file of the last print run.
void reprint_text_file(Context& ctx) {
  ctx.ARQ_IMP = ctx.LOCTRAB + "NAO-DOS.TXT";
  if (LF_ISFILE(ctx.ARQ_IMP)) {
    // Handing the file to the text-printing utility comes with printing.
    not_available(ctx);
    return;
  }
  AVISOSN(ctx, cp860("Selecione a impressora Nao DOS antes"), DialogKind::kOk);
}

// The print choices of "&Selecao" (41 to 48): the choosers come with
// printing. Answers the chosen entry's text, "" when nothing was chosen.
std::string SELITEMIMP(Context& ctx, int) {
  not_available(ctx);
  return {};
}

// Writes the exit settings into the terminal's CONFIG row.
void store_settings(Context& ctx) {
  if (!ABERTURA(ctx, Table::kConfig)) return;
  WorkArea& config = ctx.engine->area(kConfig);
  if (!config.used()) return;
  ctx.engine->select(kConfig);
  auto found = config.seek(Value{ctx.NUSU});
  if (!found || !*found) return;
  store_row(ctx, config_exit_binding(), cp860("A configuração do terminal não foi gravada."));
}


}  // namespace

std::string selection_caption(const Context& ctx, int code) {
  switch (code) {
    case 41:
      return "&1-" + entry(ctx.ALISTIMP, ctx.AQUEIMP);
    case 42:
      return "&2-" + (ctx.AQUEIMP == 1 ? entry(ctx.NOMEMOD, ctx.AQUEMOD) : entry(ctx.NOMECONT, ctx.AQUEMOD));
    case 43:
      return "&3-" + (ctx.AQUEIMP == 1 ? entry(ctx.NOMEPAGR, ctx.AQUEPAG) : entry(ctx.NOMEUNI, ctx.AQUEPAG));
    case 44:
      return "&4-" + entry(ctx.NOMECON, ctx.AQUECON);
    case 45:
      return "&5-" + entry(ctx.NOMEATV, ctx.ATVQUAL);
    case 46:
      return cp860("&6-Seleção Impressora");
    case 47:
      return cp860("&7-Configura NAO DOS");
    case 48:
      return "&8-Vias " + ctx.CVIAS;
    default:
      return {};
  }
}

MenuBar CREATEMAINMENU(Context& ctx, const std::string& colours) {
  MenuBar menu(runtime::terminal::parse_colour_set(colours));
  menu.add(
      cp860(" Dec&laracao "),
      {item(" Atividade no &Brasil ", Key::alt('B'),
            "Contribuinte com atividade no Brasil - Criacao ou alteracao dos dados.", 11),
       item(" Atividade no &Exterior ", Key::alt('E'),
            "Contribuinte com atividade no Exterior - Criacao ou alteracao dos dados.", 12),
       item(" Diretorios &ZEP2009 ", "Selecione diretorios onde se encontram os contribuintes do ZEP.", 13),
       item(" Diretorios &QX2009 ", "Selecione diretorios onde se encontram os contribuintes do QX.", 14),
       item(" E&xclusao ", "Elimina um ou varios contribuinte(s) do banco de dados do ZEP.", 15), MenuItem::separator(),
       item(" &Terminar", Key::alt('T'), "Sai do programa e reorganiza os dados do diretorio atual", 16)});
  menu.add(cp860("O&pcoes"),
           {item("&Area de Trabalho", "Seleciona drive e a pasta para guardar dados temporarios", 21),
            item("&Transferir Dados", "Transfere a declaracao de uma pasta para outra", 22),
            item("Mudar as &Cores", "Seleciona as opcoes de ajustes nas cores e tonalidades do video", 25),
            item("&Gravar os dados", "Quando e como o programa deve salvar os dados", 26),
            item("Ca&dastro Status", "Cadastra ou altera a situacao da declaracao (status)", 27),
            item("Reinde&xar Dados", "Refaz os indices e reinicia o banco de dados", 28),
            item("Mudar C&PF", "Modifica ou altera o CPF da declaracao inteira", 29),
            item("C&opia Declaracao", "Copia uma declaracao ou parte dela para outra", 30),
            item("&Exporta Arquivo", "Exporta arquivos no formato TXT para uso em outros locais", 31),
            item("Valor do &Dolar", "Informa o valor de conversao do Dolar para atividade no exterior", 32)});
  // The captions show the choices; the paper and pages are first brought
  // within what the printout allows.
  if (ctx.AQUEIMP == 1) {
    if (ctx.AQUEPAG > 3) ctx.AQUEPAG = 3;
  } else {
    ctx.AQUEMOD = 1;
    ctx.AQUEPAG = 1;
  }
  char digit[2] = {static_cast<char>('0' + (ctx.NRO_VIAS >= 0 && ctx.NRO_VIAS <= 9 ? ctx.NRO_VIAS : 1)), 0};
  ctx.CVIAS = digit;
  const char* selection_help[] = {"Selecione O QUE será impresso.",
                                  "Selecione o tipo de papel a ser utilizado.",
                                  "Selecione qual a página ou páginas a ser impressa(s).",
                                  "Escolha como selecionar o(s) contribuinte(s) para imprimir.",
                                  "Seleciona se atividade no Brasil ou no Exterior",
                                  "Seleciona impressora e redirecionamento de impressão.",
                                  "Como usar a impresao com impressora que NAO imprime no MS-DOS",
                                  "Informe o numero de vias a ser impressa."};
  std::vector<MenuItem> selection;
  for (int code = 41; code <= 48; ++code)
    selection.push_back(MenuItem{
        .caption = selection_caption(ctx, code), .description = cp860(selection_help[code - 41]), .code = code});
  menu.add(cp860("&Selecao"), std::move(selection));
  menu.add(cp860("&Impressao"),
           {item("&Impressao", "Inicia a Impressao conforme a selecao", 51),
            item("imp &Nao Dos", "Imprime o arquivo gerado na impressao se impressora selecionada foi a NAO-DOS", 52)});
  menu.add(cp860("Bac&kup"), {item("&Fazer a copia", "Faz a copia de seguranca dos bancos de dados", 61),
                              item("&Recuperar a copia", "Recupera a copia de seguranca dos bancos de dados", 62)});
  menu.add(cp860("Sai&r"), {item("Sai&r ", Key::alt('R'), "Sai do programa ", 71)});
  return menu;
}

void dollar_rate(Context& ctx) {
  const double kept = ctx.NVALDOLAR;
  Value rate = ctx.NVALDOLAR;
  MensOptions options;
  options.row = 18;
  options.column = std::string("C");
  options.variable = &rate;
  options.width = 6;
  options.picture = "@z 9.9999";
  (void)MENS(ctx, MessageMode::kPrompt, cp860("Informe o valor para a conversao do dolar:"), options);
  const double* typed = std::get_if<double>(&rate);
  if (typed == nullptr || *typed <= 0) {
    ctx.NVALDOLAR = kept;
    return;
  }
  // Four decimals, as VAL_DOLAR (N 8,4) holds it.
  ctx.NVALDOLAR = static_cast<double>(static_cast<long long>(*typed * 10000 + 0.5)) / 10000;
  if (ABERTURA(ctx, Table::kDefine)) {
    WorkArea& define = ctx.engine->area(kDefine);
    ctx.engine->select(kDefine);
    if (define.used() && define.go_top().is_ok() && !define.eof())
      store_row(ctx, dollar_binding(), cp860("O valor do dólar não foi gravado."));
  }
  char buf[32];
  std::snprintf(buf, sizeof buf, "%6.4f", ctx.NVALDOLAR);
  ctx.CVALDOLAR = buf;
}

void ROTSAIDA(Context& ctx, int code) {
  CallFrame frame(ctx, "ROTSAIDA", __LINE__, __FILE__);
  if (code == 71 && AVISOSN(ctx, cp860(" Confirma saída do sistema"), DialogKind::kYesNo) != 'S') return;
  close_all_tables(ctx);
  store_settings(ctx);
  if (code == 16) {
    close_all_tables(ctx);
    MENS(ctx, MessageMode::kKeepOpen, cp860("Encerrando..."));
    ctx.console.flush();
    ctx.MOS_MENS = true;
    REORG(ctx, trim(ctx.ROTATIVID), 3);
    close_message_window(ctx);
  }
  close_all_tables(ctx);
  ctx.ending = true;
}

void MENUSELECT(Context& ctx, MenuBar& menu, const runtime::menu::Selection& chosen) {
  CallFrame frame(ctx, "MENUSELECT", __LINE__, __FILE__);
  const int code = chosen.code;
  ctx.OPCAO_1 = code;
  const int tens = code / 10;
  ctx.NPOSMENU = tens > 2 ? tens - 1 : tens;
  if (code >= 21 && code <= 36) {
    ABERTURA(ctx, Table::kDefine);
    if (ABERTURA(ctx, Table::kConfig) && ctx.engine->area(kConfig).used()) {
      ctx.engine->select(kConfig);
      (void)ctx.engine->area(kConfig).seek(Value{ctx.NUSU});
    }
  }
  switch (code) {
    case 11:
      ctx.CTIPOATV = " ";
      not_available(ctx);
      break;
    case 12:
      ctx.CTIPOATV = "X";
      not_available(ctx);
      break;
    case 13:
      MOS_DIR(ctx);
      break;
    case 14:
      edit_qx_folders(ctx);
      break;
    case 16:
    case 71:
      ROTSAIDA(ctx, code);
      break;
    case 32:
      dollar_rate(ctx);
      break;
    case 41:
    case 42:
    case 43:
    case 44:
    case 45: {
      ctx.MENSMENU.clear();
      const std::string text = SELITEMIMP(ctx, code);
      if (!text.empty()) {
        menu.item(chosen.bar, chosen.item).caption = "&" + std::to_string(code % 10) + "-" + text;
        ctx.AQUEMOD = std::min(ctx.AQUEMOD, limit_of(ctx.AQUEIT2, ctx.AQUEIMP));
        ctx.AQUEPAG = std::min(ctx.AQUEPAG, limit_of(ctx.AQUEIT3, ctx.AQUEIMP));
      }
      break;
    }
    case 48: {
      const std::string digit = SELITEMIMP(ctx, code);
      if (!digit.empty()) menu.item(chosen.bar, chosen.item).caption = "&8-Vias " + digit;
      break;
    }
    case 52:
      reprint_text_file(ctx);
      break;
    case 46:
    case 47:
      (void)SELITEMIMP(ctx, code);
      break;
    default:
      not_available(ctx);
      break;
  }
}

void OMOUSE(Context& ctx) {
  auto key = ctx.console.poll_key(100);
  if (!key) return;
  if (key->code == runtime::keys::KeyCode::kMouseLeft) {
    auto& screen = ctx.console.screen();
    const auto attr = runtime::terminal::parse_colour_set(ctx.colour_set).at(0);
    screen.fill(key->row, key->col, key->row, 79, ' ', attr);
    screen.set_cursor(key->row, key->col);
    return;
  }
  ctx.console.push_key(*key);
}

void menu_loop(Context& ctx) {
  MENS(ctx);
  ctx.OPCOES.clear();
  MenuBar menu = CREATEMAINMENU(ctx, ctx.CORMENU);
  ctx.NPOSMENU = 1;
  while (!ctx.ending) {
    OMOUSE(ctx);
    const runtime::menu::Selection chosen = menu.run(ctx.console, ctx.NPOSMENU - 1);
    if (chosen.chosen()) MENUSELECT(ctx, menu, chosen);
  }
}

}  // namespace zep
