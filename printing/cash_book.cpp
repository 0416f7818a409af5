/*
 * Lays out the cash book on a Sheet. month_filter picks the entries, and LIVRO_CX walks them in
 * order while keeping running totals in a CashBook. For each new sheet it calls CABECLCX, SALDOS
 * closes each month, and TRAC_SEP fills the rest of a sheet; when the whole year is printed,
 * ENCERRAMENTO adds the opening and closing terms. RES_LIVR and ANOTE_ESP print the yearly summary
 * and the notes from the declaration itself. Every routine writes at the sheet's current row, so
 * the order of the calls decides where each line lands.
 */
#include "printing/cash_book.h"

#include <cstdio>

#include "printing/IMPDECR.h"
#include "runtime/picture/picture.h"

namespace zep {
namespace {

using compute::Column;

std::string amount13(const Decimal& v) { return runtime::picture::format(v, "@E 99,999,999.99"); }

// Zero-pads to three digits, so sheet 2 prints as 002; a number above 999 prints in full.
std::string three_digits(int n) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%03d", n);
  return buf;
}

const char* month_abbreviation(int month) {
  static constexpr const char* kNames[] = {"Jan", "Fev", "Mar", "Abr", "Mai", "Jun",
                                           "Jul", "Ago", "Set", "Out", "Nov", "Dez"};
  // Any month outside 1 to 12, such as the 0 of an undated entry, gives three blanks so the header
  // keeps its width.
  return month >= 1 && month <= 12 ? kNames[month - 1] : "   ";
}

// Undated entries count as month 0; the book loop skips them whatever the filter.
int month_of(const PrintedEntry& e) { return e.DT_LC.empty() ? 0 : e.DT_LC.month(); }

// A balance at 51 when not negative, its opposite at 65 otherwise, with the
// caption that fits it at 22.
void balance_row(Sheet& sheet, const Decimal& value, const char* positive, const char* negative) {
  // A deficit prints as its magnitude in the expense column, so -834.97 shows as 834,97 under the
  // deficit caption.
  if (!value.is_negative()) {
    sheet.cell(22, positive);
    sheet.line(51, amount13(value));
  } else {
    sheet.cell(22, negative);
    sheet.line(65, amount13(-value));
  }
}

// The share of property `n` (1-based, record order): its participation / 100;
// 1 outside the properties.
Decimal share(const PrintedDeclaration& d, int n) {
  // Property numbers count from 1, so 0 or any number past the last property keeps the entry's
  // full value.
  if (n < 1 || n > static_cast<int>(d.properties.size())) return Decimal::from_int(1);
  // The participation is a percentage: 33.33 gives 0.3333, and an entry of 1020 becomes 339.966.
  return d.properties[static_cast<std::size_t>(n - 1)].I2_04 / Decimal::from_int(100);
}

// Prints one term sheet. N is the book's sheet count shown in the text; the page number is 1 on
// the opening term and N on the closing one, so N = 3 gives Pag. 001 and Pag. 003.
void one_term(Sheet& sheet, const PrintedDeclaration& d, int N, bool opening) {
  const std::string count = std::to_string(N);
  sheet.write_at(1, 0, " ");
  sheet.line(19, "LIVRO CAIXA (Lei Numero 9.250/95 , art. 18)         Pag. " + three_digits(opening ? 1 : N));
  sheet.line(19, std::string(42, '_'));
  // The two captions differ in length, so each has its own column and underline width.
  if (opening) {
    sheet.write_at(6, 23, "T E R M O   D E   A B E R T U R A ");
    sheet.next_row();
    sheet.line(23, std::string(33, '_'));
  } else {
    sheet.write_at(6, 19, "T E R M O   D E   E N C E R R A M E N T O");
    sheet.next_row();
    sheet.line(19, std::string(41, '_'));
  }
  sheet.write_at(15, 5, "Este livro contem " + count + " folhas numeradas sequencialmente de 1 a " + count + " e");
  sheet.next_row();
  // The opening term speaks of the future and the closing term of the past.
  sheet.line(1, opening ? "servira para o lancamento das receitas e despesas na atividade rural,"
                        : "serviu para o lancamento das receitas e despesas na atividade rural,");
  sheet.line(1, std::string("no ano calendario ") + CashBook::ANOBASE + ", de que trata o artigo 18 da Lei numero 9.250/95,");
  sheet.line(1, "do contribuinte abaixo identificado:");
  NOME_IDEN(sheet, d);
  if (!opening) {
    sheet.write_at(38, 0, " ");
    sheet.next_row();
  }
}

}  // namespace

