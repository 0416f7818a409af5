/*
 * Starts the program in numbered steps, each needing the ones before it. INICIOSIS sets the start
 * values and finds the definitions folder (DIR2009). It also fixes the terminal number NUSU from
 * TERMINAL, the argument or a prompt. Every per-terminal row (CORES, CONFIG) is then sought by
 * NUSU. start_up then loads colours, the CONFIG row and the DEFINE values, shows the title window,
 * and settles the working folder ROTATIVID with its derived paths. Only then does it finish a
 * stopped restore, register the folder in the folder list, load the printer row, set the print
 * lists and replay unfinished declaration saves.
 */
#include "shell/startup.h"

#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "common/diagnostics.h"
#include "common/dialogs.h"
#include "common/messages.h"
#include "common/utilities.h"
#include "common/windows.h"
#include "declaration/storage.h"
#include "entry/JANRUR.h"
#include "maintenance/backup.h"
#include "printing/COMUMIMP.h"
#include "runtime/codepage/cp860.h"
#include "runtime/table/net.h"
#include "runtime/table/table.h"
#include "runtime/terminal/colour.h"
#include "shell/table_rows.h"
#include "store/ROTIRUR.h"
#include "store/access.h"
#include "store/binding.h"
#include "store/report.h"
#include "store/settings.h"
#include "store/tables.h"
#include "store/wait_ui.h"

namespace zep {
namespace {

using runtime::Value;
using runtime::codepage::cp860;
using runtime::table::WorkArea;

// Turns a path from the operating system (UTF-8) into the program's own text form, for messages.
std::string shown_path(const std::string& os) { return runtime::codepage::from_utf8(os); }

constexpr int kCores = number(Table::kCores);
constexpr int kConfig = number(Table::kConfig);
constexpr int kDefine = number(Table::kDefine);
constexpr int kConfimp = number(Table::kConfimp);
constexpr int kDirar = number(Table::kDirar);


// VAL: the number at the start of a text (after blanks); 0 when none.
long leading_number(std::string_view text, bool* any = nullptr) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  long n = 0;
  bool digits = false;
  while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
    // Past seven digits n stops growing, so a long run of digits cannot overflow. "  12ab" gives
    // 12; "12345678" gives 1234567; "ab" gives 0 with *any false. Only spaces are skipped.
    if (n < 1000000) n = n * 10 + (text[i] - '0');
    digits = true;
    ++i;
  }
  if (any != nullptr) *any = digits;
  return n;
}

std::string two_digits(long n) {
  // For example, 7 gives "07", while -1 or 100 give "00".
  if (n < 0 || n > 99) return "00";
  char buf[3];
  std::snprintf(buf, sizeof buf, "%02ld", n);
  return buf;
}

// CVALDOLAR's form: width 6, 4 decimals.
std::string rate_text(double rate) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%6.4f", rate);
  return buf;
}

// Steps 1 and 2: start values that come from no file, and the conventions.
void set_start_values(Context& ctx) {
  // Only the three window colours are reset to the defaults of a fresh Colours.
  const Colours fresh;
  ctx.colours.COR_TEL1 = fresh.COR_TEL1;
  ctx.colours.COR_TEL2 = fresh.COR_TEL2;
  ctx.colours.COR_TEL3 = fresh.COR_TEL3;
  ctx.folders.VERSAO = Folders{}.VERSAO;
  ctx.windows.TAM_OLD = ctx.windows.NL_OLD = 0;
  ctx.windows.CONT_OLD = WindowKind::kPlain;
  ctx.folders.APELIDO.clear();
  ctx.folders.MOS_MENS = false;
  // Tables open shared and hide deleted rows; Ctrl+F12 lists the routines.
  ctx.engine.set_hide_deleted(true);
  install_diagnostics(ctx);
}

