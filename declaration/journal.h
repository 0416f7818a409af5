#pragma once
// The redo journal of a declaration save: everything the save is about to
// write, made durable before any stored record changes, so that a save cut
// short by a crash, a kill or a full disk is finished by the next program
// that loads or saves in the same working folder (or starts there).
//
// One journal per terminal, in the working folder: SALVA<nn>.jnl, kept
// between saves and empty when no save is pending. Its life:
//   (1) written whole and synced (the folder too, when the file is new);
//       only then is any declaration table touched;
//   (2) while its save runs, the writer holds the file's whole-file lock
//       (exclusive), so no one else replays a journal that is being applied;
//   (3) emptied and synced when every table is written, before the tables'
//       locks are let go (so a stale journal never replays over a later
//       save of another workstation).
// A journal found with its lock free belongs to a save that stopped: it is
// applied again (applying is repeatable: the declaration's stored records
// are made to equal the journal's, the register row's values set) and
// emptied. A journal whose check sum does not match was cut short while
// written, before any table was touched: it is simply emptied.
//
// Layout (integers little-endian):
//   "ZEPJ1\n"                         magic
//   u32 n, n bytes                    declaration key: CPF + ATV_EXTER
//   u32 n, then n x (name, value)     register fields written at every save
//   u32 n, then n x (name, value)     register fields written only into a new row
//   6 x { u32 fields, u32 records,    ZEP109 ... ZEP609: field names, then
//         fields x name,              each record's values in that order
//         records x fields x value }
//   u64                               FNV-1a of every byte before it
//   "END\n"
// name: u16 n, n bytes. value: 'C' u32 n bytes | 'N' 8-byte double |
// 'D' 8 digits yyyymmdd or blanks | 'L' 'T' or 'F'.

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "runtime/base/status.h"
#include "runtime/base/value.h"
#include "runtime/table/internal/files.h"

namespace zep {

using NamedValue = std::pair<std::string, runtime::Value>;

// One declaration table's records as the save writes them.
struct JournalTable {
  std::vector<std::string> fields;                 // upper-case names
  std::vector<std::vector<runtime::Value>> records;  // values in `fields` order
};

struct SaveJournal {
  std::string key;                           // CPF + ATV_EXTER, 12 characters
  std::vector<NamedValue> register_values;   // ZEP909 fields of this declaration
  std::vector<NamedValue> register_new_row;  // fields set only when the row is created
  std::array<JournalTable, 6> tables;        // ZEP109 ... ZEP609
};

std::string encode_journal(const SaveJournal& journal);
// kCorrupt for anything but a whole journal with its check sum.
runtime::Result<SaveJournal> decode_journal(std::string_view bytes);

// folder + "SALVA" + terminal + ".jnl" (folder with its trailing "/").
std::string journal_path(std::string_view folder, std::string_view terminal);

// A journal on disk, held (locked) by this object until removed or dropped.
class HeldJournal {
 public:
  HeldJournal() = default;
  HeldJournal(runtime::table::Files& files, std::string folder, std::string path,
              std::unique_ptr<runtime::table::File> file)
      : files_(&files), folder_(std::move(folder)), path_(std::move(path)), file_(std::move(file)) {}

  // Steps (1) and (2): the journal durable in `path`, its lock held.
  static runtime::Result<HeldJournal> write(runtime::table::Files& files, const std::string& folder,
                                            const std::string& path, const SaveJournal& journal);
  // Step (3): empties the file, syncs it and lets the lock go.
  runtime::Status remove();
  const std::string& path() const { return path_; }
  bool held() const { return file_ != nullptr; }

 private:
  runtime::table::Files* files_ = nullptr;
  std::string folder_;
  std::string path_;
  std::unique_ptr<runtime::table::File> file_;
};

// A journal left by a save that stopped, held by us while we apply it.
struct PendingJournal {
  HeldJournal held;
  SaveJournal journal;
};

// Every pending journal of `folder` whose writer is gone, read and locked;
// torn journals are emptied on the way.
// Journals another running program holds are left to it.
runtime::Result<std::vector<PendingJournal>> pending_journals(runtime::table::Files& files,
                                                              const std::string& folder);

// Makes the folder's entries (a rename, a deletion) durable.
runtime::Status sync_folder(runtime::table::Files& files, const std::string& folder);

}  // namespace zep
