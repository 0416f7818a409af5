#include "entry/compute/declaration.h"

#include <cctype>

#include "runtime/picture/picture.h"

namespace zep::compute {
namespace {

using runtime::Status;
using enum Record;

// Field names, types and widths as in the layouts of ZEP109 and ZEP909.
constexpr FieldInfo kFields[] = {
    {"CPF", 'C', 11, 0, kMain, true, "CPF"},
    {"ATV_EXTER", 'C', 1, 0, kMain, true, "Local da atividade"},
    {"I3_01OR", 'N', 12, 2, kMain, true, "Receitas de Janeiro"},
    {"I3_01OD", 'N', 12, 2, kMain, true, "Despesas de Janeiro"},
    {"I3_02OR", 'N', 12, 2, kMain, true, "Receitas de Fevereiro"},
    {"I3_02OD", 'N', 12, 2, kMain, true, "Despesas de Fevereiro"},
    {"I3_03OR", 'N', 12, 2, kMain, true, "Receitas de Março"},
    {"I3_03OD", 'N', 12, 2, kMain, true, "Despesas de Março"},
    {"I3_04OR", 'N', 12, 2, kMain, true, "Receitas de Abril"},
    {"I3_04OD", 'N', 12, 2, kMain, true, "Despesas de Abril"},
    {"I3_05OR", 'N', 12, 2, kMain, true, "Receitas de Maio"},
    {"I3_05OD", 'N', 12, 2, kMain, true, "Despesas de Maio"},
    {"I3_06OR", 'N', 12, 2, kMain, true, "Receitas de Junho"},
    {"I3_06OD", 'N', 12, 2, kMain, true, "Despesas de Junho"},
    {"I3_07OR", 'N', 12, 2, kMain, true, "Receitas de Julho"},
    {"I3_07OD", 'N', 12, 2, kMain, true, "Despesas de Julho"},
    {"I3_08OR", 'N', 12, 2, kMain, true, "Receitas de Agosto"},
    {"I3_08OD", 'N', 12, 2, kMain, true, "Despesas de Agosto"},
    {"I3_09OR", 'N', 12, 2, kMain, true, "Receitas de Setembro"},
    {"I3_09OD", 'N', 12, 2, kMain, true, "Despesas de Setembro"},
    {"I3_10OR", 'N', 12, 2, kMain, true, "Receitas de Outubro"},
    {"I3_10OD", 'N', 12, 2, kMain, true, "Despesas de Outubro"},
    {"I3_11OR", 'N', 12, 2, kMain, true, "Receitas de Novembro"},
    {"I3_11OD", 'N', 12, 2, kMain, true, "Despesas de Novembro"},
    {"I3_12OR", 'N', 12, 2, kMain, true, "Receitas de Dezembro"},
    {"I3_12OD", 'N', 12, 2, kMain, true, "Despesas de Dezembro"},
    {"I4_01", 'N', 12, 2, kMain, true, "Linha 01 - Receita Bruta Total"},
    {"I4_02", 'N', 12, 2, kMain, true, "Linha 02 - Despesas de Custeio e Investimentos"},
    {"I4_03", 'N', 12, 2, kMain, true, "Linha 03 - Resultado I"},
    {"I4_04", 'N', 12, 2, kMain, true, "Linha 04 - Prejuízo de Exercício Anterior"},
    {"I4_05", 'N', 12, 2, kMain, true, "Linha 05 - Resultado após a Compensação do Prejuízo"},
    {"I4_06", 'N', 12, 2, kMain, true, "Linha 06 - Opção pelo arbitramento sobre a Receita Bruta"},
    {"I4_07", 'N', 12, 2, kMain, true, "Linha 07 - Resultado tributável"},
    {"I5_08", 'N', 12, 2, kMain, true, "Linha 08 - Prejuizo a compensar (linha 07)"},
    {"I5_09", 'N', 12, 2, kMain, true, "Linha 09 - Receita recebida em 2008 de vendas p/entrega futura"},
    {"I5_10", 'N', 12, 2, kMain, true, "Linha 10 - Adiantamento até 2007 de produtos entregues em 2008"},
    {"I6_10", 'N', 12, 2, kMain, true, "Linha 10 - Apuração do resultado"},
    {"I7_1A", 'N', 6, 0, kMain, true, "Rebanho, Asininos, Equinos e Muares: estoque inicial"},
    {"I7_1B", 'N', 6, 0, kMain, true, "Rebanho, Bovinos e Bufalinos: estoque inicial"},
    {"I7_1C", 'N', 6, 0, kMain, true, "Rebanho, Caprinos e Ovinos: estoque inicial"},
    {"I7_1S", 'N', 6, 0, kMain, true, "Rebanho, Suinos: estoque inicial"},
    {"I7_1V1", 'N', 6, 0, kMain, true, "Rebanho, Outros: estoque inicial"},
    {"I7_1V2", 'N', 6, 0, kMain, true, "Rebanho, Outros (2): estoque inicial"},
    {"I7_2A", 'N', 6, 0, kMain, true, "Rebanho, Asininos, Equinos e Muares: compras no ano"},
    {"I7_2B", 'N', 6, 0, kMain, true, "Rebanho, Bovinos e Bufalinos: compras no ano"},
    {"I7_2C", 'N', 6, 0, kMain, true, "Rebanho, Caprinos e Ovinos: compras no ano"},
    {"I7_2S", 'N', 6, 0, kMain, true, "Rebanho, Suinos: compras no ano"},
    {"I7_2V1", 'N', 6, 0, kMain, true, "Rebanho, Outros: compras no ano"},
    {"I7_2V2", 'N', 6, 0, kMain, true, "Rebanho, Outros (2): compras no ano"},
    {"I7_3A", 'N', 6, 0, kMain, true, "Rebanho, Asininos, Equinos e Muares: nascidos no ano"},
    {"I7_3B", 'N', 6, 0, kMain, true, "Rebanho, Bovinos e Bufalinos: nascidos no ano"},
    {"I7_3C", 'N', 6, 0, kMain, true, "Rebanho, Caprinos e Ovinos: nascidos no ano"},
    {"I7_3S", 'N', 6, 0, kMain, true, "Rebanho, Suinos: nascidos no ano"},
    {"I7_3V1", 'N', 6, 0, kMain, true, "Rebanho, Outros: nascidos no ano"},
    {"I7_3V2", 'N', 6, 0, kMain, true, "Rebanho, Outros (2): nascidos no ano"},
    {"I7_4A", 'N', 6, 0, kMain, true, "Rebanho, Asininos, Equinos e Muares: consumo e perdas"},
    {"I7_4B", 'N', 6, 0, kMain, true, "Rebanho, Bovinos e Bufalinos: consumo e perdas"},
    {"I7_4C", 'N', 6, 0, kMain, true, "Rebanho, Caprinos e Ovinos: consumo e perdas"},
    {"I7_4S", 'N', 6, 0, kMain, true, "Rebanho, Suinos: consumo e perdas"},
    {"I7_4V1", 'N', 6, 0, kMain, true, "Rebanho, Outros: consumo e perdas"},
    {"I7_4V2", 'N', 6, 0, kMain, true, "Rebanho, Outros (2): consumo e perdas"},
    {"I7_5A", 'N', 6, 0, kMain, true, "Rebanho, Asininos, Equinos e Muares: vendas no ano"},
    {"I7_5B", 'N', 6, 0, kMain, true, "Rebanho, Bovinos e Bufalinos: vendas no ano"},
    {"I7_5C", 'N', 6, 0, kMain, true, "Rebanho, Caprinos e Ovinos: vendas no ano"},
    {"I7_5S", 'N', 6, 0, kMain, true, "Rebanho, Suinos: vendas no ano"},
    {"I7_5V1", 'N', 6, 0, kMain, true, "Rebanho, Outros: vendas no ano"},
    {"I7_5V2", 'N', 6, 0, kMain, true, "Rebanho, Outros (2): vendas no ano"},
    {"I7_V1", 'C', 22, 0, kMain, true, "I7_V1"},
    {"I7_V2", 'C', 22, 0, kMain, true, "I7_V2"},
    {"TEM_USO", 'N', 6, 0, kMain, true, "Tempo de uso"},
    {"TAM_USO", 'N', 6, 0, kMain, true, "TAM_USO"},
    {"OPTA", 'C', 1, 0, kMain, true, "Opção pelo arbitramento"},
    {"OPTA_ANT", 'C', 1, 0, kMain, true, "Declaração simplificada"},
    {"SO_TOTAL", 'L', 1, 0, kMain, true, "Só Totais"},
    {"CPF", 'C', 11, 0, kRegister, true, "CPF"},
    {"ATV_EXTER", 'C', 1, 0, kRegister, true, "ATV_EXTER"},
    {"NOMECONTR", 'C', 47, 0, kRegister, true, "Nome do Contribuinte"},
    {"IMPRE", 'C', 1, 0, kRegister, true, "IMPRE"},
    {"ESTATUS", 'N', 2, 0, kRegister, true, "Status"},
    {"I5_09", 'N', 12, 2, kRegister, false, "Linha 09 - Receita recebida em 2008 de vendas p/entrega futura"},
    {"I6_10", 'N', 12, 2, kRegister, false, "Linha 10 - Apuração do resultado"},
    {"DIRDOIR", 'C', 40, 0, kRegister, true, "Diretório do QX"},
    {"SO_TOTAL", 'L', 1, 0, kRegister, true, "Só Totais"},
    {"TRIB_EX", 'N', 12, 2, kRegister, true, "Resultado tributável no exterior"},
    {"NTRIB_EX", 'N', 12, 2, kRegister, true, "Resultado não tributável no exterior"},
    {"PREJU_EX", 'N', 12, 2, kRegister, true, "Prejuízo de exercício anterior no exterior"},
    {"DIVAD_EX", 'N', 12, 2, kRegister, true, "Dívidas contraídas em 2008 no exterior"},
    {"DIVPG_EX", 'N', 12, 2, kRegister, true, "Dívidas pagas em 2008 no exterior"},
    {"TRIB_BR", 'N', 12, 2, kRegister, true, "Resultado tributável no Brasil"},
    {"NTRIB_BR", 'N', 12, 2, kRegister, true, "Resultado não tributável no Brasil"},
    {"PREJU_BR", 'N', 12, 2, kRegister, true, "Prejuízo de exercício anterior no Brasil"},
    {"DIVAD_BR", 'N', 12, 2, kRegister, true, "Dívidas contraídas em 2008 no Brasil"},
    {"DIVPG_BR", 'N', 12, 2, kRegister, true, "Dívidas pagas em 2008 no Brasil"},
    {"CONV", 'N', 1, 0, kRegister, true, "CONV"},
};

// The amounts of the lists, as in their layouts.
constexpr FieldInfo kListAmounts[] = {
    {"I2_04", 'N', 6, 2, kProperties, true, "% Part"},
    {"RECEXT", 'N', 12, 2, kProperties, true, "Rec.moeda País"},
    {"DESEXT", 'N', 12, 2, kProperties, true, "Des.moeda País"},
    {"VALUSE", 'N', 7, 2, kProperties, true, "Valor US$"},
    {"RESUS", 'N', 12, 2, kProperties, true, "Resultado US$"},
    {"OPC20US", 'N', 12, 2, kProperties, true, "Opc.20% em US$"},
    {"OPC20RS", 'N', 12, 2, kProperties, true, "Opc.20% em R$"},
    {"I8_2", 'N', 12, 2, kAssets, true, "Valor R$"},
    {"I9_2", 'N', 12, 2, kDebts, true, "Dívidas contraídas até 2007"},
    {"I9_3", 'N', 12, 2, kDebts, true, "Dívidas contraídas em 2008"},
    {"I9_4", 'N', 12, 2, kDebts, true, "Pago em 2008"},
    {"I9_5", 'N', 12, 2, kDebts, true, "Contr. em 2007"},
    {"VALOR", 'N', 14, 2, kCashBook, true, "Valor"},
};

bool same_name(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

// I3_<mm>O<R|D>: the month (1 to 12) and column; false for other names.
bool monthly_cell(std::string_view name, int& month, Column& column) {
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
  if (name.size() < 5 || !same_name(name.substr(0, 3), "I7_") || name[3] < '1' || name[3] > '5') return {};
  for (std::size_t s = 0; s < 6; ++s)
    if (same_name(name.substr(4), kCodes[s])) return &d.herd.at(name[3] - '0', static_cast<Species>(s));
  return {};
}

Slot slot(Declaration& d, Record record, std::string_view name) {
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
  const Decimal least = int_digits > 1 ? -*Decimal::parse(nines.substr(1) + frac) : Decimal();
  auto shown = [&](Decimal v) {
    std::string s = runtime::picture::format(v, "@E " + tmpl);
    return s.substr(s.find_first_not_of(' '));
  };
  return shown(least) + " a " + shown(most);
}

}  // namespace

// --- MonthlyTable

Decimal MonthlyTable::amount(int month, Column column) const {
  return cells_[static_cast<std::size_t>(month - 1)][static_cast<std::size_t>(column)];
}

void MonthlyTable::set_amount(int month, Column column, Decimal value) {
  cells_[static_cast<std::size_t>(month - 1)][static_cast<std::size_t>(column)] = value.round(2);
}

std::string MonthlyTable::text(int month, Column column) const {
  return runtime::picture::format(amount(month, column), kPicture);
}

runtime::Status MonthlyTable::set_text(int month, Column column, std::string_view shown) {
  const std::optional<Decimal> v = runtime::picture::read_number(shown, runtime::picture::Picture::parse(kPicture));
  if (!v) return Status::invalid("Valor inválido: " + std::string(shown));
  set_amount(month, column, *v);
  return Status::ok();
}

// --- Fields

std::span<const FieldInfo> declaration_fields() { return kFields; }

const FieldInfo* find_field(Record record, std::string_view name) {
  for (const FieldInfo& f : kFields)
    if (f.record == record && same_name(f.name, name)) return &f;
  for (const FieldInfo& f : kListAmounts)
    if (f.record == record && same_name(f.name, name)) return &f;
  return nullptr;
}

std::optional<FieldValue> get_field(const Declaration& d, Record record, std::string_view name) {
  if (record != kMain && record != kRegister) return std::nullopt;
  if (find_field(record, name) == nullptr) return std::nullopt;
  int month;
  Column column;
  if (monthly_cell(name, month, column)) return d.REND_RURAL.amount(month, column);
  // The slot is only read here.
  const Slot s = slot(const_cast<Declaration&>(d), record, name);
  if (const auto* t = std::get_if<std::string*>(&s)) return **t;
  if (const auto* n = std::get_if<Decimal*>(&s)) return **n;
  if (const auto* b = std::get_if<bool*>(&s)) return **b;
  return std::nullopt;
}

runtime::Status set_field(Declaration& d, Record record, std::string_view name, const FieldValue& value) {
  const FieldInfo* f = record == kMain || record == kRegister ? find_field(record, name) : nullptr;
  if (f == nullptr) return Status::invalid("Campo desconhecido: " + std::string(name));
  int month;
  Column column;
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
  for (const FieldInfo& f : kFields) {
    if (f.type != 'N' || !f.loaded) continue;  // ZEP909's I5_09, I6_10 are the declaration's, seen once
    const std::string_view name = f.name;
    if (name == "TEM_USO" || name == "TAM_USO" || name == "ESTATUS" || name == "CONV") continue;
    const std::optional<FieldValue> v = get_field(d, f.record, name);
    const Decimal n = std::get<Decimal>(*v);
    if (!n.fits(f.width, f.decimals)) problems.push_back({&f, n});
  }
  return problems;
}

runtime::Status check_before_save(const Declaration& d) {
  const std::vector<FitProblem> problems = check_fits(d);
  if (problems.empty()) return Status::ok();
  Status first = check_fit(*problems.front().field, problems.front().value);
  std::string msg = first.message();
  if (problems.size() > 1) msg += " (e mais " + std::to_string(problems.size() - 1) + " valores)";
  return Status::invalid("Declaração não gravada. " + msg);
}

}  // namespace zep::compute
