/*
 * Connects field names to the declaration's storage and describes each field. A one-time build
 * reads the table layouts: ZEP109 and ZEP909 give the declaration fields, and the list tables give
 * the captioned list amounts, each with a caption for messages. find_field, get_field and
 * set_field resolve a name, without regard to case, to a monthly cell of REND_RURAL, a herd cell
 * or a named member through a Slot. check_fit, check_fits and check_before_save test numeric
 * values against each field's width and decimals and build messages that quote the allowed range.
 * MonthlyTable keeps its cells to the cent.
 */
#include "entry/compute/declaration.h"

#include <cctype>
#include <deque>
#include <string>

#include "runtime/picture/picture.h"
#include "store/tables.h"

namespace zep::compute {
namespace {

using runtime::Status;
using enum Record;

// What a message calls a field (UTF-8). The monthly cells and the herd's
// counts are named by their month, species and column below; a field named
// nowhere is called by its name.
struct Caption {
  Record record;
  const char* name;
  const char* caption;
};
// fill looks names up here by exact match; each entry is keyed by record and name.
constexpr Caption kCaptions[] = {
    {kMain, "CPF", "CPF"},
    {kMain, "ATV_EXTER", "Local da atividade"},
    {kMain, "I4_01", "Linha 01 - Receita Bruta Total"},
    {kMain, "I4_02", "Linha 02 - Despesas de Custeio e Investimentos"},
    {kMain, "I4_03", "Linha 03 - Resultado I"},
    {kMain, "I4_04", "Linha 04 - Prejuízo de Exercício Anterior"},
    {kMain, "I4_05", "Linha 05 - Resultado após a Compensação do Prejuízo"},
    {kMain, "I4_06", "Linha 06 - Opção pelo arbitramento sobre a Receita Bruta"},
    {kMain, "I4_07", "Linha 07 - Resultado tributável"},
    {kMain, "I5_08", "Linha 08 - Prejuizo a compensar (linha 07)"},
    {kMain, "I5_09", "Linha 09 - Receita recebida em 2008 de vendas p/entrega futura"},
    {kMain, "I5_10", "Linha 10 - Adiantamento até 2007 de produtos entregues em 2008"},
    {kMain, "I6_10", "Linha 10 - Apuração do resultado"},
    {kMain, "TEM_USO", "Tempo de uso"},
    {kMain, "OPTA", "Opção pelo arbitramento"},
    {kMain, "OPTA_ANT", "Declaração simplificada"},
    {kMain, "SO_TOTAL", "Só Totais"},
    {kRegister, "CPF", "CPF"},
    {kRegister, "NOMECONTR", "Nome do Contribuinte"},
    {kRegister, "ESTATUS", "Status"},
    {kRegister, "I5_09", "Linha 09 - Receita recebida em 2008 de vendas p/entrega futura"},
    {kRegister, "I6_10", "Linha 10 - Apuração do resultado"},
    {kRegister, "DIRDOIR", "Diretório do QX"},
    {kRegister, "SO_TOTAL", "Só Totais"},
    {kRegister, "TRIB_EX", "Resultado tributável no exterior"},
    {kRegister, "NTRIB_EX", "Resultado não tributável no exterior"},
    {kRegister, "PREJU_EX", "Prejuízo de exercício anterior no exterior"},
    {kRegister, "DIVAD_EX", "Dívidas contraídas em 2008 no exterior"},
    {kRegister, "DIVPG_EX", "Dívidas pagas em 2008 no exterior"},
    {kRegister, "TRIB_BR", "Resultado tributável no Brasil"},
    {kRegister, "NTRIB_BR", "Resultado não tributável no Brasil"},
    {kRegister, "PREJU_BR", "Prejuízo de exercício anterior no Brasil"},
    {kRegister, "DIVAD_BR", "Dívidas contraídas em 2008 no Brasil"},
    {kRegister, "DIVPG_BR", "Dívidas pagas em 2008 no Brasil"},
    // The amounts of the lists.
    {kProperties, "I2_04", "% Part"},
    {kProperties, "RECEXT", "Rec.moeda País"},
    {kProperties, "DESEXT", "Des.moeda País"},
    {kProperties, "VALUSE", "Valor US$"},
    {kProperties, "RESUS", "Resultado US$"},
    {kProperties, "OPC20US", "Opc.20% em US$"},
    {kProperties, "OPC20RS", "Opc.20% em R$"},
    {kAssets, "I8_2", "Valor R$"},
    {kDebts, "I9_2", "Dívidas contraídas até 2007"},
    {kDebts, "I9_3", "Dívidas contraídas em 2008"},
    {kDebts, "I9_4", "Pago em 2008"},
    {kDebts, "I9_5", "Contr. em 2007"},
    {kCashBook, "VALOR", "Valor"},
};

constexpr const char* kMonths[] = {"Janeiro", "Fevereiro", "Março",    "Abril",   "Maio",     "Junho",
                                   "Julho",   "Agosto",    "Setembro", "Outubro", "Novembro", "Dezembro"};
constexpr const char* kSpecies[] = {"Asininos, Equinos e Muares", "Bovinos e Bufalinos", "Caprinos e Ovinos",
                                    "Suinos", "Outros", "Outros (2)"};
// Same order as kCodes in herd_slot, whose index is cast to Species, so captions and slots name
// the same species.
constexpr const char* kSpeciesCodes[] = {"A", "B", "C", "S", "V1", "V2"};
constexpr const char* kHerdColumns[] = {"estoque inicial", "compras no ano", "nascidos no ano", "consumo e perdas",
                                        "vendas no ano"};

// The tables each record's fields come from.
struct RecordTable {
  Record record;
  Table table;
};
// ZEP109 precedes ZEP909, so the declaration list holds the main fields first.
constexpr RecordTable kRecordTables[] = {{kMain, Table::kZep109},   {kRegister, Table::kZep909},
                                         {kProperties, Table::kZep209}, {kAssets, Table::kZep309},
                                         {kDebts, Table::kZep409},  {kCashBook, Table::kZep509}};

bool same_name(std::string_view a, std::string_view b);
bool monthly_cell(std::string_view name, int& month, Column& column);

// The fields as the layouts of store/tables.h give them, with their captions.
struct Fields {
  std::vector<FieldInfo> declaration;   // ZEP109, then ZEP909
  std::vector<FieldInfo> list_amounts;  // the captioned amounts of the lists
  // A deque keeps earlier strings in place as new ones are added, so the c_str pointers held by
  // the FieldInfos stay valid.
  std::deque<std::string> made;         // captions made from a month or a herd cell
};

// Filled once, in place: the infos point into `made`.
void fill(Fields& out) {
  {
    // Looks in kCaptions first. It then builds names for monthly cells, e.g. "Receitas de Março",
    // and for herd cells, e.g. "Rebanho, Bovinos e Bufalinos: vendas no ano". Otherwise it falls
    // back to the field's own name.
    const auto caption = [&out](Record record, const char* name) -> const char* {
      for (const Caption& c : kCaptions)
        if (c.record == record && std::string_view(c.name) == name) return c.caption;
      int month;
      Column column;
      if (record == kMain && monthly_cell(name, month, column))
        return out.made
            .emplace_back(std::string(column == Column::kReceipts ? "Receitas de " : "Despesas de ") +
                          kMonths[month - 1])
            .c_str();
      const std::string_view n = name;
      if (record == kMain && n.size() >= 5 && n.substr(0, 3) == "I7_" && n[3] >= '1' && n[3] <= '5')
        for (std::size_t s = 0; s < 6; ++s)
          if (n.substr(4) == kSpeciesCodes[s])
            return out.made
                .emplace_back(std::string("Rebanho, ") + kSpecies[s] + ": " + kHerdColumns[n[3] - '1'])
                .c_str();
      return name;
    };
    for (const RecordTable& rt : kRecordTables) {
      for (const FieldSpec& s : layout_of(rt.table).fields) {
        // loaded is false only for the register's I5_09 and I6_10, so check_fits tests those
        // amounts once.
        const FieldInfo info{s.name, s.type, s.length, s.decimals, rt.record,
                             // The register's I5_09 and I6_10 are the declaration's.
                             !(rt.record == kRegister && (std::string_view(s.name) == "I5_09" ||
                                                          std::string_view(s.name) == "I6_10")),
                             caption(rt.record, s.name)};
        if (rt.record == kMain || rt.record == kRegister) {
          out.declaration.push_back(info);
        } else {
          // A list field is kept only when kCaptions names it for that record; other list columns
          // are left out.
          for (const Caption& c : kCaptions)
            if (c.record == rt.record && std::string_view(c.name) == s.name) out.list_amounts.push_back(info);
        }
      }
    }
  }
}

const Fields& fields() {
  static Fields f;
  // Initialising a function-local static runs fill exactly once, even with concurrent first calls.
  static const bool filled = (fill(f), true);
  (void)filled;
  return f;
}

// ASCII comparison that ignores case, so "i4_01" finds I4_01.
bool same_name(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

// I3_<mm>O<R|D>: the month (1 to 12) and column; false for other names.
bool monthly_cell(std::string_view name, int& month, Column& column) {
  // "I3_03OR" gives month 3, receipts; "I3_13OD" fails on the month and "I3_03OX" on the column
  // letter.
  if (name.size() != 7 || !same_name(name.substr(0, 3), "I3_") || !same_name(name.substr(5, 1), "O")) return false;
  if (!std::isdigit(static_cast<unsigned char>(name[3])) || !std::isdigit(static_cast<unsigned char>(name[4]))) return false;
  month = (name[3] - '0') * 10 + (name[4] - '0');
  const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(name[6])));
  if (month < 1 || month > 12 || (c != 'R' && c != 'D')) return false;
  column = c == 'R' ? Column::kReceipts : Column::kExpenses;
  return true;
}

// Where a field's working value lives (monthly cells aside).
using Slot = std::variant<std::monostate, std::string*, Decimal*, bool*>;

Slot herd_slot(Declaration& d, std::string_view name) {
  static constexpr const char* kCodes[] = {"A", "B", "C", "S", "V1", "V2"};
  // E.g. "I7_5B" is column 5 (sales) of species index 1. "I7_V1" fails here because 'V' is not a
  // column digit, and is found in the named list instead.
  if (name.size() < 5 || !same_name(name.substr(0, 3), "I7_") || name[3] < '1' || name[3] > '5') return {};
  for (std::size_t s = 0; s < 6; ++s)
    if (same_name(name.substr(4), kCodes[s])) return &d.herd.at(name[3] - '0', static_cast<Species>(s));
  return {};
}

Slot slot(Declaration& d, Record record, std::string_view name) {
  // ATV_EXTER is the one name stored in both records; every other name resolves the same whichever
  // record is asked.
  if (same_name(name, "ATV_EXTER")) return record == kMain ? &d.ATV_EXTER : &d.reg.ATV_EXTER;
  if (Slot h = herd_slot(d, name); !std::holds_alternative<std::monostate>(h)) return h;
  TaxpayerRegister& r = d.reg;
  const std::pair<const char*, Slot> named[] = {
      {"CPF", &d.CPF},           {"I4_01", &d.I4_01},        {"I4_02", &d.I4_02},
      {"I4_03", &d.I4_03},       {"I4_04", &d.I4_04},        {"I4_05", &d.I4_05},
      {"I4_06", &d.I4_06},       {"I4_07", &d.I4_07},        {"I5_08", &d.I5_08},
      {"I5_09", &d.I5_09},       {"I5_10", &d.I5_10},        {"I6_10", &d.I6_10},
      {"I7_V1", &d.I7_V1},       {"I7_V2", &d.I7_V2},        {"TEM_USO", &d.TEM_USO},
      {"TAM_USO", &d.TAM_USO},   {"OPTA", &d.OPTA},          {"OPTA_ANT", &d.OPTA_ANT},
      {"SO_TOTAL", &d.SO_TOTAL}, {"NOMECONTR", &r.NOMECONTR}, {"IMPRE", &r.IMPRE},
      {"ESTATUS", &r.ESTATUS},   {"DIRDOIR", &r.DIRDOIR},    {"TRIB_EX", &r.TRIB_EX},
      {"NTRIB_EX", &r.NTRIB_EX}, {"PREJU_EX", &r.PREJU_EX},  {"DIVAD_EX", &r.DIVAD_EX},
      {"DIVPG_EX", &r.DIVPG_EX}, {"TRIB_BR", &r.TRIB_BR},    {"NTRIB_BR", &r.NTRIB_BR},
      {"PREJU_BR", &r.PREJU_BR}, {"DIVAD_BR", &r.DIVAD_BR},  {"DIVPG_BR", &r.DIVPG_BR},
      {"CONV", &r.CONV},
  };
  for (const auto& [n, s] : named)
    if (same_name(name, n)) return s;
  return {};
}

// The field's range as a message shows it: "-99.999.999,99 a 999.999.999,99".
std::string field_range(const FieldInfo& f) {
  // The width counts the point and decimals. For N 12,2 that leaves nine integer digits, so the
  // template is "999,999,999.99". The least value gives up one digit for the sign, -99999999.99,
  // and @E swaps the separators in the text.
  const int int_digits = f.decimals > 0 ? f.width - f.decimals - 1 : f.width;
  std::string tmpl;
  for (int i = 0; i < int_digits; ++i) {
    if (i > 0 && (int_digits - i) % 3 == 0) tmpl += ',';
    tmpl += '9';
  }
  if (f.decimals > 0) tmpl += "." + std::string(static_cast<std::size_t>(f.decimals), '9');
  const std::string nines(static_cast<std::size_t>(int_digits), '9');
  const std::string frac = f.decimals > 0 ? "." + std::string(static_cast<std::size_t>(f.decimals), '9') : "";
  const Decimal most = *Decimal::parse(nines + frac);
  // A single integer digit leaves no room for a sign, so the least value is 0.
  const Decimal least = int_digits > 1 ? -*Decimal::parse(nines.substr(1) + frac) : Decimal();
  auto shown = [&](Decimal v) {
    std::string s = runtime::picture::format(v, "@E " + tmpl);
    // Drops the picture's leading blanks so the range reads compactly.
    return s.substr(s.find_first_not_of(' '));
  };
  return shown(least) + " a " + shown(most);
}

}  // namespace

