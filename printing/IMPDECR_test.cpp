/*
 * Prints fixture declarations into an in-memory byte sink and checks the annex printout, either as
 * whole stored printouts or row by row after splitting the bytes into sheets. The print helper
 * builds a Sheet over a PrintStream with its own row counter, runs print_annex for one page set,
 * flushes and returns the bytes. The tests then check the page-break rules from the outside:
 * properties spilling onto a second sheet, receipts kept on the first sheet, long descriptions cut
 * into pieces, abroad rows, empty lists and a negative herd stock.
 */
#include "printing/IMPDECR.h"

#include <gtest/gtest.h>

#include <string>

#include "printing/printout_fixtures.h"

namespace zep {
namespace {

using test_support::expected_printout;
using test_support::printer_style;
using test_support::sheets_of;

std::string print(const PrintedDeclaration& d, int page_set, int AQUEPAG, PrintStyle style = printer_style()) {
  printing::StringSink bytes;
  printing::PrintStream out(bytes);
  // The counter starts at 0 because header kind 0 begins at row 0 without output, as at the top of
  // a fresh sheet.
  int QLIN = 0;
  Sheet sheet(out, style, QLIN);
  print_annex(sheet, d, page_set, AQUEPAG);
  // The bytes are returned only after the flush, so a failed flush fails the test instead of
  // comparing a partial printout.
  EXPECT_TRUE(out.flush().is_ok());
  return bytes.bytes();
}

struct AnnexCase {
  const char* file;
  PrintedDeclaration d;
  int page_set;
  int AQUEPAG;
};

TEST(Annex, PrintsTheExpectedBytes) {
  // Page set 1 with AQUEPAG 1 prints pages 1 and 2, with AQUEPAG 2 page 1 alone; page set 2 prints
  // page 2 alone. The 28-property case is the one the spill-over test reads on later sheets.
  const AnnexCase cases[] = {
      {"annex_brazil_spill.prn", test_support::brazil_taxpayer(28), 1, 1},
      {"annex_brazil_page1.prn", test_support::brazil_taxpayer(3), 1, 2},
      {"annex_brazil_page2.prn", test_support::brazil_taxpayer(3), 2, 3},
      {"annex_abroad.prn", test_support::abroad_taxpayer(), 1, 1},
      {"annex_empty.prn", test_support::empty_taxpayer(), 1, 1},
  };
  for (const AnnexCase& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string bytes = print(c.d, c.page_set, c.AQUEPAG);
    EXPECT_EQ(bytes, expected_printout(c.file, bytes));
    // Every page set ends on a fresh sheet: form feed and carriage return.
    ASSERT_GE(bytes.size(), 2u);
    // Every page set ends with a page break, so the last two bytes must be the form feed and
    // carriage return.
    EXPECT_EQ(bytes.substr(bytes.size() - 2), "\f\r");
  }
}

TEST(Annex, ThreePropertiesLeaveRoomForTheReceiptsOnTheFirstSheet) {
  const auto sheets = sheets_of(print(test_support::brazil_taxpayer(3), 1, 2));
  const auto& first = sheets.at(0);
  // Row 16 holds the receipts title on this first sheet, so rule (2)'s check of counter + 17
  // against 60 passed after three property blocks.
  ASSERT_GT(first.size(), 34u);
  EXPECT_EQ(first[9].substr(42, 17), "FAZENDA NUMERO 1 ");
  EXPECT_EQ(first[14].substr(42, 20), "ESTRADA VICINAL KM 3");
  EXPECT_EQ(first[15], std::string(79, '-'));
  EXPECT_EQ(first[16], "RECEITAS E DESPESAS");
  EXPECT_EQ(first[19].substr(0, 10), " Janeiro  ");
  EXPECT_EQ(first[19].substr(18, 14), "      1.000,50");
  EXPECT_EQ(first[19].substr(64), "        700,00");
  EXPECT_EQ(first[9].substr(124), "1234567.8");  // federal number, Brazil only
}

TEST(Annex, PropertiesSpillingOverContinueUnderTheirOwnHeads) {
  const auto sheets = sheets_of(print(test_support::brazil_taxpayer(28), 1, 1));
  ASSERT_GE(sheets.size(), 3u);
  const auto& second = sheets[1];
  EXPECT_EQ(second[1].substr(0, 6), "Nome: ");
  // The continuation heads put AREA(ha) at 102, the first page's at 112.
  EXPECT_EQ(second[6].find("AREA(ha)"), 102u);
  EXPECT_EQ(sheets[0][7].find("AREA(ha)"), 112u);
  EXPECT_EQ(second[8].substr(42, 18), "FAZENDA NUMERO 27 ");
}

TEST(Annex, LongDescriptionsPrintInPiecesWithTheValueOnTheLastRow) {
  const auto sheets = sheets_of(print(test_support::brazil_taxpayer(3), 2, 3));
  const auto& page = sheets.at(0);
  int first = -1;
  for (std::size_t r = 0; r < page.size(); ++r)
    if (page[r].find("TRATOR MARCA VALMET") != std::string::npos) first = static_cast<int>(r);
  ASSERT_GE(first, 0);
  EXPECT_EQ(page[first].substr(1, 2), "12");
  // 110 is column 7 plus a 103-character piece; a 250-character description gives 103 + 103 + 44,
  // with the value only on the third row, at column 119.
  EXPECT_EQ(page[first].size(), 110u);          // 103 characters from column 7, no value
  EXPECT_EQ(page[first + 1].size(), 110u);
  EXPECT_EQ(page[first + 2].substr(119), "    120.000,50");  // 250 = 103 + 103 + 44
  EXPECT_EQ(page[first + 3].substr(0, 21), "       CERCA DE ARAME");
}

TEST(Annex, AbroadPrintsTheCountriesAndNoFederalNumber) {
  const auto page = sheets_of(print(test_support::abroad_taxpayer(), 1, 2)).at(0);
  bool argentina = false, unknown = false;
  for (const std::string& row : page) {
    if (row.rfind("  063   ARGENTINA", 0) == 0) argentina = true;
    // The name field is 50 blanks from column 5 when the country code has no row in TABPAIS.
    if (row.rfind("  586", 0) == 0) unknown = row.substr(5, 50).find_first_not_of(' ') == std::string::npos;
    if (row.rfind("TOTAL", 0) == 0) {
      EXPECT_EQ(row.substr(119), "      5.123,45");
    }
  }
  EXPECT_TRUE(argentina);
  EXPECT_TRUE(unknown);  // a code without a row in TABPAIS: blanks
  EXPECT_EQ(page[3], "ATIVIDADE RURAL - EXTERIOR                    IMPOSTO DE RENDA - PESSOA FISICA");
  // Abroad the property row ends at the area, with no federal number at column 124.
  EXPECT_EQ(page[9].size(), 120u);  // the property row stops at the area
}

TEST(Annex, NoAssetsNoDebtsSayNoInformationAndTheHerdCanGoNegative) {
  const auto sheets = sheets_of(print(test_support::empty_taxpayer(), 2, 3));
  const auto& page = sheets.at(0);
  int none = 0;
  for (const std::string& row : page) none += row == "Sem informacoes";
  EXPECT_EQ(none, 2);
  // The final stock is the only herd value computed for the printout, and it is printed even when
  // negative.
  const auto pigs = sheets_of(print(test_support::brazil_taxpayer(1), 2, 3)).at(0).at(10);
  EXPECT_EQ(pigs.substr(0, 7), " SUINOS");
  EXPECT_EQ(pigs.substr(123), "     -7,00");
}

}  // namespace
}  // namespace zep
