/*
 * Builds the program's menu bar from the command table and runs the command of each chosen item.
 * menu_loop builds the bar once, then on each pass calls OMOUSE, shows the bar at the pull-down
 * last used (NPOSMENU), and gives each chosen item to MENUSELECT. MENUSELECT looks up the item's
 * row and prepares what the row asks for. It then calls the row's handler, or shows
 * kNotYetAvailable. Handlers receive the bar through CommandCall, so the print-choice commands
 * rewrite their own captions in place. The loop stops once ROTSAIDA sets ctx.menu.ending.
 */
#include "shell/main_menu.h"

#include <cstdio>
#include <vector>

#include "common/diagnostics.h"
#include "common/dialogs.h"
#include "common/messages.h"
#include "common/utilities.h"
#include "common/windows.h"
#include "declaration/PRINCRUR.h"
#include "maintenance/OPCRUR.h"
#include "printing/COMUMIMP.h"
#include "printing/IMPRUR.h"
#include "runtime/codepage/cp860.h"
#include "runtime/table/net.h"
#include "runtime/table/table.h"
#include "runtime/terminal/colour.h"
#include "shell/commands.h"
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
  // A static empty string, so the returned reference stays valid when the list is empty.
  static const std::string kNone;
  if (list.empty()) return kNone;
  // With a list of three entries, n = 2 gives list[1]; n = 0 or n = 4 both fall back to list[0].
  return list[(n >= 1 && n <= static_cast<int>(list.size())) ? n - 1 : 0];
}

// The limit for print type AQUEIMP (counted from 1) in a per-type limit list; an empty list gives
// 1, an out-of-range type the first entry. With AQUEIT3 = {3, 1, 1}, type 1 gives 3 and type 2
// gives 1.
int limit_of(const std::vector<int>& limits, int aqueimp) {
  if (limits.empty()) return 1;
  return limits[(aqueimp >= 1 && aqueimp <= static_cast<int>(limits.size())) ? aqueimp - 1 : 0];
}

void not_available(Context& ctx) { MENS(ctx, MessageMode::kWaitKey, cp860(kNotYetAvailable)); }


// Writes the exit settings into the terminal's CONFIG row.
void store_settings(Context& ctx) {
  // Nothing is written when CONFIG cannot be opened or this terminal (NUSU) has no row; no row is
  // appended here.
  if (!ABERTURA(ctx, Table::kConfig)) return;
  WorkArea& config = ctx.engine.area(kConfig);
  if (!config.used()) return;
  ctx.engine.select(kConfig);
  auto found = config.seek(Value{ctx.folders.NUSU});
  if (!found || !*found) return;
  store_row(ctx, config_exit_binding(), ctx, cp860("A configuração do terminal não foi gravada."));
}


}  // namespace

// Each caption starts with "&" and its digit, so the digit is the hot key. Codes 42 and 43 read
// different lists by print type: with AQUEIMP 1 and AQUEPAG 2, code 43 gives "&3-página 1 "; any
// other type gives "&3-Folha única". Codes outside 41 to 48 give an empty string.
std::string selection_caption(const Context& ctx, int code) {
  switch (code) {
    case 41:
      return "&1-" + entry(ctx.printing.ALISTIMP, ctx.printing.AQUEIMP);
    case 42:
      return "&2-" + (ctx.printing.AQUEIMP == 1 ? entry(ctx.printing.NOMEMOD, ctx.printing.AQUEMOD) : entry(ctx.printing.NOMECONT, ctx.printing.AQUEMOD));
    case 43:
      return "&3-" + (ctx.printing.AQUEIMP == 1 ? entry(ctx.printing.NOMEPAGR, ctx.printing.AQUEPAG) : entry(ctx.printing.NOMEUNI, ctx.printing.AQUEPAG));
    case 44:
      return "&4-" + entry(ctx.printing.NOMECON, ctx.printing.AQUECON);
    case 45:
      return "&5-" + entry(ctx.printing.NOMEATV, ctx.printing.ATVQUAL);
    case 46:
      return cp860("&6-Seleção Impressora");
    case 47:
      return cp860("&7-Configura NAO DOS");
    case 48:
      return "&8-Vias " + ctx.printing.CVIAS;
    default:
      return {};
  }
}

