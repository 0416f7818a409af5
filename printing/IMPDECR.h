#pragma once
// The annex printout: pages 1 and 2 of the rural-activity annex of one
// taxpayer for one activity location, written through the print stream
// (no screen). Every value comes from the declaration read for printing
// (printed_declaration.h); only the herd's final stock is computed here.
//
// Page 1: header; properties; receipts and expenses (Brazil: the twelve
// months; abroad: one row per country); computation of the result;
// information for the next year and the non-taxable result.
// Page 2: herd movement, assets, debts.
//
// Page-break rules (the row counter QLIN against NROLINHAS = 60):
//  (1) after a property block: counter > 60 -> LIN_DIV2 and header kind 1;
//  (2) before receipts: counter + 17 (Brazil) / + 9 (abroad) > 60 -> break, header 0;
//  (3) after a country row: counter > 60 -> LIN_DIV2 and header kind 2;
//  (4) before the computation: counter + 10 > 60; before the next-year block:
//      counter + 8 > 60 -> break, header 0;
//  (5) page 2 after page 1: counter > 50 -> break, header 0;
//  (6) before assets: counter > 55 -> break, header 0; before debts:
//      counter > 55 -> " ", a form-feed character, header 0;
//  (7) in a long description, after a piece: counter > 57 -> LIN_DIV2 and
//      header kind 3 (assets) / 4 (debts); after an asset or debt with more
//      to follow: counter > 60 -> the same;
//  (8) debts with counter + 10 > 60: header kind 4 before the list, whose
//      own column heads then follow those of the header.
// Every page set ends with a page break, so the next one starts on a fresh sheet.

#include <string>

#include "printing/printed_declaration.h"
#include "printing/sheet.h"

namespace zep {

// Page header. Kind 0 starts at row 0 without output (the page set starts
// or the caller broke the page); kinds 1 to 4 break the page first. Rows 0
// to 4: pitch, divider, name, CPF, location. Then kind 1: the properties'
// column heads; 3: the assets' title and heads; 4: the debts' title and
// heads (counter 8); kinds 0 and 2 end at counter 5.
void CABECPAG(Sheet& sheet, const PrintedDeclaration& d, int kind);

// Page set 1 (page 1; then page 2 when AQUEPAG is 1 "Todas") or 2 (page 2 alone).
void print_annex(Sheet& sheet, const PrintedDeclaration& d, int page_set, int AQUEPAG);

// Page 2; `after_page1` continues on page 1's sheet when there is room.
void PAGINA2(Sheet& sheet, const PrintedDeclaration& d, bool after_page1);

// One herd line: the label at 1, then initial stock, purchases, births,
// consumption and losses, sales and the final stock at 28, 47, ... 123.
void MOSLIN(Sheet& sheet, std::string_view label, const Decimal (&counts)[6]);

// The assets list under its title (which the caller wrote at the current row).
void LIST_BENS(Sheet& sheet, const PrintedDeclaration& d);
// The debts list under its title.
void LIST_DIV(Sheet& sheet, const PrintedDeclaration& d);

// "@E 999,999,999.99" and the other masks of the printouts.
std::string amount14(const Decimal& v);
std::string cpf_text(const std::string& cpf);
// The month names of the receipts table, 9 positions.
const char* month_name(int month);

}  // namespace zep
