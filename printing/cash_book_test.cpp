/*
 * Checks the cash book and notes printouts. Each test runs a body against a Sheet that writes into
 * an in-memory stream, then either compares the bytes with a stored printout or splits them into
 * sheets and rows, so that sheets[s][r].substr(c) reads a row from column c. The cases cover one
 * month, the whole year with and without a new sheet per month, a range with a previous balance, a
 * month longer than a sheet, the summary alone, scaled entries, the fill line and the notes' page
 * break.
 */
#include "printing/cash_book.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "printing/printout_fixtures.h"

namespace zep {
namespace {

using test_support::cash_book_taxpayer;
using test_support::expected_printout;
using test_support::printer_style;
using test_support::sheets_of;

// QLIN is the row counter the Sheet writes through; starting at 0 puts output at the top of the
// first sheet, and a body can move it through sheet.QLIN(). The flush must succeed for the
// returned bytes to be complete.
std::string print(const std::function<void(Sheet&)>& body) {
  const PrintStyle style = printer_style();
  printing::StringSink bytes;
  printing::PrintStream out(bytes);
  int QLIN = 0;
  Sheet sheet(out, style, QLIN);
  body(sheet);
  EXPECT_TRUE(out.flush().is_ok());
  return bytes.bytes();
}

std::string book(const PrintedDeclaration& d, const CashBookChoice& c) {
  return print([&](Sheet& sheet) { print_cash_book(sheet, d, c); });
}

// Designated initializers must follow the field order of CashBookChoice.
CashBookChoice choice(int quemes, int from, int to, const char* avanca, const char* saldo, const char* resumo) {
  return {.QUEMES = quemes, .MES_INIC = from, .MES_FINAL = to, .AVANCA_PAG = avanca, .CALC_SALD = saldo,
          .IMPR_RESU = resumo};
}

struct BookCase {
  const char* file;
  PrintedDeclaration d;
  CashBookChoice c;
};

// Each case compares every byte with its stored printout, and SCOPED_TRACE names the file when one
// fails.
TEST(CashBook, PrintsTheExpectedBytes) {
  const BookCase cases[] = {
      {"book_one_month.prn", cash_book_taxpayer({2, 3, 4}, 4), choice(2, 3, 12, "S", "N", "N")},
      {"book_all_advance.prn", cash_book_taxpayer({1, 2, 5}, 3), choice(1, 1, 12, "S", "N", "N")},
      {"book_all_together.prn", cash_book_taxpayer({1, 2, 5}, 3), choice(1, 1, 12, "N", "N", "N")},
      {"book_range_balance.prn", cash_book_taxpayer({1, 2, 3, 4, 5, 6}, 2), choice(3, 3, 5, "N", "S", "N")},
      {"book_long_month.prn", cash_book_taxpayer({7}, 60), choice(1, 1, 12, "S", "N", "N")},
      {"book_no_entries_summary.prn", cash_book_taxpayer({}, 0), choice(1, 1, 12, "S", "N", "S")},
  };
  for (const BookCase& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string bytes = book(c.d, c.c);
    EXPECT_EQ(bytes, expected_printout(c.file, bytes));
  }
}

// The row of a sheet that starts with `prefix`, -1 when none.
int row_of(const std::vector<std::string>& sheet, const std::string& prefix) {
  // rfind from position 0 can only match at the start, so this is a prefix test.
  for (std::size_t r = 0; r < sheet.size(); ++r)
    if (sheet[r].rfind(prefix, 0) == 0) return static_cast<int>(r);
  return -1;
}

// The book starts at sheet 2 and the closing term takes 3, so the terms show Pag. 001 and Pag. 003
// and count 3 folhas.
TEST(CashBook, OneMonthOfTheWholeYearMakesThreeSheets) {
  const auto sheets = sheets_of(book(cash_book_taxpayer({6}, 2), choice(1, 1, 12, "S", "N", "N")));
  ASSERT_EQ(sheets.size(), 3u);  // book sheet 2, opening term, closing term
  EXPECT_EQ(sheets[0][1].substr(55), "Ref. Jun/2008 Pag. 002");
  EXPECT_EQ(sheets[1][1].substr(19), "LIVRO CAIXA (Lei Numero 9.250/95 , art. 18)         Pag. 001");
  EXPECT_EQ(sheets[2][1].substr(19), "LIVRO CAIXA (Lei Numero 9.250/95 , art. 18)         Pag. 003");
  EXPECT_EQ(sheets[2][15], "     Este livro contem 3 folhas numeradas sequencialmente de 1 a 3 e");
  EXPECT_EQ(sheets[1][16].substr(1, 8), "servira ");
  EXPECT_EQ(sheets[2][16].substr(1, 7), "serviu ");
  // The CPF label follows the name after one space.
  EXPECT_EQ(sheets[2][22], " JOSE DA SILVA PRODUTOR RURAL CPF nro 111.444.777-35");
  EXPECT_EQ(sheets[2][36], std::string(18, ' ') + std::string(50, '_'));
}

TEST(CashBook, EntriesAreScaledByTheirPropertysShare) {
  // Entry 1: property 0, full value, an expense; entry 2: property 1 (50 %),
  // a receipt; entry 3: property 2 (33.33 %), an expense.
  const auto sheet = sheets_of(book(cash_book_taxpayer({3}, 3), choice(2, 3, 3, "S", "N", "N"))).at(0);
  // Rows 0 to 5 are the header, so the first entry is on row 6.
  EXPECT_EQ(sheet[6].substr(0, 9), "01/03/08 ");
  EXPECT_EQ(sheet[6].substr(65), "     1.000,00");
  EXPECT_EQ(sheet[7].substr(51), "       505,00");
  EXPECT_EQ(sheet[8].substr(65), "       339,97");  // 1020 x 0,3333 = 339,966
  const int totals = row_of(sheet, std::string(22, ' ') + "Totais do Mes");
  ASSERT_GT(totals, 0);
  EXPECT_EQ(sheet[totals].substr(51), "       505,00      1.339,97");  // 1.339,966: exact until printed
  EXPECT_EQ(sheet[totals + 1].substr(22, 14), "Deficit do Mes");
  EXPECT_EQ(sheet[totals + 1].substr(65), "       834,97");
}

// Row 6 is the divider before the balance row. The date is the first of March, and the positive
// balance starts at column 51.
TEST(CashBook, ThePreviousBalanceComesFromTheDeclarationsMonths) {
  // January and February: (1.000,50 - 700) + (2.000,50 - 1.400) = 901,00.
  const auto sheet = sheets_of(book(cash_book_taxpayer({3, 4}, 1), choice(3, 3, 5, "N", "S", "N"))).at(0);
  EXPECT_EQ(sheet[7], "01/03/08              Saldo Anterior" + std::string(15, ' ') + "       901,00");
  // Without the whole year and without a sheet per month, the book starts at sheet 1 and the
  // header shows only the page.
  EXPECT_EQ(sheet[1].substr(70), " Pag. 001");
  int balances = 0;
  for (const std::string& row : sheet) balances += row.find("Saldo Anterior") != std::string::npos;
  EXPECT_EQ(balances, 1);  // printed once, at the start, when months follow on the page
}

// From row 20 the gap is 30 and the step 1: the dashes advance one column per row from 10 to 36 at
// row 46, then stay at 48 down to row 50.
TEST(CashBook, TheFillLineIsAStaircaseDownToRowFifty) {
  const std::string bytes = print([](Sheet& sheet) {
    sheet.QLIN() = 20;
    TRAC_SEP(sheet);
  });
  const auto sheet = sheets_of(bytes).at(0);
  EXPECT_EQ(sheet[20], "--------  --");
  EXPECT_EQ(sheet[21], std::string(11, ' ') + "--");
  EXPECT_EQ(sheet[46], std::string(36, ' ') + "--");
  for (int r = 47; r <= 50; ++r) EXPECT_EQ(sheet[static_cast<std::size_t>(r)], std::string(48, ' ') + "--");
  EXPECT_EQ(sheet.size(), 51u);
}

// Sixty July entries pass the 49-row limit, so July continues on sheet 3 with the same reference,
// and the terms count 4 sheets.
TEST(CashBook, ALongMonthBreaksTheSheetAndCountsIt) {
  const auto sheets = sheets_of(book(cash_book_taxpayer({7}, 60), choice(1, 1, 12, "S", "N", "N")));
  ASSERT_EQ(sheets.size(), 4u);  // sheets 2 and 3, the terms
  EXPECT_EQ(sheets[1][1].substr(55), "Ref. Jul/2008 Pag. 003");
  EXPECT_EQ(sheets[3][15], "     Este livro contem 4 folhas numeradas sequencialmente de 1 a 4 e");
}

// The band's CPF and name row is row 1 and the first note is on row 3 at column 6; the taxpayer
// without notes adds nothing.
TEST(Notes, ThreeTaxpayersFollowOneAnotherOnOneSheet) {
  const std::string bytes = print([](Sheet& sheet) {
    for (int i = 0; i < 3; ++i) ANOTE_ESP(sheet, cash_book_taxpayer({}, 0));
    ANOTE_ESP(sheet, test_support::empty_taxpayer());  // no notes: nothing
  });
  EXPECT_EQ(bytes, expected_printout("notes_three.prn", bytes));
  const auto sheets = sheets_of(bytes);
  ASSERT_EQ(sheets.size(), 1u);
  EXPECT_EQ(sheets[0][1], "     111.444.777-35    JOSE DA SILVA PRODUTOR RURAL");
  EXPECT_EQ(sheets[0][3], "      PRIMEIRA ANOTACAO DO CONTRIBUINTE");
}

// Seventy notes overflow the sheet. The first sheet closes with a divider, the second opens with a
// divider and a blank row, and the band repeats from row 2, so its CPF row is row 3.
TEST(Notes, ManyNotesBreakThePageAndRepeatTheBand) {
  PrintedDeclaration d = cash_book_taxpayer({}, 0);
  d.notes.assign(70, std::string(60, 'x'));
  const auto sheets = sheets_of(print([&](Sheet& sheet) { ANOTE_ESP(sheet, d); }));
  ASSERT_EQ(sheets.size(), 2u);
  EXPECT_EQ(sheets[0][61], std::string(79, '-'));
  EXPECT_EQ(sheets[1][0], std::string(79, '-'));
  EXPECT_EQ(sheets[1][3], "     111.444.777-35    JOSE DA SILVA PRODUTOR RURAL");
}

}  // namespace
}  // namespace zep
