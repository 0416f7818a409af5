#pragma once
// INIC_IMPR: one taxpayer's declaration for one activity location, read
// into memory for printing.
//
// Printing never uses this terminal's scratch tables PRA_1<nn> ...
// PRA_6<nn>: they hold the last interrupted declaration, which F4 takes
// over, and a print run must leave them as they are.
//
// Invariants:
//  (1) a declaration is read only while all six tables ZEP109 ... ZEP609
//      are held here under their file locks at once, as loading does, so a
//      save being applied (which holds them all) is never read half-way;
//  (2) once they are held, no save journal may be pending (a save that
//      stopped after writing part of its tables): one that is found is
//      replayed first and the read starts again;
//  (3) a table held elsewhere answers kHeld with nothing read (the run
//      waits, or skips the taxpayer and says so: never a partial printout).
// The declaration tables stay open shared in work areas 1 to 6 (unlocked)
// between taxpayers of a run; close_print_sources closes them and TABPAIS.

#include <string>

#include "common/context.h"
#include "declaration/storage.h"
#include "printing/printed_declaration.h"

namespace zep {

// Reads the declaration CPF + location (" " Brazil, "X" abroad) into `out`:
// the main record (zeros and blanks when there is none), the properties in
// record order, the assets in I8_0 order, the debts in I9_0 order, the
// cash-book entries in date order, the notes, and for abroad the names of
// the properties' countries from TABPAIS. `out`'s CPF and location are set;
// the name is the caller's (the register row).
StorageResult INIC_IMPR(Context& ctx, const std::string& cpf, const std::string& location, PrintedDeclaration& out);

// Closes the declaration tables and TABPAIS that INIC_IMPR opened.
void close_print_sources(Context& ctx);

}  // namespace zep