// --- MonthlyTable

Decimal MonthlyTable::amount(int month, Column column) const {
  // No range check: callers pass months 1 to 12.
  return cells_[static_cast<std::size_t>(month - 1)][static_cast<std::size_t>(column)];
}

void MonthlyTable::set_amount(int month, Column column, Decimal value) {
  // Rounding on store means a cell never holds more than two decimals.
  cells_[static_cast<std::size_t>(month - 1)][static_cast<std::size_t>(column)] = value.round(2);
}

std::string MonthlyTable::text(int month, Column column) const {
  return runtime::picture::format(amount(month, column), kPicture);
}

runtime::Status MonthlyTable::set_text(int month, Column column, std::string_view shown) {
  // Reads the text with the same picture used to show it; on failure the cell is unchanged.
  const std::optional<Decimal> v = runtime::picture::read_number(shown, runtime::picture::Picture::parse(kPicture));
  if (!v) return Status::invalid("Valor inválido: " + std::string(shown));
  set_amount(month, column, *v);
  return Status::ok();
}

// --- Fields

std::span<const FieldInfo> declaration_fields() { return fields().declaration; }

const FieldInfo* find_field(Record record, std::string_view name) {
  for (const FieldInfo& f : fields().declaration)
    if (f.record == record && same_name(f.name, name)) return &f;
  for (const FieldInfo& f : fields().list_amounts)
    if (f.record == record && same_name(f.name, name)) return &f;
  return nullptr;
}

