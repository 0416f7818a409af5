#include "printing/printout_fixtures.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace zep::test_support {
namespace {

std::string padded(std::string text, std::size_t width) {
  text.resize(width, ' ');
  return text;
}

Decimal amount(const char* text) { return *Decimal::parse(text); }

void fill_main(PrintedDeclaration& d) {
  compute::Declaration& m = d.main;
  m.CPF = d.CPF;
  m.ATV_EXTER = d.ATV_EXTER;
  for (int month = 1; month <= 12; ++month) {
    m.REND_RURAL.set_amount(month, compute::Column::kReceipts, Decimal::from_int(1000 * month) + amount("0.5"));
    m.REND_RURAL.set_amount(month, compute::Column::kExpenses, Decimal::from_int(700 * month));
  }
  m.I4_01 = amount("78006");
  m.I4_02 = amount("54600");
  m.I4_03 = amount("23406");
  m.I4_04 = amount("1234.56");
  m.I4_05 = amount("22171.44");
  m.I4_06 = amount("0");
  m.I4_07 = amount("22171.44");
  m.I5_08 = amount("0");
  m.I5_09 = amount("3500");
  m.I5_10 = amount("120.1");
  m.I6_10 = amount("-250");
  using compute::Species;
  m.herd.at(1, Species::kB) = Decimal::from_int(150);
  m.herd.at(2, Species::kB) = Decimal::from_int(20);
  m.herd.at(3, Species::kB) = Decimal::from_int(35);
  m.herd.at(4, Species::kB) = Decimal::from_int(5);
  m.herd.at(5, Species::kB) = Decimal::from_int(60);
  m.herd.at(1, Species::kS) = Decimal::from_int(3);
  m.herd.at(5, Species::kS) = Decimal::from_int(10);  // more out than in: negative stock
  m.herd.at(3, Species::kV1) = Decimal::from_int(1200);
}

}  // namespace

PrintStyle printer_style() {
  PrintStyle s;
  s.STRING0 = "\x12";
  s.STRING1 = "\x0f";
  s.LIN_DIV1 = std::string(79, '-');
  s.LIN_DIV2 = std::string(132, '-');
  return s;
}

PrintedDeclaration empty_taxpayer() {
  PrintedDeclaration d;
  d.CPF = "11144477735";
  d.NOMECONTR = padded("SEM DECLARACAO", 47);
  return d;
}

PrintedDeclaration brazil_taxpayer(int properties) {
  PrintedDeclaration d;
  d.CPF = "11144477735";
  d.NOMECONTR = padded("JOSE DA SILVA PRODUTOR RURAL", 47);
  fill_main(d);
  for (int i = 1; i <= properties; ++i) {
    PrintedProperty p;
    p.I2_01 = padded("FAZENDA NUMERO " + std::to_string(i), 60);
    p.I2_02 = amount("1234.5");
    p.I2_03 = i % 2 ? "12345678" : "        ";
    p.I2_04 = i == 2 ? amount("33.33") : amount("50");
    p.I2_05 = 1 + i % 4;
    p.I2_06 = padded("ESTRADA VICINAL KM " + std::to_string(i) + " - MUNICIPIO DE CAMPO GRANDE MS", 55);
    p.I2_07 = i % 12;
    d.properties.push_back(p);
  }
  std::string long_text = "TRATOR MARCA VALMET MODELO 885 ANO 1998 COM IMPLEMENTOS: ARADO DE DISCOS, GRADE NIVELADORA, ";
  while (long_text.size() < 250) long_text += "PLANTADEIRA DE PRECISAO DE SEIS LINHAS, ";
  long_text.resize(250);
  d.assets = {{1, 1, padded("CASA SEDE DE ALVENARIA COM 180 M2", 512), amount("45000")},
              {12, 2, padded(long_text, 512), amount("120000.5")},
              {0, 3, padded("CERCA DE ARAME", 512), amount("3000")}};
  std::string debt_text = "FINANCIAMENTO DE CUSTEIO AGRICOLA JUNTO AO BANCO DO BRASIL - CONTRATO 2007/1234 SAFRA 2007/2008";
  d.debts = {{1, padded("EMPRESTIMO PARA COMPRA DE SEMENTES", 250), amount("10000"), amount("0"), amount("2500")},
             {2, padded(debt_text, 250), amount("0"), amount("80000"), amount("20000")}};
  return d;
}

PrintedDeclaration abroad_taxpayer() {
  PrintedDeclaration d;
  d.CPF = "11144477735";
  d.NOMECONTR = padded("MARIA EXTERIOR", 47);
  d.ATV_EXTER = "X";
  fill_main(d);
  d.main.I4_01 = amount("5123.45");
  for (const char* code : {"063", "586"}) {
    PrintedProperty p;
    p.ATV_EXTER = "X";
    p.I2_01 = padded(std::string("ESTANCIA ") + code, 60);
    p.I2_02 = amount("300");
    p.I2_04 = amount("100");
    p.I2_05 = 1;
    p.I2_06 = padded("RUTA 5 KM 100", 55);
    p.I2_07 = 1;
    p.CODPAIS = code;
    p.RECEXT = amount("250000");
    p.DESEXT = amount("180000.75");
    p.RESUS = amount("2561.72");
    d.properties.push_back(p);
  }
  d.countries = {{"063", padded("ARGENTINA", 40)}};  // 586 has no row: blanks
  return d;
}

PrintedDeclaration cash_book_taxpayer(const std::vector<int>& months, int per_month) {
  PrintedDeclaration d = brazil_taxpayer(2);
  d.assets.clear();
  d.debts.clear();
  for (int month : months)
    for (int i = 0; i < per_month; ++i) {
      PrintedEntry e;
      e.DT_LC = runtime::Date::from_ymd(2008, month, 1 + i % 28);
      e.DESCR = padded((i % 2 ? "VENDA DE GADO " : "COMPRA DE RACAO ") + std::to_string(i + 1), 41);
      e.VALOR = Decimal::from_int(1000 + 10 * i);
      e.NROIMO = i % 3;  // 0: no property; 1: 50 %; 2: 33.33 %
      e.TIPOCR = i % 2 ? "C" : "D";
      d.entries.push_back(e);
    }
  d.notes = {padded("PRIMEIRA ANOTACAO DO CONTRIBUINTE", 60), padded("SEGUNDA ANOTACAO", 60)};
  return d;
}

std::vector<std::vector<std::string>> sheets_of(const std::string& bytes) {
  std::vector<std::vector<std::string>> sheets(1, std::vector<std::string>(1));
  std::size_t col = 0;
  for (char c : bytes) {
    auto& sheet = sheets.back();
    if (c == '\f') {
      sheets.emplace_back(1);
      col = 0;
    } else if (c == '\n') {
      sheet.emplace_back();
      col = 0;
    } else if (c == '\r') {
      col = 0;
    } else if (static_cast<unsigned char>(c) >= 32) {
      std::string& row = sheet.back();
      if (row.size() <= col) row.resize(col + 1, ' ');
      if (c != ' ' || row[col] == ' ') row[col] = c;
      ++col;
    }
  }
  for (auto& sheet : sheets)
    for (auto& row : sheet) row.erase(row.find_last_not_of(' ') + 1);
  return sheets;
}

std::string expected_printout(const std::string& name, const std::string& actual) {
  const char* source = std::getenv("ZEP_SOURCE_DIR");
  const std::string path = std::string(source ? source : ".") + "/printing/testdata/" + name;
  if (std::getenv("ZEP_UPDATE_PRINTOUTS") != nullptr) std::ofstream(path, std::ios::binary) << actual;
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

}  // namespace zep::test_support