MenuBar CREATEMAINMENU(Context& ctx, const std::string& colours) {
  // The captions show the choices; the paper and pages are first brought
  // within what the printout allows.
  if (ctx.printing.AQUEIMP == 1) {
    // Type 1 offers three page choices, so AQUEPAG is capped at 3. Every other type has one-entry
    // lists, so both of its choices are forced to 1.
    if (ctx.printing.AQUEPAG > 3) ctx.printing.AQUEPAG = 3;
  } else {
    ctx.printing.AQUEMOD = 1;
    ctx.printing.AQUEPAG = 1;
  }
  // A copy count from 0 to 9 becomes its digit; anything else shows as "1". For example, NRO_VIAS
  // 12 gives CVIAS "1".
  char digit[2] = {static_cast<char>('0' + (ctx.printing.NRO_VIAS >= 0 && ctx.printing.NRO_VIAS <= 9 ? ctx.printing.NRO_VIAS : 1)), 0};
  ctx.printing.CVIAS = digit;
  MenuBar menu(runtime::terminal::parse_colour_set(colours));
  const auto commands = menu_commands();
  // Consecutive rows with the same bar caption make one bar item. The rows of a bar must stay
  // together, or that bar would be added twice.
  for (std::size_t i = 0; i < commands.size();) {
    const std::string_view bar = commands[i].bar;
    std::vector<MenuItem> items;
    for (; i < commands.size() && commands[i].bar == bar; ++i) {
      const MenuCommand& c = commands[i];
      if (c.code == 0) {
        items.push_back(MenuItem::separator());
        continue;
      }
      items.push_back(MenuItem{.caption = c.caption_source ? c.caption_source(ctx, c.code) : cp860(c.caption),
                               .shortcut = c.shortcut,
                               .description = cp860(c.description),
                               .code = c.code});
    }
    menu.add(cp860(bar), std::move(items));
  }
  return menu;
}

// kept is put back when the prompt leaves no number or a number not above 0, so Esc or 0 leaves
// the rate unchanged.
void dollar_rate(Context& ctx) {
  const double kept = ctx.installation.NVALDOLAR;
  Value rate = ctx.installation.NVALDOLAR;
  MensOptions options;
  options.row = 18;
  options.column = std::string("C");
  options.variable = &rate;
  options.width = 6;
  options.picture = "@z 9.9999";
  (void)MENS(ctx, MessageMode::kPrompt, cp860("Informe o valor para a conversao do dolar:"), options);
  const double* typed = std::get_if<double>(&rate);
  if (typed == nullptr || *typed <= 0) {
    ctx.installation.NVALDOLAR = kept;
    return;
  }
  // Four decimals, as VAL_DOLAR (N 8,4) holds it.
  ctx.installation.NVALDOLAR = static_cast<double>(static_cast<long long>(*typed * 10000 + 0.5)) / 10000;
  // The rate is written to DEFINE only if its first row exists. The value in memory and CVALDOLAR
  // change either way.
  if (ABERTURA(ctx, Table::kDefine)) {
    WorkArea& define = ctx.engine.area(kDefine);
    ctx.engine.select(kDefine);
    if (define.used() && define.go_top().is_ok() && !define.eof())
      store_row(ctx, dollar_binding(), ctx.installation, cp860("O valor do dólar não foi gravado."));
  }
  char buf[32];
  std::snprintf(buf, sizeof buf, "%6.4f", ctx.installation.NVALDOLAR);
  ctx.installation.CVALDOLAR = buf;
}

void ROTSAIDA(Context& ctx, int code) {
  CallFrame frame(ctx, "ROTSAIDA", __LINE__, __FILE__);
  // Only the answer 'S' goes on; any other answer to code 71's question returns with ending unset.
  if (code == 71 && AVISOSN(ctx, cp860(" Confirma saída do sistema"), DialogKind::kYesNo) != 'S') return;
  close_all_tables(ctx);
  store_settings(ctx);
  if (code == 16) {
    // Closes the CONFIG table that store_settings just opened, before the message window and the
    // REORG of the working folder.
    close_all_tables(ctx);
    MENS(ctx, MessageMode::kKeepOpen, cp860("Encerrando..."));
    ctx.console.flush();
    ctx.folders.MOS_MENS = true;
    REORG(ctx, trim(ctx.folders.ROTATIVID), 3);
    close_message_window(ctx);
  }
  // Every table is closed again before the loop is told to end.
  close_all_tables(ctx);
  ctx.menu.ending = true;
}

void exit_command(Context& ctx, CommandCall& call) { ROTSAIDA(ctx, call.chosen.code); }

void dollar_command(Context& ctx, CommandCall&) { dollar_rate(ctx); }