std::optional<FieldValue> get_field(const Declaration& d, Record record, std::string_view name) {
  // Only the declaration and register records have values here; list fields are described but not
  // stored in a Declaration.
  if (record != kMain && record != kRegister) return std::nullopt;
  if (find_field(record, name) == nullptr) return std::nullopt;
  int month;
  Column column;
  // Monthly cells have no Slot, so they are tested first.
  if (monthly_cell(name, month, column)) return d.REND_RURAL.amount(month, column);
  // The slot is only read here.
  const Slot s = slot(const_cast<Declaration&>(d), record, name);
  if (const auto* t = std::get_if<std::string*>(&s)) return **t;
  if (const auto* n = std::get_if<Decimal*>(&s)) return **n;
  if (const auto* b = std::get_if<bool*>(&s)) return **b;
  return std::nullopt;
}

runtime::Status set_field(Declaration& d, Record record, std::string_view name, const FieldValue& value) {
  // List records are rejected as unknown fields, so no list amount can be written through a
  // Declaration.
  const FieldInfo* f = record == kMain || record == kRegister ? find_field(record, name) : nullptr;
  if (f == nullptr) return Status::invalid("Campo desconhecido: " + std::string(name));
  int month;
  Column column;
  // A monthly cell given a non-Decimal falls through to slot, which finds nothing and returns the
  // type error.
  if (monthly_cell(name, month, column) && std::holds_alternative<Decimal>(value)) {
    d.REND_RURAL.set_amount(month, column, std::get<Decimal>(value));
    return Status::ok();
  }
  const Slot s = slot(d, record, name);
  if (auto* t = std::get_if<std::string*>(&s); t && std::holds_alternative<std::string>(value)) {
    **t = std::get<std::string>(value);
  } else if (auto* n = std::get_if<Decimal*>(&s); n && std::holds_alternative<Decimal>(value)) {
    **n = std::get<Decimal>(value);
  } else if (auto* b = std::get_if<bool*>(&s); b && std::holds_alternative<bool>(value)) {
    **b = std::get<bool>(value);
  } else {
    return Status::invalid(std::string("Tipo de valor errado para o campo ") + f->name);
  }
  return Status::ok();
}