// Keeps pointers into d.entries, so the result is valid only while d and its entries stay
// unchanged. QUEMES 2 keeps only MES_INIC, 3 keeps MES_INIC through MES_FINAL inclusive, and any
// other code keeps nothing.
std::vector<const PrintedEntry*> month_filter(const PrintedDeclaration& d, const CashBookChoice& c) {
  std::vector<const PrintedEntry*> out;
  out.reserve(d.entries.size());
  for (const PrintedEntry& e : d.entries) {
    const int m = month_of(e);
    const bool pass = c.QUEMES == 1 || (c.QUEMES == 2 && m == c.MES_INIC) ||
                      (c.QUEMES == 3 && m >= c.MES_INIC && m <= c.MES_FINAL);
    if (pass) out.push_back(&e);
  }
  return out;
}

// Writes the six-row sheet header from the top of the sheet, so entries begin at row 6.
void CABECLCX(Sheet& sheet, const PrintedDeclaration& d, CashBook& book, const CashBookChoice& c) {
  const PrintStyle& s = sheet.style();
  // A book whose first entry has no date starts at month 0; forcing 1 makes the reference show Jan
  // instead of blanks.
  if (book.MES_ATUAL == 0) book.MES_ATUAL = 1;
  sheet.write_at(0, 0, s.LIN_DIV1);
  sheet.next_row();
  sheet.cell(0, "Livro Caixa de");
  // Long names are cut at 38 characters so that the page reference after them fits.
  sheet.cell(15, std::string_view(d.NOMECONTR).substr(0, 38));
  // With each month on its own sheets, the header names the month and year; otherwise it shows
  // only the sheet number, further right.
  if (c.AVANCA_PAG == "S")
    sheet.line(55, std::string("Ref. ") + month_abbreviation(book.MES_ATUAL) + "/" + CashBook::ANOBASE + " Pag. " +
                       three_digits(book.PAGINA));
  else
    sheet.line(70, " Pag. " + three_digits(book.PAGINA));
  sheet.line(0, s.LIN_DIV1);
  sheet.line(0, s.LIN_DIV1);
  sheet.line(1, "Data       Descricao                                 Receitas      Despesas");
  sheet.line(0, s.LIN_DIV1);
}

// Draws a diagonal of dashes from the current row down to row 50, with step = 45 / gap columns per
// row. From row 20 the gap is 30 and the step 1, so the dashes move from column 10 to 36 by row
// 46, and rows 47 to 50 hold dashes at column 48.
void TRAC_SEP(Sheet& sheet) {
  const int gap = 50 - sheet.row();
  // At row 50 the gap is zero, and the guard avoids dividing by it.
  const int step = gap == 0 ? 0 : 45 / gap;
  sheet.cell(0, "--------");
  int col = 10;
  // Past row 50 only the leading dashes are written.
  if (gap >= 0) {
    while (sheet.row() <= 46) {
      sheet.line(col, "-" + std::string(static_cast<std::size_t>(step), '-'));
      col += step;
    }
    while (sheet.row() < 51) sheet.line(48, "--");
  }
}

// Closes a month with its receipt and expense totals, then the month's balance and the accumulated
// balance, each in the column its sign picks.
void SALDOS(Sheet& sheet, CashBook& book, int mode) {
  const PrintStyle& s = sheet.style();
  // Mode 1 fills the rest of the sheet first, for books that start each month on a new sheet.
  if (mode == 1) TRAC_SEP(sheet);
  sheet.line(0, s.LIN_DIV1);
  sheet.cell(22, "Totais do Mes");
  sheet.cell(51, amount13(book.LSALDOR));
  sheet.line(65, amount13(book.LSALDOD));
  balance_row(sheet, book.LSALDOM, "Saldo do Mes", "Deficit do Mes");
  balance_row(sheet, book.LSALDO, "Saldo Acumulado", "Deficit Acumulado");
  if (mode == 2) sheet.line(0, s.LIN_DIV1);
  // Only the month's figures reset; LSALDO carries into the next month and into the
  // previous-balance row.
  book.LSALDOR = book.LSALDOD = book.LSALDOM = Decimal();
}