// Step 5: the definitions folder.
void resolve_definitions_folder(Context& ctx) {
  // An empty DIR2009, or one CONFER_DIR rejects, leaves the current folder. start_up shows the
  // rejected name later, once the title screen is up.
  ctx.folders.DIRDEF = environment_value(ctx, "DIR2009");
  const std::string wanted = trim(ctx.folders.DIRDEF);
  if (wanted.empty()) {
    ctx.folders.ROTADEF = GETDIR();
  } else if (CONFER_DIR(ctx, wanted)) {
    // A relative folder is taken from the current one: every path the
    // program keeps is absolute.
    ctx.folders.ROTADEF = wanted.front() == '/' ? wanted : BAR_DIR(GETDIR()) + wanted;
  } else {
    ctx.folders.ROTADEF = GETDIR();
  }
  ctx.folders.ARQDEF = BAR_DIR(ctx.folders.ROTADEF);
}

// Whether the program can create files in the definitions folder.
bool definitions_folder_writable(Context& ctx) {
  // Both write and search permission are needed. A failure is shown to the user, and start_up
  // stops with false.
  if (::access(runtime::codepage::to_utf8(ctx.folders.ARQDEF).c_str(), W_OK | X_OK) == 0) return true;
  AVISOSN(ctx,
          MessageLines{cp860("A pasta de definições ") + ctx.folders.ROTADEF + cp860(" não pode ser gravada."),
                       cp860("O programa guarda nela a configuração de cada terminal."),
                       cp860("Dê permissão de gravação à pasta ou indique outra em DIR2009.")},
          DialogKind::kOk);
  return false;
}

// Step 18's copy of the printer row into the workstation values.
void load_printer_row(Context& ctx) {
  WorkArea& area = ctx.engine.area(kConfimp);
  // Without an open CONFIMP row, the printing values keep what they had.
  if (!area.used() || area.eof()) return;
  load_row(ctx, printer_binding(), ctx.printing, cp860("A configuração da impressora não pôde ser lida."));
}

// Writes ROTATIVID into the terminal's CONFIG row (record lock, 5 seconds).
void store_working_folder(Context& ctx) {
  WorkArea& config = ctx.engine.area(kConfig);
  if (!config.used()) return;
  ctx.engine.select(kConfig);
  auto found = config.seek(Value{ctx.folders.NUSU});
  // A terminal without a CONFIG row keeps nothing; no row is appended.
  if (!found || !*found) return;
  store_row(ctx, working_folder_binding(), ctx.folders, cp860("A pasta de trabalho do terminal não foi gravada."));
}

// Writes text fields of the folder list's current record, which this
// workstation has locked, and releases the lock. False, with the user told,
// when a value does not fit or the write fails.
bool write_folder_row(Context& ctx, WorkArea& list, const std::vector<std::string>& fields,
                      const std::vector<Value>& values) {
  // The lock is released even when the write failed. A write failure is the one reported, and an
  // unlock failure only when the write succeeded.
  runtime::Status s = RowAccess::write(list, fields, values);
  runtime::Status released = list.unlock();
  if (s) s = released;
  if (s) return true;
  tell_write_failure(ctx, s, shown_path(list.path()), cp860("Não foi possível gravar a lista de pastas "));
  return false;
}

