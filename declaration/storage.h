#pragma once
// Loading one declaration into the working values and this terminal's
// scratch tables, and saving it back as a whole, so that no crash, kill or
// full disk can lose it or leave a mix of two saves.
//
// Invariants of a save:
//  (1) nothing stored changes before every declaration table ZEP109 ...
//      ZEP609 is held here (opened shared, each under its file lock; a
//      replay opens them exclusively, which also mends what a crash left)
//      and the register row (when it exists) is locked: a table or row held
//      elsewhere stops the save with nothing written;
//  (2) nothing stored changes before the save's journal (journal.h) is on
//      disk; from then on the save is finished by whoever comes next (this
//      program at its next load, save or start, or another workstation's);
//  (3) applying a journal is repeatable: per table, the stored records of
//      the declaration key are made to hold the journal's (the records of
//      deleting them all and appending the journal's, but a record already
//      stored is not written again, a changed one is written in the place of
//      one that is gone, and new ones are appended in the journal's order);
//      the register row gets only this declaration's values (its own _BR or
//      _EX group, name, status, I5_09, I6_10, DIRDOIR, SO_TOTAL), so another
//      workstation's save of the other activity location, IMPRE and CONV
//      stay as they are;
//  (4) the journal is emptied only after every table is written and synced,
//      and before the tables' locks are let go.
// A save that would write nothing (the declaration is stored as it stands)
// writes no journal either.
// Loading finishes stopped saves first, then reads the declaration with all
// six tables under their file locks at once, so it sees a declaration as
// one save left it.
//
// The register ZEP909 is open in work area 9 (opened here when it is not);
// the declaration tables are opened in areas 1 to 6 and closed again; the
// scratch tables stay open exclusively in areas 11 to 16.

#include <functional>
#include <string>

#include "common/context.h"
#include "entry/compute/declaration.h"
#include "runtime/base/status.h"
#include "runtime/table/table.h"

namespace zep {

enum class StorageOutcome {
  kDone,
  kHeld,     // a table or the register row is held by another workstation; nothing written
  kRefused,  // a value does not fit its field; nothing written
  kFailed,   // could not read or write (the reason says which file); a save whose
             // journal was written is finished by the next replay
};

struct StorageResult {
  StorageOutcome outcome = StorageOutcome::kDone;
  runtime::Status why{};
  std::string table{};  // the table concerned (its alias), "" when none
  bool ok() const { return outcome == StorageOutcome::kDone; }
};

// The places of a save where a test may stop the process (SaveProbe). The
// table is 1 to 6, 9 for the register, 0 when none.
enum class SaveStep {
  kJournalWritten,   // the journal is durable; no table touched yet
  kTableCleared,     // the declaration's old records of a table are deleted
  kRecordAppended,   // one more record appended (not yet committed)
  kTableWritten,     // a table's new records are committed
  kRegisterWritten,  // the register row is committed
  kJournalRemoved,   // the save is complete
};
using SaveProbe = std::function<void(SaveStep, int table)>;

// Finishes every stopped save of the working folder (start-up, and before
// every load and save). kHeld when a table it needs is held elsewhere: the
// journals stay for the next time.
StorageResult replay_journals(Context& ctx, const SaveProbe& probe = {});

// Opens PRA_1<nn> ... PRA_6<nn> exclusively in areas 11 to 16 with their
// indexes, creating missing ones. kHeld when another program running with
// this terminal number has them.
StorageResult open_scratch_tables(Context& ctx);

struct LoadOptions {
  bool existing = true;    // a taxpayer of the register: its row's values are loaded
  bool take_over = false;  // the scratch tables are used as they were left
  // Told as each of the tables 1 to 6 is in its scratch table (the
  // progress bar grows by it).
  std::function<void(int table)> table_loaded{};
};

// INIC_VAR's work for the key d.CPF + d.ATV_EXTER. The main record's fields
// come from ZEP109 (when the declaration has none, d keeps the cleared
// values the caller gave it, TEM_USO 0); an existing taxpayer's register row
// gives the register values, I5_09 and I6_10 excepted; tables 1 to 6 are
// copied into the scratch tables (not on a take-over), which stay open; then
// the computation runs once. `found` tells whether ZEP109 had the record.
StorageResult load_declaration(Context& ctx, compute::Declaration& d, const LoadOptions& options,
                               bool* found = nullptr);

// SALVATUDO's work: recomputes the declaration from the scratch tables, sets
// this location's register results, refuses a value that does not fit, writes
// the main record into PRA_1<nn> and replaces the declaration in ZEP109 ...
// ZEP609 and the register, as the invariants above say. The scratch tables
// stay open and keep their current records.
StorageResult save_declaration(Context& ctx, compute::Declaration& d, const SaveProbe& probe = {});

// Finishes stopped saves, then holds ZEP109 ... ZEP609 as a save does
// (invariant (1): each opened shared in its work area under its file lock),
// so that what is read of them is what one save left; kHeld when a table is
// held elsewhere, with nothing held. release_declaration_tables lets them go.
StorageResult hold_declaration_tables(Context& ctx);
void release_declaration_tables(Context& ctx);

// Visits every record of the area in record order, deleted ones excepted
// (whatever order or filter is set), and goes back to the record it stood
// on. An unused area visits nothing.
runtime::Status each_record(runtime::table::WorkArea& area, const std::function<runtime::Status()>& visit);

// Whether the register holds the CPF (area 9, CPF order; opened when needed).
runtime::Result<bool> register_has(Context& ctx, const std::string& cpf);

}  // namespace zep