void declaration_command(Context& ctx, CommandCall&) { DECLARA(ctx); }

// An empty text from SELITEMIMP leaves the caption and the choices unchanged. Otherwise the
// caption takes its digit from the code: 43 gives "&3-". The model and page choices are then
// capped by the limits of the current type, so switching to type 2 brings AQUEPAG from 3 down to
// 1.
void print_choice_command(Context& ctx, CommandCall& call) {
  const int code = call.chosen.code;
  ctx.choice.MENSMENU.clear();
  const std::string text = SELITEMIMP(ctx, code);
  if (text.empty()) return;
  call.menu.item(call.chosen.bar, call.chosen.item).caption = "&" + std::to_string(code % 10) + "-" + text;
  ctx.printing.AQUEMOD = std::min(ctx.printing.AQUEMOD, limit_of(ctx.printing.AQUEIT2, ctx.printing.AQUEIMP));
  ctx.printing.AQUEPAG = std::min(ctx.printing.AQUEPAG, limit_of(ctx.printing.AQUEIT3, ctx.printing.AQUEIMP));
}

// The captions of 46 and 47 are fixed, so SELITEMIMP's text is not used.
void printer_choice_command(Context& ctx, CommandCall& call) { SELITEMIMP(ctx, call.chosen.code); }

void copies_command(Context& ctx, CommandCall& call) {
  const std::string digit = SELITEMIMP(ctx, call.chosen.code);
  if (!digit.empty()) call.menu.item(call.chosen.bar, call.chosen.item).caption = "&8-Vias " + digit;
}

void print_run_command(Context& ctx, CommandCall&) { SELECIONA(ctx); }

void reprint_command(Context& ctx, CommandCall&) { reprint_text_file(ctx); }

void MENUSELECT(Context& ctx, MenuBar& menu, const runtime::menu::Selection& chosen) {
  CallFrame frame(ctx, "MENUSELECT", __LINE__, __FILE__);
  // Both fields are set before the row is looked up, so even an unavailable command is recorded.
  // NPOSMENU counts bars from 1, chosen.bar from 0.
  ctx.menu.OPCAO_1 = chosen.code;
  ctx.menu.NPOSMENU = chosen.bar + 1;
  const MenuCommand* command = find_command(chosen.code);
  // DEFINE is opened, and CONFIG is positioned on this terminal's row; a failed seek is ignored.
  if (command != nullptr && command->opens_settings) {
    ABERTURA(ctx, Table::kDefine);
    if (ABERTURA(ctx, Table::kConfig) && ctx.engine.area(kConfig).used()) {
      ctx.engine.select(kConfig);
      (void)ctx.engine.area(kConfig).seek(Value{ctx.folders.NUSU});
    }
  }
  // The activity is set even when the row has no handler.
  if (command != nullptr && command->activity != nullptr) ctx.declaration.CTIPOATV = command->activity;
  if (command == nullptr || command->handler == nullptr) {
    not_available(ctx);
    return;
  }
  CommandCall call{menu, chosen};
  command->handler(ctx, call);
}

void OMOUSE(Context& ctx) {
  auto key = ctx.console.poll_key(100);
  if (!key) return;
  if (key->code == runtime::keys::KeyCode::kMouseLeft) {
    auto& screen = ctx.console.screen();
    // The blanking uses the first colour of the current colour set and runs from the clicked
    // column to column 79.
    const auto attr = runtime::terminal::parse_colour_set(ctx.colours.colour_set).at(0);
    screen.fill(key->row, key->col, key->row, 79, ' ', attr);
    screen.set_cursor(key->row, key->col);
    return;
  }
  // A key that is not a left click goes back to the console, so the menu reads it next.
  ctx.console.push_key(*key);
}

void menu_loop(Context& ctx) {
  MENS(ctx);
  ctx.choice.OPCOES.clear();
  // The bar is built only once, so captions that handlers change stay for the rest of the run.
  MenuBar menu = CREATEMAINMENU(ctx, ctx.colours.CORMENU);
  ctx.menu.NPOSMENU = 1;
  while (!ctx.menu.ending) {
    OMOUSE(ctx);
    // menu.run takes the bar counted from 0. A selection that is not a choice just shows the menu
    // again.
    const runtime::menu::Selection chosen = menu.run(ctx.console, ctx.menu.NPOSMENU - 1);
    if (chosen.chosen()) MENUSELECT(ctx, menu, chosen);
  }
}

}  // namespace zep