// Marks the current row of the folder list as the one in use: "N" on every
// other row marked "S", then "S" on it (each under its record lock). The
// folder becomes the working folder and is stored for the terminal.
bool mark_folder_selected(Context& ctx) {
  WorkArea& list = ctx.engine.area(kDirar);
  ctx.engine.select(kDirar);
  // The chosen record is remembered, because the scan moves the record pointer.
  const std::uint32_t chosen = list.recno();
  if (!list.go_top()) return false;
  while (!list.eof()) {
    // A row whose lock cannot be had within 5 seconds keeps its "S", and the scan goes on.
    if (list.recno() != chosen && trim(field_text(list, "SELEC")) == "S" && REC_LOCK(ctx, 5) &&
        !write_folder_row(ctx, list, {"SELEC"}, {Value{std::string("N")}})) {
      return false;
    }
    // A failed skip ends the scan, but the chosen row is still marked.
    if (!list.skip(1)) break;
  }
  if (!list.go_to(chosen)) return false;
  if (!REC_LOCK(ctx, 5)) return false;
  std::string folder = trim(field_text(list, "DIRETOR"));
  std::vector<std::string> fields = {"SELEC"};
  std::vector<Value> values = {Value{std::string("S")}};
  // A row without a folder gets the definitions folder, written together with its "S".
  if (folder.empty()) {
    folder = definitions_folder_text(ctx);
    fields.emplace_back("DIRETOR");
    values.emplace_back(folder);
  }
  if (!write_folder_row(ctx, list, fields, values)) return false;
  // The working folder and its derived paths all follow the marked row, and the folder is stored
  // in this terminal's CONFIG row.
  ctx.folders.ROTATIVID = folder;
  ctx.folders.ROTA = folder;
  ctx.folders.LOCARQ = BAR_DIR(folder);
  store_working_folder(ctx);
  return true;
}

// Step 16: the working folder in the terminal's folder list.
void register_working_folder(Context& ctx) {
  WorkArea& list = ctx.engine.area(kDirar);
  if (!list.used()) return;
  const std::string folder = BAR_FORA(ctx.folders.LOCARQ);
  ctx.engine.select(kDirar);
  if (!list.go_top()) return;
  while (!list.eof()) {
    // Folder names are compared trimmed. A row already marked "S" is left as it is; otherwise it
    // is marked, and its "N" goes to every other row.
    if (trim(field_text(list, "DIRETOR")) == folder) {
      if (trim(field_text(list, "SELEC")) != "S") mark_folder_selected(ctx);
      return;
    }
    if (!list.skip(1)) return;
  }
  const FieldSpec* field = find_field(layout_of(Table::kDirar), "DIRETOR");
  // A folder longer than the DIRETOR field is only noted on the status line and is never added.
  if (field != nullptr && folder.size() > static_cast<std::size_t>(field->length)) {
    MENS(ctx, MessageMode::kStatusLine,
         cp860("A pasta ") + folder + cp860(" não cabe na lista de diretórios (") + std::to_string(field->length) +
             cp860(" caracteres)."));
    return;
  }
  // ADD_REC appends a locked row, which write_folder_row fills and unlocks. The new row, still
  // current, is then marked.
  if (!ADD_REC(ctx, 5)) return;
  if (!write_folder_row(ctx, list, {"DIRETOR"}, {Value{folder}})) return;
  // The new row is the one in use: no other row keeps its "S".
  mark_folder_selected(ctx);
}

}  // namespace

std::string environment_value(Context& ctx, std::string_view name) {
  // A set ctx.system.environment hook replaces the process environment. An unset variable gives an
  // empty string.
  if (ctx.system.environment) return ctx.system.environment(name);
  const char* v = std::getenv(std::string(name).c_str());
  return v == nullptr ? std::string() : runtime::codepage::from_utf8(v);
}

// For example, "3" gives "03", while "x" or "123" give "00".
std::string terminal_from_argument(std::string_view argument) { return two_digits(leading_number(argument)); }

std::string QUAL_USUR(Context& ctx) {
  CallFrame frame(ctx, "QUAL_USUR", __LINE__, __FILE__);
  const bool network =
      ctx.system.network_test ? ctx.system.network_test(GETDIR()) : runtime::table::TA_NA_REDE(runtime::codepage::to_utf8(GETDIR()));
  // Off the network, every run is terminal "00" and nothing is asked.
  if (!network) return "00";
  ctx.colours.COR_TEL1 = ctx.colours.COR_TEL2 = ctx.colours.COR_TEL3 = 30;
  const std::string equip = environment_value(ctx, "EQUIP");
  bool any = false;
  const long proposed = leading_number(equip, &any);
  std::string text = environment_value(ctx, "USUAR");
  // A non-zero number at the start of EQUIP is offered for confirmation; with none, the prompt
  // asks for the number, starting from 0.
  text += cp860(any && proposed != 0 ? " Confirme" : " Forneça");
  text += cp860(" o número do terminal.");
  Value number = static_cast<double>(any ? proposed : 0);
  MensOptions options;
  options.row = 20;
  options.column = 2;
  options.variable = &number;
  options.width = 2;
  options.picture = "@z 99";
  (void)MENS(ctx, MessageMode::kPrompt, text, options);
  // An answer that is not a number counts as 0, so the terminal becomes "00".
  const double n = std::get_if<double>(&number) != nullptr ? std::get<double>(number) : 0;
  return two_digits(static_cast<long>(n));
}

