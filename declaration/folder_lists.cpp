#include "declaration/folder_lists.h"

#include "common/diagnostics.h"
#include "common/dialogs.h"
#include "common/messages.h"
#include "common/utilities.h"
#include "common/windows.h"
#include "entry/EDITRUR.h"
#include "entry/list_keys.h"
#include "entry/list_run.h"
#include "runtime/codepage/cp860.h"
#include "runtime/table/table.h"
#include "store/ROTIRUR.h"
#include "store/access.h"
#include "store/report.h"
#include "store/rows.h"
#include "store/settings.h"
#include "store/tables.h"

namespace zep {

using runtime::Value;
using runtime::codepage::cp860;
using runtime::form::Verdict;
using runtime::table::WorkArea;

namespace {

constexpr int kList = number(Table::kDirar);
constexpr int kRegister = number(Table::kZep909);
constexpr int kWindowSlot = 4;
constexpr std::size_t kDirdoirWidth = 40;  // ZEP909's DIRDOIR holds the folder with its "/"

// The list's work area, opened when it is not.
WorkArea* folder_list(Context& ctx, Table table) {
  WorkArea& area = ctx.engine.area(number(table));
  if (!area.used())
    if (const StoreStatus s = open_folder_list(ctx, table, false); !s) {
      tell_user(ctx, s);
      return nullptr;
    }
  ctx.engine.select(area.number());
  return &area;
}

// Writes text fields of the list's current row, which this workstation has
// locked, and lets the lock go. False, with the user told, when that fails.
bool write_row(Context& ctx, WorkArea& list, std::initializer_list<std::pair<const char*, std::string>> values) {
  runtime::Status s;
  for (const auto& [field, text] : values)
    if (s) s = list.put(field, Value(text));
  const runtime::Status released = list.unlock();
  if (s) s = released;
  if (s) return true;
  tell_write_failure(ctx, s, shown_path(list.path()), cp860("Não foi possível gravar a lista de pastas "));
  return false;
}

// ROTATIVID into the terminal's CONFIG row, under its record lock.
void store_working_folder(Context& ctx) {
  WorkArea& config = ctx.engine.area(number(Table::kConfig));
  if (!config.used() && !ABERTURA(ctx, Table::kConfig)) return;
  ctx.engine.select(config.number());
  runtime::Result<bool> found = config.seek(Value(ctx.folders.NUSU));
  if (!found || !*found) return;
  store_row(ctx, working_folder_binding(), ctx.folders, cp860("A pasta de trabalho do terminal não foi gravada."));
}

// "SEL." and "Drive e diretório" of the working-folder list.
class WorkingFolderChecks final : public ListKeys {
 public:
  std::optional<Verdict> check(ListRun& run, const std::string& field, Value& value) override {
    Context& ctx = run.ctx();
    std::string* text = std::get_if<std::string>(&value);
    if (!text) return std::nullopt;
    if (field == "SELEC") {
      if (*text == "S") {
        // The row's own folder: on the append row there is none yet.
        const std::uint32_t row = run.browse() != nullptr ? run.browse()->record() : run.area().recno();
        if (row == 0) {
          MENS(ctx, 11, cp860("E necessário preencher o nome do diretório"));
          return Verdict(false);
        }
        (void)run.area().go_to(row);
        if (run.services().select_working_folder)
          run.services().select_working_folder(trim(field_text(run.area(), "DIRETOR")));
        return Verdict(true);
      }
      if (*text == "N" || *text == " ") return Verdict(true);
      MENS(ctx, 11, cp860("Digite (S)im ou (N)ão "));
      return Verdict(false);
    }
    if (field == "DIRETOR") {
      const std::string folder = trim(*text);
      if (folder.empty()) {
        MENS(ctx, 11, cp860("E necessário preencher o nome do diretório"));
        return Verdict(false);
      }
      return Verdict(ESPCIF(ctx, folder) && CRI_NDIR(ctx, folder, "ZEP2009"));
    }
    return std::nullopt;
  }
};

// What the two folder lists share.
ListSpec folder_list_spec(std::vector<runtime::browse::Column> columns) {
  ListSpec s;
  s.columns = std::move(columns);
  s.append_row = true;
  s.deletable = true;
  s.help_key = true;
  s.keys = {insert_key()};
  return s;
}

// The framed window of a list editor with its heading lines, the list run,
// the window closed.
void run_list(Context& ctx, WorkArea& list, const ListSpec& shape, int bottom, int right,
              std::initializer_list<const char*> heading, ListServices& services) {
  const int colour = runtime::terminal::parse_colour(ctx.colours.COR_1_CLI).value_or(7);
  DEFINEJAN(ctx, kWindowSlot, colour, colour, colour, 7, 18, bottom, right, WindowKind::kFramedEdge);
  ABREJAN(ctx, kWindowSlot);
  int row = 2;
  for (const char* line : heading) ESCRLCOL(ctx, kWindowSlot, row++, 2, cp860(line));
  ctx.engine.select(list.number());
  (void)list.go_top();
  (void)EDITA(ctx, shape, services);
  FECHAJAN(ctx, kWindowSlot);
}

}  // namespace

ListSpec working_folders_list() {
  // Folder paths keep their case: on this system "/dados" and "/DADOS" are
  // two folders.
  ListSpec s = folder_list_spec({{.heading = "SEL.", .field = "SELEC", .picture = "@!"},
                                 {.heading = cp860("Drive e diretório"), .field = "DIRETOR"}});
  s.mode = 14;
  s.top = 11, s.left = 18, s.bottom = 21, s.right = 65;
  s.enter_last = 1;
  s.enter_wraps = false;  // Enter stays in the folder column
  s.keys.push_back(std::make_shared<WorkingFolderChecks>());
  return s;
}

ListSpec qx_folders_list() {
  ListSpec s = folder_list_spec({{.heading = cp860("Drive e diretório do QX2009 "), .field = "DIRETOR"}});
  s.mode = 15;
  s.top = 12, s.left = 18, s.bottom = 22, s.right = 59;
  return s;
}

bool MUDADIR(Context& ctx, const std::string& folder) {
  CallFrame frame(ctx, "MUDADIR", __LINE__, __FILE__);
  const std::string dir = BAR_FORA(trim(folder));
  if (!VERDIR(dir) && !CRI_NDIR(ctx, dir, " ZEP2009")) return false;
  // The register's layout lives in the working folder: open it as if this
  // folder were that one.
  const std::string working = ctx.folders.LOCARQ;
  ctx.folders.LOCARQ = BAR_DIR(dir);
  const bool opened = ABERTURA(ctx, Table::kZep909);
  ctx.folders.LOCARQ = working;
  if (!opened) return false;
  WorkArea& reg = ctx.engine.area(kRegister);
  ctx.engine.select(kRegister);
  (void)reg.set_order(1);
  runtime::Result<bool> found = reg.seek(Value(ctx.declaration.CPF));
  if (found && *found)
    ctx.declaration.NOMECONTR = field_text(reg, "NOMECONTR");
  else
    (void)reg.go_top();
  (void)reg.set_order(2);
  close_message_window(ctx);
  return true;
}

namespace {

enum class Switch { kDone, kRowHeld, kFailed };

// TROCASIM's work. In mode 1 the chosen row is locked before any other row
// is touched: when another program holds it, the list stays as it was.
Switch mark_row(Context& ctx, int mode) {
  WorkArea* found = folder_list(ctx, Table::kDirar);
  if (found == nullptr) return Switch::kFailed;
  WorkArea& list = *found;
  std::uint32_t chosen = list.eof() ? 0 : list.recno();
  if (mode == 1) {
    runtime::Result<std::uint32_t> rows = list.reccount();
    if (chosen == 0 && rows && *rows == 0) {
      if (!ADD_REC(ctx, 5)) return Switch::kRowHeld;
    } else {
      if (chosen == 0 || !list.go_to(chosen)) return Switch::kFailed;
      if (!REC_LOCK(ctx, 5)) return Switch::kRowHeld;
    }
    chosen = list.recno();
    std::string folder = trim(field_text(list, "DIRETOR"));
    if (folder.empty()) folder = definitions_folder_text(ctx);
    if (!write_row(ctx, list, {{"SELEC", "S"}, {"DIRETOR", folder}})) return Switch::kFailed;
    ctx.folders.ROTATIVID = folder;
    ctx.folders.ROTA = folder;
    ctx.folders.LOCARQ = BAR_DIR(folder);
  }
  for (runtime::Status s = list.go_top(); s && !list.eof(); s = list.skip(1))
    if (list.recno() != chosen && trim(field_text(list, "SELEC")) == "S" && REC_LOCK(ctx, 5))
      if (!write_row(ctx, list, {{"SELEC", "N"}})) break;  // told; the other marks stay as they are
  if (chosen != 0) (void)list.go_to(chosen);
  if (mode == 1) CORRECAO(ctx);
  ctx.folders.LOCARQ = BAR_DIR(trim(ctx.folders.ROTATIVID));
  MUDADIR(ctx, ctx.folders.LOCARQ);
  store_working_folder(ctx);
  ctx.engine.select(kList);
  return Switch::kDone;
}

// A taxpayer found in `folder`, whose row of the folder list another
// program holds: that folder cannot become the working folder now.
void tell_folder_busy(Context& ctx, const std::string& folder) {
  close_message_window(ctx);
  AVISOSN(ctx,
          MessageLines{cp860("Este contribuinte está cadastrado na pasta"), folder,
                       cp860("que não pôde passar a ser a pasta de trabalho:"),
                       cp860("a lista de pastas deste terminal está em uso em outro programa."),
                       cp860("Tente de novo em instantes. Nada foi gravado.")},
          DialogKind::kOk);
}

}  // namespace

bool TROCASIM(Context& ctx, int mode) {
  CallFrame frame(ctx, "TROCASIM", __LINE__, __FILE__);
  return mark_row(ctx, mode) == Switch::kDone;
}

bool seek_taxpayer_name(WorkArea& reg, const std::string& name) {
  (void)reg.set_order(reg.order_count() >= 2 ? 2 : 1);
  const std::string wanted = runtime::codepage::upper(trim(name));
  runtime::Result<bool> found = reg.seek(Value{wanted}, true);
  // The seek matches on the length typed: "ANA" finds "ANA MARIA".
  return found && *found && !reg.eof() && runtime::codepage::upper(trim(field_text(reg, "NOMECONTR"))) == wanted;
}

Elsewhere BUSCA_OUTRO(Context& ctx, const std::string& value, SearchBy by, bool switch_folder) {
  CallFrame frame(ctx, "BUSCA_OUTRO", __LINE__, __FILE__);
  const std::string working = ctx.folders.LOCARQ;
  const std::string kept_cpf = ctx.declaration.CPF;
  bool taken = false;
  Elsewhere answer = Elsewhere::kNotFound;
  if (WorkArea* list = folder_list(ctx, Table::kDirar)) {
    for (runtime::Status s = list->go_top(); s && !list->eof(); s = list->skip(1)) {
      const std::string folder = trim(field_text(*list, "DIRETOR"));
      if (folder.empty() || BAR_DIR(folder) == working || !existing_file(BAR_DIR(folder) + "ZEP909.dbf")) continue;
      const std::uint32_t row = list->recno();
      const bool opened = MUDADIR(ctx, folder);
      ctx.engine.select(kList);
      (void)list->go_to(row);
      if (!opened) continue;
      WorkArea& reg = ctx.engine.area(kRegister);
      bool found = false;
      if (by == SearchBy::kName) {
        found = seek_taxpayer_name(reg, value);
      } else {
        (void)reg.set_order(1);
        runtime::Result<bool> seek = reg.seek(Value(value));
        found = seek && *seek;
      }
      if (!found) continue;
      const std::string cpf = field_text(reg, "CPF");
      ctx.declaration.NOMECONTR = field_text(reg, "NOMECONTR");
      ctx.declaration.CPF = cpf;
      if (!switch_folder) {
        taken = true;
        answer = Elsewhere::kFound;
        break;
      }
      const Switch switched = mark_row(ctx, 1);
      if (switched == Switch::kDone) {
        (void)reg.set_order(1);
        (void)reg.seek(Value(cpf));
        ctx.engine.select(kRegister);
        return Elsewhere::kFound;
      }
      // The taxpayer exists there: never offered as a new one here.
      answer = Elsewhere::kFolderBusy;
      if (switched == Switch::kRowHeld) tell_folder_busy(ctx, folder);
      break;
    }
  }
  // The working folder's register again; MUDADIR names the taxpayer it
  // stands on, which must not replace the one found.
  const std::string found_cpf = ctx.declaration.CPF, found_name = ctx.declaration.NOMECONTR;
  if (!taken) ctx.declaration.CPF = kept_cpf;
  MUDADIR(ctx, working);
  if (taken) {
    ctx.declaration.CPF = found_cpf;
    ctx.declaration.NOMECONTR = found_name;
  } else {
    ctx.declaration.NOMECONTR = std::string(47, ' ');
  }
  (void)ctx.engine.area(kRegister).set_order(1);
  ctx.engine.select(kRegister);
  return answer;
}

void MOS_DIR(Context& ctx) {
  CallFrame frame(ctx, "MOS_DIR", __LINE__, __FILE__);
  WorkArea* list = folder_list(ctx, Table::kDirar);
  if (list == nullptr) return;
  ListServices services;
  services.select_working_folder = [&ctx](const std::string&) { TROCASIM(ctx, 1); };
  run_list(ctx, *list, working_folders_list(), 23, 65,
           {"Escreva a lista dos diretórios onde poderá ter", "informações para o ZEP2009 procurar.Marque com",
            "a letra S na coluna SEL o diretório atual.    "},
           services);
}

void edit_qx_folders(Context& ctx) {
  CallFrame frame(ctx, "edit_qx_folders", __LINE__, __FILE__);
  WorkArea* list = folder_list(ctx, Table::kDiret);
  if (list == nullptr) return;
  ListServices services;
  services.check = [&ctx](std::string_view field, Value& value) {
    const std::string* text = std::get_if<std::string>(&value);
    if (field != "DIRETOR" || text == nullptr) return Verdict(true);
    const std::string folder = BAR_FORA(trim(*text));
    if (trim(*text).empty()) return Verdict(true);
    if (!ESPCIF(ctx, folder)) return Verdict(false);
    if (BAR_DIR(folder).size() > kDirdoirWidth) {
      ALERT(ctx, cp860("A pasta ") + folder + cp860(" é longa demais: com a barra final ela precisa caber nos ") +
                     std::to_string(kDirdoirWidth) + cp860(" caracteres do diretório do QX (DIRDOIR)."));
      return Verdict(false);
    }
    return Verdict(true);
  };
  // The window ends on the screen's last row.
  run_list(ctx, *list, qx_folders_list(), 24, 59,
           {"Escreva a lista dos diretórios do QX2009", "onde o ZEP2009 deve procurar para gravar",
            "os  dados  calculados  e  que  devem ser", "transportados para a declaracão         "},
           services);
}

void working_folders_command(Context& ctx, CommandCall&) { MOS_DIR(ctx); }

void qx_folders_command(Context& ctx, CommandCall&) { edit_qx_folders(ctx); }

}  // namespace zep