// Entries must be in date order, because a change of month is what triggers each closing.
void LIVRO_CX(Sheet& sheet, const PrintedDeclaration& d, const std::vector<const PrintedEntry*>& entries,
              const CashBookChoice& c) {
  const PrintStyle& s = sheet.style();
  CashBook book;
  // With the whole year, sheet 1 is kept for the opening term, so the book starts at 2.
  book.PAGINA = c.all_months() ? 2 : 1;
  book.MES_ATUAL = entries.empty() ? 0 : month_of(*entries.front());
  // Sums receipts minus expenses of the months before MES_INIC from the declaration's monthly
  // totals. For MES_INIC 3, with January 1000.50 - 700 and February 2000.50 - 1400, the result is
  // 901.00.
  if (c.CALC_SALD == "S" && c.MES_INIC > 1)
    for (int m = 1; m < c.MES_INIC && m <= 12; ++m)
      book.LSALDO += d.main.REND_RURAL.amount(m, Column::kReceipts) - d.main.REND_RURAL.amount(m, Column::kExpenses);
  CABECLCX(sheet, d, book, c);

  for (const PrintedEntry* e : entries) {
    if (e->DT_LC.empty()) continue;
    const int month = e->DT_LC.month();
    // A new month closes the previous one. On separate sheets the closing fills the sheet and the
    // previous-balance row is due again; on shared sheets the months follow on and that row
    // appears only once.
    if (month != book.MES_ATUAL) {
      if (c.AVANCA_PAG == "S") {
        SALDOS(sheet, book, 1);
        book.IMP_SD_ANT = true;
        sheet.cell(0, s.LIN_DIV1);
        sheet.line(0, " ");
        ++book.PAGINA;
        book.MES_ATUAL = month;
        CABECLCX(sheet, d, book, c);
      } else {
        SALDOS(sheet, book, 2);
        book.MES_ATUAL = month;
      }
    }
    // After 49 rows the month continues on a new sheet with the same reference, and no closing is
    // printed.
    if (sheet.row() > 49) {
      sheet.line(0, s.LIN_DIV1);
      sheet.line(0, " ");
      ++book.PAGINA;
      CABECLCX(sheet, d, book, c);
    }
    // Shows the accumulated balance at the first of the month. CashBook::ANOBASE + 2 skips two
    // characters, so 2008 prints as 08.
    if (book.IMP_SD_ANT) {
      if (c.CALC_SALD == "S") {
        sheet.line(0, s.LIN_DIV1);
        char date[16];
        std::snprintf(date, sizeof date, "01/%02d/%s", month, CashBook::ANOBASE + 2);
        sheet.cell(0, date);
        sheet.cell(22, "Saldo Anterior");
        if (!book.LSALDO.is_negative())
          sheet.line(51, amount13(book.LSALDO));
        else
          sheet.line(65, amount13(-book.LSALDO));
      }
      // The flag is cleared even without CALC_SALD, so the row waits for the next month that
      // starts a new sheet.
      book.IMP_SD_ANT = false;
    }
    // Totals add the scaled amount without rounding, so expenses of 1000 and 339.966 print as
    // 1.339,97.
    const Decimal amount = e->VALOR * share(d, e->NROIMO);
    sheet.cell(0, e->DT_LC.to_text(true));
    sheet.cell(9, e->DESCR);
    // Only TIPOCR "C" counts as a receipt; any other type is an expense.
    if (e->TIPOCR == "C") {
      sheet.line(51, amount13(amount));
      book.LSALDO += amount;
      book.LSALDOM += amount;
      book.LSALDOR += amount;
    } else {
      sheet.line(65, amount13(amount));
      book.LSALDO -= amount;
      book.LSALDOM -= amount;
      book.LSALDOD += amount;
    }
  }

  // The last month is closed the same way as the others.
  if (c.AVANCA_PAG == "S") {
    TRAC_SEP(sheet);
    SALDOS(sheet, book, 1);
    sheet.line(0, s.LIN_DIV1);
    sheet.line(0, "");
    sheet.cell(0, " ");
  } else {
    SALDOS(sheet, book, 2);
    sheet.line(0, "");
  }
  // The closing term takes the next sheet number, which is also the sheet count given to both
  // terms.
  if (c.all_months()) {
    ++book.PAGINA;
    ENCERRAMENTO(sheet, d, book.PAGINA);
  }
}