void CRIACOR(Context& ctx) {
  CallFrame frame(ctx, "CRIACOR", __LINE__, __FILE__);
  if (!ABERTURA(ctx, Table::kCores)) return;
  WorkArea& area = ctx.engine.area(kCores);
  if (!area.used()) return;
  ctx.engine.select(kCores);
  auto found = area.seek(Value{ctx.folders.NUSU});
  // A terminal without a CORES row gets one appended, and its colours are read only when a row was
  // found or appended.
  const bool have = (found && *found) || append_terminal_row(ctx, Table::kCores);
  if (have) load_row(ctx, colours_binding(), ctx.colours, cp860("As cores do terminal não puderam ser lidas."));
  // The table is closed right after reading, and a failed close is reported as a failed write.
  if (runtime::Status s = area.close(); !s)
    tell_write_failure(ctx, s, shown_path(area.path()), cp860("Não foi possível gravar as cores do terminal em "));
}

bool CONFIGURA(Context& ctx, std::string_view terminal) {
  CallFrame frame(ctx, "CONFIGURA", __LINE__, __FILE__);
  if (StoreStatus s = open_layout(ctx, layout_of(Table::kConfig), false); !s) {
    // Only a CONFIG table held by someone else gets this message. Other failures are described by
    // tell_user, and start-up stops either way.
    if (s.held_elsewhere())
      AVISOSN(ctx, cp860("Arquivo de configuraçao sendo usado no momento"), DialogKind::kOk);
    else
      tell_user(ctx, s);
    return false;
  }
  WorkArea& area = ctx.engine.area(kConfig);
  if (!area.used()) return false;
  ctx.engine.select(kConfig);
  auto found = area.seek(Value{std::string(terminal)});
  if (!found || !*found) {
    // When the row cannot be appended, start-up goes on with the default settings in ctx.
    if (!append_terminal_row(ctx, Table::kConfig)) return true;  // the defaults stay
  }
  load_row(ctx, config_binding(), ctx, cp860("A configuração do terminal não pôde ser lida."));
  // The CPF starts as the last one used, and the taxpayer's name as 53 blanks. CONFIG stays open
  // until step 14 unlocks it.
  ctx.declaration.CPF = ctx.declaration.ULT_CPF;
  ctx.declaration.NOMECONTR = std::string(53, ' ');
  return true;
}

void MOS_JAN(Context& ctx, std::string_view program) {
  // The whole 25 by 80 screen is cleared in the COR_ENCH_C pair, or 31 when that pair cannot be
  // parsed.
  const auto fill = runtime::terminal::parse_colour_pair(ctx.colours.COR_ENCH_C).value_or(31);
  ctx.console.screen().fill(0, 0, 24, 79, ' ', fill);
  draw_title_screen(ctx);
  DEFINEJAN(ctx, 2, ctx.colours.COR_TEL1, ctx.colours.COR_TEL2, ctx.colours.COR_ENCHE, 19, 2, 23, 51, WindowKind::kPlain);
  ABREJAN(ctx, 2);
  std::string name = std::string(program) + cp860(" Versão ") + ctx.folders.VERSAO;
  // The name is padded or cut to 34 characters, so each box line is 1 + 34 + 1 + 13 + 1 = 50
  // characters. That is the width of window 2, columns 2 to 51.
  name.resize(34, ' ');
  const std::string h34 = REP(34) + cp860("═");
  const std::string h13 = REP(13) + cp860("═");
  std::string box;
  box += kColour2 + cp860("╔") + h34 + cp860("╦") + h13 + cp860("╗");
  box += cp860("║") + kColour1 + name + kColour2 + cp860("║") + std::string(13, ' ') + cp860("║");
  box += cp860("║") + std::string(34, ' ') + cp860("║") + std::string(13, ' ') + cp860("║");
  box += cp860("╚") + h34 + cp860("╩") + h13 + cp860("╝");
  ESCRJAN(ctx, 2, box);
}

