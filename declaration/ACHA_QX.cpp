#include "declaration/ACHA_QX.h"

#include <algorithm>
#include <cctype>

#include "common/diagnostics.h"
#include "common/dialogs.h"
#include "common/messages.h"
#include "common/utilities.h"
#include "entry/compute/computation.h"
#include "entry/compute/saving.h"
#include "runtime/codepage/cp860.h"
#include "runtime/picture/picture.h"
#include "runtime/table/table.h"
#include "store/ROTIRUR.h"
#include "store/access.h"
#include "store/report.h"
#include "store/rows.h"
#include "store/tables.h"

namespace zep {

using runtime::Decimal;
using runtime::Value;
using runtime::codepage::cp860;
using runtime::table::FieldDesc;
using runtime::table::FieldType;
using runtime::table::OpenOptions;
using runtime::table::WorkArea;

namespace {

constexpr const char* kRegister = "IMP0909";
constexpr const char* kMain = "IMP0109";
constexpr std::size_t kDirdoirWidth = 40;  // ZEP909's DIRDOIR, C 40

std::string upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// The wait for a table the other program holds: "Ok" tries again, "Desiste"
// (or Esc) gives up.
bool wait_again(Context& ctx) {
  return ALERT(ctx, cp860("Aguardando outro Terminal carregar/salvar dados no QX"), {"&Ok", "&Desiste"}) == 1;
}

enum class Opened { kOpen, kMissing, kBusy, kFailed };

// Opens table `base` of `folder` (with its trailing "/") shared in work area
// 8, with its index file of the same name as the active order when the
// folder holds one, and selects the area. The other index files of the
// table are left alone.
Opened open_qx_table(Context& ctx, const std::string& folder, const char* base) {
  WorkArea& area = ctx.engine.area(kQxArea);
  (void)area.close();
  const std::optional<std::string> file = existing_file(folder + base + ".dbf");
  if (!file) return Opened::kMissing;
  for (;;) {
    const runtime::Status s = area.use(os_path(*file), OpenOptions{});
    if (s) break;
    if (s.code() == runtime::StatusCode::kLocked) {
      if (wait_again(ctx)) continue;
      return Opened::kBusy;
    }
    tell_open_failure(ctx, s, *file);
    return Opened::kFailed;
  }
  if (const std::optional<std::string> cdx = existing_file(folder + base + ".cdx")) {
    runtime::Result<int> order = area.open_index(os_path(*cdx));
    runtime::Status s = order ? area.set_order(*order) : order.status();
    if (!s) {
      (void)area.close();
      tell_open_failure(ctx, s, *cdx);
      return Opened::kFailed;
    }
  }
  ctx.engine.select(kQxArea);
  return Opened::kOpen;
}

// Puts the area on the row of `cpf`: by the CPF order when that is the one
// in force, else by reading the table through.
bool seek_cpf(WorkArea& area, const std::string& cpf) {
  if (area.order() > 0 && upper(trim(area.order_key())) == "CPF") {
    runtime::Result<bool> found = area.seek(Value(cpf));
    return found && *found;
  }
  for (runtime::Status s = area.go_top(); s && !area.eof(); s = area.skip(1))
    if (field_text(area, "CPF") == cpf) return true;
  return false;
}

const FieldDesc* field_of(WorkArea& area, std::string_view name) {
  const int i = area.field_index(name);
  return i < 0 ? nullptr : &area.fields()[static_cast<std::size_t>(i)];
}

std::string describe(const FieldDesc& f) {
  std::string d = std::string(1, static_cast<char>(f.type)) + " " + std::to_string(f.length);
  if (f.decimals > 0) d += "," + std::to_string(f.decimals);
  return d;
}

// Whether `value` can be written into the numeric field `name` of the open
// table; when not, the reason goes to `notes`.
bool number_fits(WorkArea& area, const char* table, const char* name, Decimal value,
                 std::vector<std::string>& notes) {
  const FieldDesc* f = field_of(area, name);
  if (f == nullptr) {
    notes.push_back(std::string(table) + cp860(" não tem o campo ") + name + cp860(": ") + name +
                    cp860(" não foi transferido."));
    return false;
  }
  if (f->type != FieldType::kNumeric && f->type != FieldType::kFloat) {
    notes.push_back(cp860("O campo ") + name + cp860(" de ") + table + " (" + describe(*f) +
                    cp860(") não é numérico: não foi transferido."));
    return false;
  }
  if (!value.fits(f->length, f->decimals)) {
    notes.push_back(cp860("O valor de ") + name + " (" + value.to_text(f->decimals) + cp860(") não cabe no campo de ") +
                    table + " (" + describe(*f) + cp860("): não foi transferido."));
    return false;
  }
  return true;
}

runtime::Status put_number(WorkArea& area, const char* name, Decimal value) {
  const FieldDesc* f = field_of(area, name);
  return area.put(name, Value(value.round(f != nullptr ? f->decimals : 2).to_double()));
}

std::string busy_note(const char* table) {
  return cp860("O arquivo ") + std::string(table) + cp860(" está em uso no QX2009: os dados nao foram transferidos para o QX.");
}

std::string write_note(const char* table, const runtime::Status& why) {
  return cp860("Não foi possível gravar em ") + std::string(table) + " (" + reason_text(why) +
         cp860("): os dados nao foram transferidos para o QX.");
}

// Opens a table of the found folder for the transfer; what kept it from
// opening is noted.
bool open_for_writing(Context& ctx, const std::string& folder, const char* table, std::vector<std::string>& notes) {
  switch (open_qx_table(ctx, folder, table)) {
    case Opened::kOpen:
      return true;
    case Opened::kBusy:
      notes.push_back(busy_note(table));
      return false;
    case Opened::kMissing:
    case Opened::kFailed:
      break;
  }
  notes.push_back(cp860("O arquivo ") + std::string(table) + cp860(" de ") + folder +
                  cp860(" não pôde ser aberto: os dados nao foram transferidos para o QX."));
  return false;
}

// Locks the current row of area 8 (5 seconds); a row not obtained is noted.
bool lock_row(Context& ctx, const char* table, std::vector<std::string>& notes) {
  ctx.engine.select(kQxArea);
  if (REC_LOCK(ctx, 5)) return true;
  notes.push_back(cp860("O contribuinte está sendo usado no QX2009 (") + std::string(table) +
                  cp860("): os dados nao foram transferidos para o QX."));
  return false;
}

// Step 4 to 6 of the transfer: the taxpayer's row of IMP0909.
void write_register(Context& ctx, const compute::Declaration& decl, const QxTransfer& plan, Decimal& use_passed_on,
                    std::vector<std::string>& notes) {
  if (!open_for_writing(ctx, plan.folder, kRegister, notes)) return;
  WorkArea& area = ctx.engine.area(kQxArea);
  if (!seek_cpf(area, decl.CPF)) {
    notes.push_back(cp860("O contribuinte não está mais em ") + std::string(kRegister) + cp860(" de ") + plan.folder +
                    cp860(": os dados nao foram transferidos para o QX."));
    return;
  }
  if (!lock_row(ctx, kRegister, notes)) return;
  runtime::Status s;
  // Only the time of use not passed on yet: the declaration's TEM_USO holds
  // every earlier session too.
  Decimal added = decl.TEM_USO - use_passed_on;
  if (added.is_negative()) added = Decimal();
  const Decimal use = Decimal::from_double(field_number(area, "TEM_USO")) + added;
  const bool use_written = number_fits(area, kRegister, "TEM_USO", use, notes);
  if (use_written) s = put_number(area, "TEM_USO", use);
  if (s && plan.simplified) {
    if (plan.leave_simplified) s = area.put("USAPADRAO", Value(std::string("N")));
    const bool losses = decl.I4_04 > Decimal() || decl.I5_08 > Decimal();
    if (s && field_of(area, "NOVO") != nullptr) s = area.put("NOVO", Value(std::string(losses ? "S" : "N")));
  }
  if (const FieldDesc* loczep = field_of(area, "LOCZEP"); s && loczep != nullptr) {
    const std::string folder = BAR_FORA(trim(ctx.folders.LOCARQ));
    if (loczep->type == FieldType::kChar && folder.size() <= loczep->length)
      s = area.put("LOCZEP", Value(folder));
    else
      notes.push_back(cp860("A pasta ") + folder + cp860(" não cabe no campo LOCZEP de ") + kRegister + " (" +
                      describe(*loczep) + cp860("): não foi transferida."));
  }
  const runtime::Status released = area.unlock();
  if (s) s = released;
  if (!s) {
    note_failure(ctx, s);
    notes.push_back(write_note(kRegister, s));
    return;
  }
  if (use_written) use_passed_on = decl.TEM_USO;
}

// Whether the index file of IMP0109 holds only the order we keep (its tag
// IMP0109), so that an appended row reaches every order of the file.
bool appending_keeps_index(Context& ctx, const std::string& folder, std::vector<std::string>& notes) {
  const std::optional<std::string> cdx = existing_file(folder + kMain + ".cdx");
  if (!cdx) return true;
  runtime::Result<std::vector<std::string>> tags = ctx.engine.index_tags(os_path(*cdx));
  if (tags && std::all_of(tags->begin(), tags->end(), [](const std::string& t) { return t == kMain; })) return true;
  if (!tags) note_failure(ctx, tags.status());
  notes.push_back(cp860("O índice ") + std::string(kMain) +
                  cp860(".cdx tem ordens que o ZEP2009 não mantém: o contribuinte não foi incluído em ") + kMain +
                  cp860(" e os resultados não foram transferidos."));
  return false;
}

// Step 7: the taxpayer's row of IMP0109, appended when missing.
void write_main(Context& ctx, const compute::Declaration& decl, const QxTransfer& plan,
                std::vector<std::string>& notes) {
  if (!open_for_writing(ctx, plan.folder, kMain, notes)) return;
  WorkArea& area = ctx.engine.area(kQxArea);
  const compute::TransferFigures t = compute::transfer_figures(decl.reg);
  const std::pair<const char*, Decimal> figures[] = {
      {"PREJRUR", t.PREJRUR}, {"I3_11", t.I3_11}, {"I13_06", t.I13_06}, {"EMPRUR", t.EMPRUR}, {"AMORUR", t.AMORUR}};
  // All of them or none: a row half written would tell the other program
  // a result that never was.
  bool all_fit = true;
  for (const auto& [name, value] : figures) all_fit = number_fits(area, kMain, name, value, notes) && all_fit;
  if (!all_fit) {
    notes.push_back(cp860("Nenhum resultado foi gravado em ") + std::string(kMain) + ".");
    return;
  }
  runtime::Status s;
  if (seek_cpf(area, decl.CPF)) {
    if (!lock_row(ctx, kMain, notes)) return;
  } else {
    if (!appending_keeps_index(ctx, plan.folder, notes)) return;
    ctx.engine.select(kQxArea);
    if (!ADD_REC(ctx, 5)) {
      notes.push_back(busy_note(kMain));
      return;
    }
    s = area.put("CPF", Value(decl.CPF));
  }
  for (const auto& [name, value] : figures)
    if (s) s = put_number(area, name, value);
  const runtime::Status released = area.unlock();
  if (s) s = released;
  if (!s) {
    note_failure(ctx, s);
    notes.push_back(write_note(kMain, s));
  }
}

}  // namespace

QxSearch find_taxpayer_in_qx(Context& ctx, std::string& folder) {
  CallFrame frame(ctx, "ACHA_QX", __LINE__, __FILE__);
  constexpr int kList = number(Table::kDiret);
  WorkArea& list = ctx.engine.area(kList);
  if (!list.used())
    if (const StoreStatus s = open_folder_list(ctx, Table::kDiret, false); !s) tell_user(ctx, s);
  for (runtime::Status s = list.used() ? list.go_top() : runtime::Status::not_found("");
       s && !list.eof(); s = list.skip(1)) {
    const std::string dir = trim(field_text(list, "DIRETOR"));
    if (dir.empty()) continue;
    const std::string with_bar = BAR_DIR(dir);
    ctx.declaration.DIRDOIR = with_bar.size() <= kDirdoirWidth ? with_bar : std::string();
    if (!VERDIR(dir)) continue;
    const std::uint32_t row = list.recno();
    const Opened opened = open_qx_table(ctx, with_bar, kRegister);
    (void)list.go_to(row);
    if (opened == Opened::kBusy) return QxSearch::kBusy;
    if (opened != Opened::kOpen) continue;
    if (seek_cpf(ctx.engine.area(kQxArea), ctx.declaration.CPF)) {
      folder = with_bar;
      ctx.engine.select(kQxArea);
      return QxSearch::kFound;
    }
    (void)ctx.engine.area(kQxArea).close();
  }
  AVISOSN(ctx,
          cp860("Atenção! O contribuinte ") + runtime::picture::format(Value(ctx.declaration.CPF), "@R 999.999.999-99") +
              cp860(" não foi localizado nos diretórios.  ") +
              "Alguns dados do ZEP necessitam ser transferidos para o QX2009. Selecione" +
              cp860("a opção 'diretórios do QX2009' acima e informe os diretórios do QX2009  "),
          DialogKind::kOk);
  MENS(ctx);
  return QxSearch::kNotFound;
}

bool ACHA_QX(Context& ctx) {
  std::string folder;
  return find_taxpayer_in_qx(ctx, folder) == QxSearch::kFound;
}

QxTransfer prepare_qx_transfer(Context& ctx, compute::Declaration& decl) {
  QxTransfer plan;
  const int selected = ctx.engine.selected();
  ctx.declaration.CPF = decl.CPF;
  plan.search = find_taxpayer_in_qx(ctx, plan.folder);
  // The folder found, or the last one tried.
  decl.reg.DIRDOIR = ctx.declaration.DIRDOIR;
  WorkArea& area = ctx.engine.area(kQxArea);
  if (plan.search == QxSearch::kFound) plan.simplified = trim(field_text(area, "USAPADRAO")) == "S";
  // Nothing of the other program's stays open while the user reads.
  (void)area.close();
  ctx.engine.select(selected);
  if (plan.search != QxSearch::kFound) return plan;
  const std::string opta_before = decl.OPTA_ANT;
  const Decimal losses_before = decl.I4_04;
  decl.OPTA_ANT = "N";
  if (plan.simplified && (decl.I5_08 > Decimal() || decl.I4_04 > Decimal())) {
    const MessageLines question = {"Para poder compensar o prejuizo de anos anteriores",
                                   "ou no ano de 2008 e compensar em anos posteriores ",
                                   "nao pode ser feita em uma declaracao simplificada.",
                                   "Se manter a declaracao como esta, simplificada, os",
                                   "prejuizos serao zerados ao mudar. Mantem?"};
    if (AVISOSN(ctx, question, DialogKind::kYesNo) == 'S') {
      decl.OPTA_ANT = "S";
      decl.I4_04 = Decimal();
      decl.I5_08 = Decimal();
    } else {
      plan.leave_simplified = true;
    }
  }
  // Lines 05 to 10 follow I4_04 and OPTA_ANT: what is stored and what the
  // other program receives must be the same declaration.
  if (decl.OPTA_ANT != opta_before || decl.I4_04 != losses_before) compute::compute_page3(decl);
  return plan;
}

QxOutcome transfer_to_qx(Context& ctx, const compute::Declaration& decl, const QxTransfer& plan,
                         Decimal& use_passed_on) {
  CallFrame frame(ctx, "ACHA_QX", __LINE__, __FILE__);
  QxOutcome out;
  const int selected = ctx.engine.selected();
  switch (plan.search) {
    case QxSearch::kNotFound:  // ACHA_QX has said so
      out.not_transferred.push_back(cp860(kNotTransferred));
      return out;
    case QxSearch::kBusy:
      out.not_transferred.push_back(cp860(kNotTransferred));
      break;
    case QxSearch::kFound:
      write_register(ctx, decl, plan, use_passed_on, out.not_transferred);
      write_main(ctx, decl, plan, out.not_transferred);
      (void)ctx.engine.area(kQxArea).close();
      break;
  }
  ctx.engine.select(selected);
  out.transferred = out.not_transferred.empty();
  if (!out.transferred) ALERT(ctx, out.not_transferred);
  return out;
}

}  // namespace zep
