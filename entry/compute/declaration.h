#pragma once
// The open declaration as one value: the working values of its main record
// (ZEP109) and of the taxpayer's register row (ZEP909) under their field
// names, the monthly table REND_RURAL, the activity location, the dollar
// value NVALDOLAR and the totals the computation keeps (computation.h).
//
// Amounts are exact (runtime::Decimal) and unrounded while computing; they
// are rounded to the cent when shown, printed or stored. Before anything is
// stored, check_fits names every value its field cannot hold: the save is
// refused rather than a value cut or written as asterisks.
//
// Values shared by the two records: CPF, SO_TOTAL (the register's prevails
// on loading), I5_09 and I6_10 (the declaration's: the register's are not
// loaded, and the save writes the declaration's into both).

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "runtime/base/decimal.h"
#include "runtime/base/status.h"

namespace zep::compute {

using runtime::Decimal;

enum class Column { kReceipts = 0, kExpenses = 1 };  // OR, OD

// REND_RURAL: twelve months by (receipts, expenses). Each cell holds the
// amount its text "@E 999,999,999.99" stands for, that is rounded to the
// cent; unlike the text, an amount too wide for the picture is kept (the
// screen shows asterisks, the save refuses it) instead of reading back as 0.
class MonthlyTable {
 public:
  static constexpr const char* kPicture = "@E 999,999,999.99";

  // REQUIRES: 1 <= month <= 12.
  Decimal amount(int month, Column column) const;
  // Stores the amount rounded to the cent, as formatting it into the cell does.
  void set_amount(int month, Column column, Decimal value);
  // The cell's text, 14 characters.
  std::string text(int month, Column column) const;
  // Takes a cell's text as a page holds it (a pasted clipboard text): fails,
  // leaving the cell as it was, for a text that is not an amount, the
  // asterisks of an amount too wide for the picture above all.
  runtime::Status set_text(int month, Column column, std::string_view shown);

 private:
  std::array<std::array<Decimal, 2>, 12> cells_{};
};

// Herd head counts I7_<column><species>: column 1 stock at the start of the
// year, 2 purchases, 3 births, 4 consumption and losses, 5 sales.
enum class Species { kA = 0, kB, kC, kS, kV1, kV2 };  // the file's order

struct Herd {
  std::array<std::array<Decimal, 6>, 5> count{};  // [column - 1][species]
  // REQUIRES: 1 <= column <= 5.
  Decimal& at(int column, Species s) { return count[static_cast<std::size_t>(column - 1)][static_cast<std::size_t>(s)]; }
  Decimal at(int column, Species s) const { return count[static_cast<std::size_t>(column - 1)][static_cast<std::size_t>(s)]; }
};

// The taxpayer's register values that are not the declaration's own.
struct TaxpayerRegister {
  std::string ATV_EXTER = " ";  // as loaded with the row, written back unchanged
  std::string NOMECONTR = std::string(47, ' ');
  std::string IMPRE = " ";
  Decimal ESTATUS = Decimal::from_int(2);
  std::string DIRDOIR;
  // Results per activity location: _EX abroad, _BR Brazil.
  Decimal TRIB_EX, NTRIB_EX, PREJU_EX, DIVAD_EX, DIVPG_EX;
  Decimal TRIB_BR, NTRIB_BR, PREJU_BR, DIVAD_BR, DIVPG_BR;
  Decimal CONV;
};

// Totals the computation keeps between its runs (computation.h).
struct MonthlySums {
  std::array<Decimal, 12> TRECRUR{};  // receipts per month from the cash book
  std::array<Decimal, 12> TDESRUR{};  // expenses per month
};
struct PropertyTotals {
  Decimal NTOTUS, NTOT20US, NTOT20RS;
};
struct DebtTotals {
  Decimal NTOTANT, NTOTBASE, NTOTPAGO;
};

struct Declaration {
  // --- ZEP109, the main record.
  std::string CPF = std::string(11, ' ');
  std::string ATV_EXTER = " ";  // " " Brazil, "X" abroad: the activity location
  MonthlyTable REND_RURAL;      // I3_01OR ... I3_12OD
  Decimal I4_01, I4_02, I4_03, I4_04, I4_05, I4_06, I4_07;
  Decimal I5_08, I5_09, I5_10, I6_10;
  Herd herd;                    // I7_1A ... I7_5V2
  std::string I7_V1 = std::string(22, ' ');
  std::string I7_V2 = std::string(22, ' ');
  Decimal TEM_USO, TAM_USO;     // seconds
  std::string OPTA = "S";
  std::string OPTA_ANT = "S";
  bool SO_TOTAL = true;
  // --- ZEP909, the register row.
  TaxpayerRegister reg;
  // --- Values of the installation and of the computation.
  Decimal NVALDOLAR = *Decimal::parse("2.3362");  // reais per US dollar (VAL_DOLAR)
  MonthlySums sums;
  PropertyTotals property_totals;
  DebtTotals debt_totals;

  bool abroad() const { return ATV_EXTER == "X"; }
};

// --- The fields, for binding the value to its two rows.

// ZEP109, ZEP909; then the lists, of which only the amounts are listed here
// (for the fit rule of the editors): ZEP209, ZEP309, ZEP409, ZEP509.
enum class Record { kMain, kRegister, kProperties, kAssets, kDebts, kCashBook };

struct FieldInfo {
  const char* name;     // as in the table file
  char type;            // 'C', 'N' or 'L'
  int width;            // as in the table's layout
  int decimals;
  Record record;
  bool loaded;          // false: the row's value is not loaded (ZEP909's I5_09, I6_10)
  const char* caption;  // what a message calls it; UTF-8 (show it through cp860())
};

// Every field of ZEP109, then every field of ZEP909, in file order: names,
// types and widths are their layouts' (store/tables.h), the only place they
// are written.
std::span<const FieldInfo> declaration_fields();
// The field of `record` by name, without regard to case; nullptr when absent.
// For the lists, only their amount fields (I2_04, RECEXT ... OPC20RS, I8_2,
// I9_2 ... I9_5, VALOR).
const FieldInfo* find_field(Record record, std::string_view name);

using FieldValue = std::variant<std::string, Decimal, bool>;
// The working value of a field (`record` decides CPF and ATV_EXTER);
// nullopt for a name the record does not have.
std::optional<FieldValue> get_field(const Declaration& d, Record record, std::string_view name);
// Sets it; fails for an unknown name or a value of another type.
runtime::Status set_field(Declaration& d, Record record, std::string_view name, const FieldValue& value);

// --- Nothing stored that does not fit.

struct FitProblem {
  const FieldInfo* field;
  Decimal value;
};
// The fit rule for one value: OK when `value` rounded to the field's
// decimals fits its width; otherwise fails with a message that names the
// field's caption and the range the field holds. Also for a typed value.
runtime::Status check_fit(const FieldInfo& field, Decimal value);
// Every amount and head count of the declaration that its field cannot hold
// (times of use, status and CONV are left out: no computation makes them).
std::vector<FitProblem> check_fits(const Declaration& d);
// What the save calls before writing anything: OK, or a failure whose
// message names the first value that does not fit (and how many more).
runtime::Status check_before_save(const Declaration& d);

}  // namespace zep::compute
