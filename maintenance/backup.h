#pragma once
// Backups of a working folder and their restore, without the screens
// (FAZ_COPIA and TRAZ_COPIA in maintenance/FAZ_COPIA.h are those).
//
// A backup is a folder "ZEP2009-<working folder's name>-AAAA-MM-DD-HHMM"
// (a "-2", "-3" ... after it when that name is taken) inside the folder the
// user names, holding plain copies of the seven declaration tables
// ZEP109.dbf ... ZEP609.dbf and ZEP909.dbf, which any dBASE program opens,
// and a manifest:
//   ZEP2009 BACKUP 1
//   folder <working folder, UTF-8>
//   made AAAA-MM-DD HH:MM
//   <file> <records> <bytes> <sha256>      one line per table, seven
// Invariants of a backup:
//  (1) the tables are copied while held as a save holds them (every pending
//      save journal replayed first), so no half-saved declaration is copied;
//  (2) everything is written into "<name>.tmp", made durable, read back and
//      checked against the sums taken while copying, and only then renamed
//      to its name: a backup that exists under its name is whole;
//  (3) a backup that fails or is abandoned removes its ".tmp" folder.
// A folder that holds the seven tables without a manifest (a backup of an
// earlier version) is a backup too.
//
// Invariants of a restore (into the working folder):
//  (1) nothing is touched unless no other workstation has a table or a save
//      journal of the folder in use, and the backup checks out whole (its
//      manifest's sums, or, without one, tables that open soundly);
//  (2) the seven tables are copied beside their originals as
//      "<table>.dbf.rst" and made durable, then the restore journal
//      RESTAURA.jnl (the seven names) is written (temporary name, rename):
//      until it exists the folder is all old, and a restore found without
//      one only removes the ".rst" copies;
//  (3) from the journal on the restore is finished by whoever comes next
//      (finish_restore: this restore, the next restore or backup, the next
//      start of the program in the folder): each ".rst" copy renamed over
//      its table, the folder's index files and stale save journals
//      removed, the journal removed last, so the folder ends all new.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "common/context.h"
#include "runtime/base/status.h"

namespace zep {

// The seven tables of a backup, as this program names their files.
std::vector<std::string> backup_table_files();

struct ManifestEntry {
  std::string file;  // "ZEP109.dbf"
  std::uint32_t records = 0;
  std::uint64_t bytes = 0;
  std::string sha256{};
};
struct BackupManifest {
  std::string folder;  // the working folder backed up (UTF-8)
  std::string made;    // "AAAA-MM-DD HH:MM"
  std::vector<ManifestEntry> entries;
};
std::string encode_manifest(const BackupManifest& m);
runtime::Result<BackupManifest> decode_manifest(std::string_view text);
inline constexpr const char* kManifestFile = "MANIFEST.txt";
inline constexpr const char* kRestoreJournal = "RESTAURA.jnl";

// "ZEP2009-<name>-AAAA-MM-DD-HHMM" for the working folder at the clock's
// time (the name as the folder's last part, code page 860).
std::string backup_name(const Context& ctx, std::string_view working_folder);

// The places where a test may stop the process.
enum class BackupStep {
  kTableCopied,      // one more table in the ".tmp" folder
  kManifestWritten,  // every file written and durable, not yet checked
  kRestoreCopied,    // the seven ".rst" copies durable; no journal yet
  kJournalWritten,   // the restore journal durable; nothing renamed
  kTableSwapped,     // one more ".rst" renamed over its table
  kIndexesRemoved,   // index files and stale save journals gone
};
using BackupProbe = std::function<void(BackupStep)>;

// Why a backup or restore did not happen; the file or table concerned.
struct BackupResult {
  runtime::Status why{};
  std::string path{};  // the backup made (UTF-8), or the file concerned
  bool disk_full = false;
  bool ok() const { return why.is_ok(); }
};

// Makes a backup of the working folder (LOCARQ) inside `parent` (an
// existing folder, code page 860). kLocked when a table is held elsewhere.
BackupResult make_backup(Context& ctx, const std::string& parent, const BackupProbe& probe = {});

// A backup found in a folder: its path (code page 860) and when it was made.
struct BackupSet {
  std::string folder;
  std::string made;  // "AAAA-MM-DD HH:MM"; from the name or the files' date without a manifest
  bool manifest = false;
};
// `folder` itself when it is a backup, else the backups directly inside it;
// newest first.
std::vector<BackupSet> find_backups(std::string_view folder);

// Checks a backup whole (invariant (1) of a restore): kCorrupt names the file.
runtime::Status verify_backup(Context& ctx, const std::string& backup);

// Restores the backup over the working folder (LOCARQ) as the invariants
// say. Every table is closed first; kLocked names what another workstation
// holds. Every table is left closed.
BackupResult restore_backup(Context& ctx, const std::string& backup, const BackupProbe& probe = {});

// Invariant (3) of a restore on `folder` (code page 860, trailing "/"): a
// restore journal found there is carried out; without one, ".rst" copies
// left by a restore stopped before its journal are removed.
runtime::Status finish_restore(Context& ctx, const std::string& folder, const BackupProbe& probe = {});

}  // namespace zep
