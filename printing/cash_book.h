#pragma once
// The cash-book printout (page set 3), its yearly summary and the notes
// (page set 4), written through the print stream (no screen).
//
// A book: the entries of the chosen months in date order, each scaled by
// the taxpayer's share of its property, under a header per sheet (49 rows
// of entries at most), with month closings (totals, the month's and the
// accumulated balance or deficit), optionally a previous-balance row, and a
// staircase fill line that cancels the empty rest of a page. When the
// whole year is printed, sheet 1 is the opening term and the sheets come
// out as: book sheets 2 ... N - 1, opening term, closing term (sheet N).
//
// The previous balance and the summary come from the declaration's monthly
// totals (ZEP109), not from the printed entries. Amounts stay exact until
// printed ("@E 99,999,999.99"); dates print dd/mm/yy. The book sends no
// pitch sequence of its own (the summary's annex header does).

#include <string>
#include <vector>

#include "printing/printed_declaration.h"
#include "printing/sheet.h"

namespace zep {

// The cash-book choices of the print selection.
struct CashBookChoice {
  int QUEMES = 1;                  // 1 all months, 2 one month, 3 a range
  int MES_INIC = 1;
  int MES_FINAL = 12;              // above 12 acts as December
  std::string AVANCA_PAG = "S";    // "S": every month on new sheets
  std::string CALC_SALD = "N";     // "S": compute and print the previous balance
  std::string IMPR_RESU = "N";     // "S": print the yearly summary (several or all taxpayers)
  bool all_months() const { return QUEMES == 1; }
};

// Running values of one book.
struct CashBook {
  static constexpr const char* ANOBASE = "2008";
  int PAGINA = 1;       // sheet number
  int MES_ATUAL = 0;    // month being printed
  Decimal LSALDO;       // accumulated balance
  Decimal LSALDOR, LSALDOD, LSALDOM;  // the month's receipts, expenses, balance
  bool IMP_SD_ANT = true;             // the previous-balance row is still due
};

// The entries of the chosen months, in date order (all entries for all months).
std::vector<const PrintedEntry*> month_filter(const PrintedDeclaration& d, const CashBookChoice& c);

// One book of `entries` (the filtered ones; not empty). Ends with the terms
// when all months are printed.
void LIVRO_CX(Sheet& sheet, const PrintedDeclaration& d, const std::vector<const PrintedEntry*>& entries,
              const CashBookChoice& c);

// Page set 3 without questions (several or all taxpayers): the book when
// entries pass the filter, then the summary when IMPR_RESU is "S".
void print_cash_book(Sheet& sheet, const PrintedDeclaration& d, const CashBookChoice& c);

void CABECLCX(Sheet& sheet, const PrintedDeclaration& d, CashBook& book, const CashBookChoice& c);
// Month closing: mode 1 with the fill line first, mode 2 with a closing divider.
void SALDOS(Sheet& sheet, CashBook& book, int mode);
void TRAC_SEP(Sheet& sheet);
// The opening and closing terms, each on its own sheet; N sheets in all.
void ENCERRAMENTO(Sheet& sheet, const PrintedDeclaration& d, int N);
void NOME_IDEN(Sheet& sheet, const PrintedDeclaration& d);
// The yearly summary under the annex header.
void RES_LIVR(Sheet& sheet, const PrintedDeclaration& d);
// Page set 4: the notes, continuing at the run's current row.
void ANOTE_ESP(Sheet& sheet, const PrintedDeclaration& d);

}  // namespace zep