std::string INICIOSIS(Context& ctx, std::string argument) {
  CallFrame frame(ctx, "INICIOSIS", __LINE__, __FILE__);
  set_start_values(ctx);                                                                   // steps 1, 2
  // A non-empty TERMINAL variable replaces the command-line argument.
  if (const std::string t = environment_value(ctx, "TERMINAL"); !t.empty()) argument = t;  // 3
  define_start_slots(ctx);                                                                 // step 4
  resolve_definitions_folder(ctx);                                                  // step 5
  ctx.folders.NUSU = argument.empty() ? QUAL_USUR(ctx) : terminal_from_argument(argument);  // step 6
  if (ctx.folders.NUSU.empty()) ctx.folders.NUSU = "00";
  return ctx.folders.NUSU;
}

void set_print_lists(Context& ctx) {
  ctx.printing.ALISTIMP = {cp860("Atividade Rural "), cp860("Livro caixa     "), cp860("aNotações       ")};
  ctx.printing.NOMEMOD = {cp860("Rascunho      ")};
  ctx.printing.NOMECONT = {cp860("Form. Branco  ")};
  ctx.printing.NOMEPAGR = {cp860("Todas    "), cp860("página 1 "), cp860("página 2 ")};
  ctx.printing.NOMEUNI = {cp860("Folha única")};
  ctx.printing.NOMECON = {cp860("Individual  "), cp860("Vários      "), cp860("Todos       ")};
  ctx.printing.NOMEATV = {cp860("Ativi. no Brasil  "), cp860("Ativi. no Exterior")};
  ctx.printing.AQUEIT2 = {1, 1, 1};
  ctx.printing.AQUEIT3 = {3, 1, 1};
}

