#pragma once
// Small declarations for the printouts' tests and benchmarks, and the
// comparison of a printout with its expected bytes in printing/testdata/.
//
// Set ZEP_UPDATE_PRINTOUTS=1 to write the expected files from the output
// (then read them with tools/show_printout.py before committing them).

#include <string>
#include <vector>

#include "printing/printed_declaration.h"
#include "printing/sheet.h"

namespace zep::test_support {

// Normal pitch 18, condensed 15, printer dividers (79 / 132 hyphens).
PrintStyle printer_style();

PrintedDeclaration brazil_taxpayer(int properties);
PrintedDeclaration abroad_taxpayer();
PrintedDeclaration empty_taxpayer();
// Entries of `months` (1-12), `per_month` each, alternating receipts and
// expenses, over properties 0, 1 (50 %) and 2 (33.33 %).
PrintedDeclaration cash_book_taxpayer(const std::vector<int>& months, int per_month);

// The sheets a printer would show: form feed starts a sheet, line feed a
// row, carriage return goes back to column 0 and later text overprints
// (the last character written wins); control bytes below 32 other than
// these are dropped. Rows keep no trailing blanks.
std::vector<std::vector<std::string>> sheets_of(const std::string& bytes);

// The expected bytes of testdata/<name>; "" when the file is missing. With
// ZEP_UPDATE_PRINTOUTS set, first writes `actual` there.
std::string expected_printout(const std::string& name, const std::string& actual);

}  // namespace zep::test_support