// When no entry passes the filter, neither the book nor the terms print, though the summary still
// can.
void print_cash_book(Sheet& sheet, const PrintedDeclaration& d, const CashBookChoice& c) {
  const std::vector<const PrintedEntry*> entries = month_filter(d, c);
  if (!entries.empty()) LIVRO_CX(sheet, d, entries, c);
  if (c.IMPR_RESU == "S") RES_LIVR(sheet, d);
}

// Both terms print after the book, so the opening term comes out after the book sheets.
void ENCERRAMENTO(Sheet& sheet, const PrintedDeclaration& d, int N) {
  one_term(sheet, d, N, true);
  one_term(sheet, d, N, false);
}

// The CPF label follows the right-trimmed name after one space: a 28-character name at column 1
// ends at 28, so the label goes to 30 and the number to 38.
void NOME_IDEN(Sheet& sheet, const PrintedDeclaration& d) {
  const std::string name(trim_right(d.NOMECONTR));
  const int cpf_label = 1 + static_cast<int>(name.size()) + 1;
  sheet.write_at(22, 1, name);
  sheet.cell(cpf_label, "CPF nro");
  sheet.cell(cpf_label + 8, cpf_text(d.CPF));
  sheet.write_at(36, 18, std::string(50, '_'));
  sheet.next_row();
  sheet.line(18, d.NOMECONTR);
  sheet.line(0, " ");
}

// The totals come from the declaration's twelve monthly figures, not from the printed entries, so
// they cover every month whatever the filter.
void RES_LIVR(Sheet& sheet, const PrintedDeclaration& d) {
  const PrintStyle& s = sheet.style();
  sheet.page_break();
  CABECPAG(sheet, d, 0);
  // QLIN is the sheet's row counter; the table starts at row 15, below the annex header.
  sheet.QLIN() = 15;
  sheet.line(0, "RECEITAS E DESPESAS");
  sheet.line(0, s.LIN_DIV1);
  sheet.line(0, " MES        RECEITA BRUTA MENSAL              DESPESAS DE CUSTEIO/INVESTIMENTO");
  Decimal receipts, expenses;
  for (int m = 1; m <= 12; ++m) {
    const Decimal r = d.main.REND_RURAL.amount(m, Column::kReceipts);
    const Decimal x = d.main.REND_RURAL.amount(m, Column::kExpenses);
    receipts += r;
    expenses += x;
    sheet.cell(1, month_name(m));
    sheet.cell(18, amount14(r));
    sheet.line(64, amount14(x));
  }
  sheet.line(0, s.LIN_DIV1);
  sheet.cell(0, "TOTAL");
  sheet.cell(18, amount14(receipts));
  sheet.line(64, amount14(expenses));
  sheet.line(0, s.LIN_DIV1);
  sheet.page_break();
}

// A declaration without notes writes nothing, so several taxpayers can run one after another on
// the same sheet.
void ANOTE_ESP(Sheet& sheet, const PrintedDeclaration& d) {
  if (d.notes.empty()) return;
  const PrintStyle& s = sheet.style();
  const auto band = [&] {
    sheet.line(0, s.LIN_DIV1);
    sheet.cell(5, cpf_text(d.CPF));
    sheet.line(23, std::string_view(d.NOMECONTR).substr(0, 43));
    sheet.line(0, s.LIN_DIV1);
  };
  band();
  for (std::size_t i = 0; i < d.notes.size(); ++i) {
    sheet.line(6, d.notes[i]);
    // Past NROLINHAS the sheet is closed and a new one opened. The band repeats only while notes
    // remain, so no band is left without a note.
    if (sheet.row() > s.NROLINHAS) {
      sheet.line(0, s.LIN_DIV1);
      sheet.page_break();
      sheet.line(0, s.LIN_DIV1);
      sheet.line(0, " ");
      if (i + 1 < d.notes.size()) band();
    }
  }
  sheet.line(0, s.LIN_DIV1);
  sheet.line(0, " ");
}

}  // namespace zep