bool start_up(Context& ctx, const std::string& argument) {
  INICIOSIS(ctx, argument);  // steps 1 to 6
  // Worked out now, while DIRDEF still holds what was asked for; the note is shown after MOS_JAN.
  const bool dir2009_missing = !trim(ctx.folders.DIRDEF).empty() && !VERDIR(trim(ctx.folders.DIRDEF));
  if (!definitions_folder_writable(ctx)) return false;
  CRIACOR(ctx);       // step 7
  ctx.printing.ARQ_IMP = " ";  // step 8
  ctx.printing.NRO_VIAS = 1;
  ctx.printing.CVIAS = "1";
  ctx.declaration.DT_LC = ctx.clock.today();
  compose_colour_sets(ctx);
  if (!CONFIGURA(ctx, ctx.folders.NUSU)) return false;  // step 9
  // The installation values come from DEFINE's first row, and the table is closed again, with a
  // failed close reported.
  if (ABERTURA(ctx, Table::kDefine)) {  // step 10
    WorkArea& define = ctx.engine.area(kDefine);
    if (define.used() && define.go_top().is_ok() && !define.eof())
      load_row(ctx, define_binding(), ctx.installation, cp860("As definições gerais (DEFINE) não puderam ser lidas."));
    if (runtime::Status s = define.close(); !s)
      tell_write_failure(ctx, s, shown_path(define.path()), cp860("Não foi possível fechar o arquivo "));
  }
  // The rate text is rebuilt from what DEFINE gave: 5.25 becomes "5.2500".
  ctx.installation.CVALDOLAR = rate_text(ctx.installation.NVALDOLAR);
  // step 11
  ctx.folders.MOS_MENS = true;
  MOS_JAN(ctx, "ZEP2009");
  // Step 5's note on a missing DIR2009 went to the status line before the
  // start-up screen covered it; it is shown again where it can be read.
  if (dir2009_missing) {
    AVISOSN(ctx,
            MessageLines{"<Dir> " + trim(ctx.folders.DIRDEF) + cp860(" não encontrado."),
                         cp860("Assumiremos o default: ") + ctx.folders.ROTADEF},
            DialogKind::kOk);
  }
  if (trim(ctx.folders.ROTATIVID).empty()) {  // step 12: no folder stored (no row)
    ctx.folders.ROTATIVID = definitions_folder_text(ctx);
    store_working_folder(ctx);
  } else if (!VERDIR(trim(ctx.folders.ROTATIVID))) {
    AVISOSN(ctx, cp860("O diretório ") + trim(ctx.folders.ROTATIVID) + cp860(" não encontrado.Assumido o atual."),
            DialogKind::kOk);
    ctx.folders.ROTATIVID = definitions_folder_text(ctx);
    store_working_folder(ctx);
  }
  ctx.folders.ROTA = trim(ctx.folders.ROTATIVID);  // step 13
  // A missing DIRTRAB falls back to the working folder.
  if (!VERDIR(trim(ctx.folders.DIRTRAB))) ctx.folders.DIRTRAB = ctx.folders.ROTA;
  ctx.folders.LOCARQ = BAR_DIR(ctx.folders.ROTA);
  ctx.folders.LOCTRAB = BAR_DIR(trim(ctx.folders.DIRTRAB));
  ctx.folders.DIRORIG = ctx.folders.LOCARQ;
  // A restore stopped half-way is finished before any table of the folder opens.
  if (runtime::Status st = finish_restore(ctx, ctx.folders.LOCARQ); !st) note_failure(ctx, st);
  NTX(ctx);
  ctx.colours.colour_set = ctx.colours.CORNORM;
  if (WorkArea& config = ctx.engine.area(kConfig); config.used()) {  // step 14
    // Step 14 releases CONFIG, and a failed unlock is reported as a failed write.
    if (runtime::Status s = config.unlock(); !s)
      tell_write_failure(ctx, s, shown_path(config.path()), cp860("Não foi possível gravar a configuração em "));
  }
  ctx.folders.MOS_MENS = true;
  ctx.colours.colour_set = ctx.colours.CORNORM;
  FECHAJAN(ctx, 2);
  ctx.printing.NRO_VIAS = 1;
  ABERTURA(ctx, 0);                       // step 15
  register_working_folder(ctx);           // step 16
  // step 17
  ctx.choice.POSVER = ctx.choice.POSHOR = ctx.menu.OPCAO_1 = 1;
  ctx.folders.MOS_MENS = false;
  ctx.printing.TEM_LASER = 0;
  ctx.printing.STRING0 = ctx.printing.STRING1 = ctx.printing.STRING2 = ctx.printing.STRING3 = ctx.printing.STRING4 = "";
  // The printer row is copied only when CRIA_SEQ succeeds.
  if (CRIA_SEQ(ctx)) load_printer_row(ctx);  // step 18
  ctx.choice.MENSMENU.clear();                      // step 19
  // The print lists must be set before CREATEMAINMENU builds the "&Selecao" captions from them.
  set_print_lists(ctx);
  ctx.choice.POSVER = ctx.choice.POSHOR = 1;
  ABERTURA(ctx, Table::kZep909);  // step 20
  // A declaration save this or another workstation left unfinished is
  // completed before anything reads the working folder.
  if (StorageResult r = replay_journals(ctx); !r.ok() && r.outcome != StorageOutcome::kHeld) note_failure(ctx, r.why);
  return true;
}

}  // namespace zep