// --- Fit

runtime::Status check_fit(const FieldInfo& field, Decimal value) {
  if (value.fits(field.width, field.decimals)) return Status::ok();
  return Status::invalid(std::string(field.caption) + ": valor fora do que o campo comporta (" +
                         field_range(field) + ")");
}

std::vector<FitProblem> check_fits(const Declaration& d) {
  std::vector<FitProblem> problems;
  for (const FieldInfo& f : fields().declaration) {
    if (f.type != 'N' || !f.loaded) continue;  // ZEP909's I5_09, I6_10 are the declaration's, seen once
    const std::string_view name = f.name;
    // These numeric fields are left out of the range check.
    if (name == "TEM_USO" || name == "TAM_USO" || name == "ESTATUS" || name == "CONV") continue;
    const std::optional<FieldValue> v = get_field(d, f.record, name);
    const Decimal n = std::get<Decimal>(*v);
    if (!n.fits(f.width, f.decimals)) problems.push_back({&f, n});
  }
  return problems;
}

// Reports only the first problem in full, with a count of the rest, e.g. three problems add "(e
// mais 2 valores)".
runtime::Status check_before_save(const Declaration& d) {
  const std::vector<FitProblem> problems = check_fits(d);
  if (problems.empty()) return Status::ok();
  Status first = check_fit(*problems.front().field, problems.front().value);
  std::string msg = first.message();
  if (problems.size() > 1) msg += " (e mais " + std::to_string(problems.size() - 1) + " valores)";
  return Status::invalid("Declaração não gravada. " + msg);
}

}  // namespace zep::compute
