#pragma once
// Changes to whole taxpayers in one or two working folders -- the transfer
// between folders, the copy onto another CPF, the change of CPF and the
// deletion -- made all or nothing, with the same machinery as a save
// (storage.h):
//  (1) before anything changes, the seven tables of every folder involved
//      are held: ZEP109 ... ZEP609 opened exclusively, the register ZEP909
//      opened shared under its file lock; a table held elsewhere stops the
//      change with nothing written, naming the table and its folder;
//  (2) a change is a list of final states: for a folder, a CPF and a table,
//      the records that CPF holds there once the change is done (none for a
//      removal; a table not named is not touched). The list is written as a
//      journal, durable before any stored record changes;
//  (3) applying a journal is repeatable: the CPF's records of a table are
//      made to be the state's (both activity locations; a table already
//      holding them is not written); the register row is written whole or
//      deleted. Destination states come first in a list, so a move writes
//      the new place before it removes the old one;
//  (4) the journal is emptied before the tables are let go.
//
// One journal per terminal, in the first folder of the change:
// MUDA<nn>.jnl. A change that touches a second folder first puts a marker
// MUDA<nn>.ref there naming the journal (its path and the change's number),
// synced before the journal is written; the journal durable is the moment
// the change is made. Whoever next starts, loads or saves in either folder
// finishes a journal whose writer is gone (its file lock free), through the
// journal or through the marker, and removes the markers after emptying the
// journal; a marker whose journal is empty or holds another change is
// removed.
//
// Journal layout (integers little-endian):
//   "ZEPM1\n", u64 change number, u32 n, n x (u32 len, folder path),
//   u32 m, m x (u32 folder index, u32 len, a SaveJournal (journal.h) whose
//   key is the CPF, tables[0..5] the states of ZEP109 ... ZEP609 (no
//   fields: not touched), register_new_row {"ROW" = "S" with
//   register_values the whole row | "N" no row | absent: not touched}),
//   u32 m again, "END\n".
// Marker layout: "ZEPR1\n", u64 change number, u32 len, journal path, "END\n".
//
// Work areas: the first folder's tables in areas 1 to 6 and its register in
// 9; the second folder's in 61 to 66 and 69 (the scratch tables 11 to 16
// stay as they are).

#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/context.h"
#include "declaration/journal.h"
#include "runtime/base/status.h"
#include "runtime/table/table.h"

namespace zep {

enum class MoveOutcome {
  kDone,
  kHeld,    // a table is held by another workstation: nothing written
  kFailed,  // could not read or write; a change whose journal was written is
            // finished by the next replay
};

struct MoveResult {
  MoveOutcome outcome = MoveOutcome::kDone;
  runtime::Status why{};
  std::string table{};  // the table concerned with its folder, "" when none
  bool ok() const { return outcome == MoveOutcome::kDone; }
};

// Index 6 of a taxpayer's tables is the register row (0 or 1 record).
inline constexpr std::size_t kRegisterIndex = 6;
using TaxpayerTables = std::array<JournalTable, 7>;

// One CPF's final records in one folder of the change; nullopt: not touched.
struct TaxpayerState {
  std::size_t folder = 0;  // index in HeldFolders
  std::string cpf;         // 11 characters
  std::array<std::optional<JournalTable>, 7> tables{};
};

// The places where a test may stop the process: the journal durable; one
// state applied (its index); the change complete.
enum class MoveStep { kJournalWritten, kStateApplied, kJournalRemoved };
using MoveProbe = std::function<void(MoveStep, std::size_t state)>;

// The tables of the folders of one change, held as (1) says.
class HeldFolders {
 public:
  HeldFolders() = default;
  HeldFolders(const HeldFolders&) = delete;
  HeldFolders& operator=(const HeldFolders&) = delete;
  ~HeldFolders();

  // Holds the folders (cp860, each with its trailing "/"; one or two), after
  // finishing every change and save left pending in them. Missing tables are
  // created.
  MoveResult hold(Context& ctx, const std::vector<std::string>& folders);
  // Closes every table held. Also done by the destructor.
  void release();

  bool held() const { return ctx_ != nullptr; }
  const std::vector<std::string>& folders() const { return folders_; }
  // Table n (1 to 6, 9) of folder f.
  runtime::table::WorkArea& table(std::size_t f, int n);

 private:
  friend MoveResult hold_for_replay(Context&, const std::vector<std::string>&, HeldFolders&);
  MoveResult open_all(Context& ctx, const std::vector<std::string>& folders);
  Context* ctx_ = nullptr;
  std::vector<std::string> folders_;
};

// The CPF's records in folder f: tables 1 to 6 and the register row, all
// fields, both activity locations, in each table's order.
runtime::Result<TaxpayerTables> read_taxpayer(HeldFolders& held, std::size_t f, const std::string& cpf);
// Whether any of the seven tables of folder f holds records of the CPF.
runtime::Result<bool> has_taxpayer(HeldFolders& held, std::size_t f, const std::string& cpf);
// The state that gives `records` (read from any folder) to `cpf` in folder
// f: every record's CPF becomes `cpf`.
TaxpayerState state_of(std::size_t f, const std::string& cpf, const TaxpayerTables& records);
// The state that removes the CPF from folder f (every table).
TaxpayerState removal(std::size_t f, const std::string& cpf);

// (2) to (4): the journal written (and the markers of a second folder),
// the states applied in their order, the journal emptied. The tables stay
// held.
MoveResult commit_states(Context& ctx, HeldFolders& held, const std::vector<TaxpayerState>& states,
                         const MoveProbe& probe = {});

// Finishes every change left pending in `folder` (cp860, trailing "/")
// whose writer is gone: start-up, and before every load and save. kHeld
// when a table it needs is held elsewhere; the journal stays.
MoveResult replay_taxpayer_moves(Context& ctx, const std::string& folder);

// The journal's and the marker's paths of this terminal in a folder.
std::string moves_journal_path(const std::string& folder, const std::string& terminal);
std::string moves_marker_path(const std::string& folder, const std::string& terminal);

}  // namespace zep
