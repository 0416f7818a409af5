#pragma once
// One taxpayer's declaration for one activity location as the printouts
// read it: a copy in memory, taken by the print run (IMPRUR.h) under the
// same locks as loading a declaration for editing, so that printing never
// touches this terminal's scratch tables PRA_1<nn> ... PRA_6<nn>, which keep
// the last interrupted declaration for a take-over.
//
// Amounts are exact and unrounded (runtime::Decimal) until printed. Texts
// are code page 860 at their field's full width, trailing blanks included,
// as the layouts print them.

#include <string>
#include <vector>

#include "entry/compute/declaration.h"
#include "runtime/base/date.h"
#include "runtime/base/decimal.h"

namespace zep {

using runtime::Decimal;

// A record of ZEP209; the n-th in record order is property number n.
struct PrintedProperty {
  std::string ATV_EXTER = " ";
  std::string I2_01 = std::string(60, ' ');  // name
  Decimal I2_02;                             // area (ha)
  std::string I2_03 = std::string(8, ' ');   // federal property number
  Decimal I2_04;                             // participation %
  int I2_05 = 0;                             // condition
  std::string I2_06 = std::string(55, ' ');  // location
  int I2_07 = 0;                             // exploration code
  std::string CODPAIS = std::string(3, ' ');
  Decimal RECEXT, DESEXT, RESUS;
};

// A record of ZEP309, listed in I8_0 order.
struct PrintedAsset {
  int CODIGO = 0;
  int I8_0 = 0;
  std::string I8_1 = std::string(512, ' ');  // description
  Decimal I8_2;                              // value
};

// A record of ZEP409, listed in I9_0 order.
struct PrintedDebt {
  int I9_0 = 0;
  std::string I9_1 = std::string(250, ' ');  // description
  Decimal I9_2, I9_3, I9_4;                  // up to 2007, in 2008, paid in 2008
};

// A cash-book entry of ZEP509, listed in date order.
struct PrintedEntry {
  runtime::Date DT_LC;                       // empty: no date
  std::string DESCR = std::string(41, ' ');
  Decimal VALOR;
  int NROIMO = 0;                            // property number, 0 none
  std::string TIPOCR = " ";                  // "C" receipt, anything else expense
};

struct PrintedDeclaration {
  std::string CPF = std::string(11, ' ');
  std::string NOMECONTR = std::string(47, ' ');
  std::string ATV_EXTER = " ";  // the location printed: " " Brazil, "X" abroad
  // ZEP109's values (zeros and blanks when the declaration has no main record).
  compute::Declaration main{};
  std::vector<PrintedProperty> properties;  // record order
  std::vector<PrintedAsset> assets;         // I8_0 order
  std::vector<PrintedDebt> debts;           // I9_0 order
  std::vector<PrintedEntry> entries;        // date order
  std::vector<std::string> notes;           // OBSERV (60), record order
  // NOMPAIS (40) of each CODPAIS the properties name (abroad); a code
  // without a row is absent and prints blanks.
  std::vector<std::pair<std::string, std::string>> countries;

  bool abroad() const { return ATV_EXTER == "X"; }
  // The country's name at its full 40 positions; blanks when unknown.
  std::string country_name(const std::string& codpais) const;
};

}  // namespace zep
