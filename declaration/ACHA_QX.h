#pragma once
// The link to the companion income-tax program QX2009: finding the taxpayer
// among its folders (the terminal's list DIRET<nn>, work area 36) and passing
// the rural results of every save into its tables.
//
// The other program's tables, in a listed folder, opened in work area 8:
//   IMP0909  its taxpayer register, structural index IMP0909.cdx (key CPF).
//            We read CPF and USAPADRAO and write TEM_USO (seconds of use),
//            USAPADRAO, NOVO and, when the table has it, LOCZEP (the folder
//            of our declaration tables).
//   IMP0109  its main table, structural index IMP0109.cdx (key CPF). We
//            write PREJRUR, I3_11, I13_06, EMPRUR and AMORUR, and append a
//            row with its CPF for a taxpayer it does not hold yet.
// Those tables belong to the other program, which runs on other
// workstations at the same time. We are a careful guest:
//  (1) fields are found by name, whatever their position and width, and a
//      field we do not write keeps its bytes;
//  (2) we never create these tables, and never rebuild their index files:
//      IMP0909 opens with IMP0909.cdx alone (its name and status index
//      files stay untouched, as no key field of theirs is written);
//  (3) a table held by the other program is busy, never "not found": we
//      wait with a way out, and giving up leaves it untouched;
//  (4) no lock is held while a person reads a dialog: the simplified-
//      declaration question comes before the save and before any lock;
//  (5) a value that does not fit its field is not written (nothing is cut),
//      and the user is told what was not transferred;
//  (6) no row is appended to IMP0109 when its index file holds tags besides
//      IMP0109, which we would leave without the new row.
//
// The two steps of a save (the declaration command calls them):
//
//   QxTransfer qx = prepare_qx_transfer(ctx, decl);   // before writing
//   ... set_register_results, check_before_save, write the declaration ...
//   transfer_to_qx(ctx, decl, qx, use_passed_on);     // after writing
//
// The first finds the taxpayer and asks the question; its answer may zero
// the declaration's losses (I4_04, I5_08) and change OPTA_ANT, after which
// the page-3 computation runs again, so that the declaration and register
// stored and the figures transferred agree. The second writes the other
// program's tables from the stored values.
//
// Paths are code page 860. REQUIRES of every routine: ctx.engine is set.

#include <string>
#include <vector>

#include "common/context.h"
#include "entry/compute/declaration.h"

namespace zep {

// The work area of the other program's tables.
inline constexpr int kQxArea = 8;

// Where the taxpayer was looked for.
enum class QxSearch {
  kFound,     // IMP0909 of `folder` holds the CPF
  kNotFound,  // no listed folder holds it (the user has been told)
  kBusy,      // a table was held by the other program and the user gave up
};

// What the first step found and decided, for the second.
struct QxTransfer {
  QxSearch search = QxSearch::kNotFound;
  std::string folder;       // the folder found, with its trailing "/"
  bool simplified = false;  // USAPADRAO was "S" when the row was read
  bool leave_simplified = false;  // the user kept the losses: USAPADRAO becomes "N"
};

// What the second step did.
struct QxOutcome {
  bool transferred = false;  // every value reached the other program's tables
  // What was not transferred, one code-page-860 sentence each (also shown).
  std::vector<std::string> not_transferred;
};

// Finds the current CPF in the income-tax program folders: for each row of
// DIRET<nn> from the top, DIRDOIR becomes the folder with its trailing "/"
// (when it fits its 40 characters), and a folder that exists and holds
// IMP0909 is searched. Found: IMP0909 stays open and selected in work area 8
// on the taxpayer's row, the list stays on that row, true. Not found: the
// "não foi localizado" dialog, the status line cleared, false. A register
// held by the other program asks to wait; giving up answers false too.
bool ACHA_QX(Context& ctx);

// The search behind ACHA_QX, telling a busy table apart; `folder` receives
// the folder found.
QxSearch find_taxpayer_in_qx(Context& ctx, std::string& folder);

// The first step of a save, before anything is written: finds the
// taxpayer (ACHA_QX), reads USAPADRAO, asks the simplified-declaration
// question when the declaration has losses (I4_04 or I5_08 above 0), sets
// OPTA_ANT ("S" only when the user keeps the declaration simplified, which
// zeroes I4_04 and I5_08), runs the page-3 computation again when any of
// them changed. decl.reg.DIRDOIR takes the folder found (or the last one
// tried, as ACHA_QX leaves DIRDOIR). Work area 8 is closed at the end and
// the area selected before is selected again; no lock is held. Not found or
// busy: the declaration's values are unchanged.
QxTransfer prepare_qx_transfer(Context& ctx, compute::Declaration& decl);

// The second step, after the declaration and its register row are stored:
// writes IMP0909 (TEM_USO increased by the time of use not yet passed on,
// USAPADRAO, NOVO, LOCZEP) and IMP0109 (the figures of
// compute::transfer_figures over decl.reg, both activity locations).
// `use_passed_on` is the declaration's time of use the other program has
// already been given: TEM_USO as loaded, when the declaration is opened;
// this call advances it to decl.TEM_USO once IMP0909 has it. Whatever is not
// transferred is named in a dialog and in the outcome; work area 8 is closed
// at the end.
QxOutcome transfer_to_qx(Context& ctx, const compute::Declaration& decl, const QxTransfer& plan,
                         runtime::Decimal& use_passed_on);

// The line the final save shows in the selection window when the results did
// not reach the other program.
inline constexpr const char* kNotTransferred = "Os dados nao foram transferidos para o QX";

}  // namespace zep
