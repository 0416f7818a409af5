/*
 * Makes, lists, checks and restores backups of the working folder's declaration tables.
 * make_backup finishes any pending restore, holds the declaration tables and locks the ZEP909
 * register, then copy_into copies each table into a ".tmp" folder, writes the manifest durably and
 * re-reads every copy against its sums before the folder is synced and renamed. restore_backup
 * verifies the backup, holds the folder through FolderHold, copies each table beside its original
 * with the ".rst" suffix, writes the restore journal durably and hands over to finish_restore.
 * finish_restore renames the copies over the tables, removes index files and save journals, and
 * removes the journal last; both make_backup and restore_backup call it first, so a stopped
 * restore is completed before anything else happens.
 */
#include "maintenance/backup.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <sstream>
#include <system_error>

#include "common/diagnostics.h"
#include "common/utilities.h"
#include "declaration/journal.h"
#include "declaration/storage.h"
#include "maintenance/durable_file.h"
#include "runtime/codepage/cp860.h"
#include "runtime/table/file_copy.h"
#include "runtime/table/table.h"
#include "store/ROTIRUR.h"
#include "store/access.h"
#include "store/tables.h"

namespace zep {

namespace fs = std::filesystem;
using runtime::Result;
using runtime::Status;
using runtime::table::File;
using runtime::table::Files;
using runtime::table::LockKind;
using runtime::table::OpenMode;
using runtime::table::TableFileSummary;

namespace {

constexpr std::string_view kManifestMagic = "ZEP2009 BACKUP 1";
constexpr std::string_view kJournalMagic = "ZEP2009 RESTORE 1";
constexpr std::string_view kRestoreSuffix = ".rst";
// Where a backup's table is tried by the engine before a restore.
constexpr int kProbeArea = 248;

// Case-insensitive suffix test: "salva01.JNL" ends with ".jnl". A name shorter than the tail
// returns false before substr could be given a position past its start.
bool ends_with_ci(std::string_view name, std::string_view tail) {
  if (name.size() < tail.size()) return false;
  const std::string_view end = name.substr(name.size() - tail.size());
  return std::equal(end.begin(), end.end(), tail.begin(), tail.end(),
                    [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b)); });
}

// The files of a folder (UTF-8 path) whose names satisfy `keep`; none when
// the folder cannot be read.
std::vector<std::string> files_in(const std::string& folder, const std::function<bool(const std::string&)>& keep) {
  std::vector<std::string> out;
  std::error_code ec;
  // An error opening or stepping through the folder ends the loop quietly, so the result is
  // whatever was gathered; it is sorted so callers see the files in a stable order.
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    if (const std::string name = it->path().filename().string(); keep(name)) out.push_back(it->path().string());
  std::sort(out.begin(), out.end());
  return out;
}

bool is_save_journal(const std::string& name) {
  // Matches an 11-character name ending ".jnl" in any case whose first five characters upper-case
  // to "SALVA": "salva01.jnl" matches (5 + 2 + 4 characters), "SALVA1.jnl" does not.
  return name.size() == 11 && ends_with_ci(name, ".jnl") && runtime::codepage::upper_ascii(name.substr(0, 5)) == "SALVA";
}

Result<std::string> read_whole(Files& files, const std::string& path) {
  Result<std::unique_ptr<File>> f = files.open(path, OpenMode{.write = false});
  if (!f) return f.status();
  Result<std::uint64_t> size = (*f)->size();
  if (!size) return size.status();
  // The buffer is sized to the reported length, then trimmed to the bytes the read actually
  // returned.
  std::string bytes(static_cast<std::size_t>(*size), '\0');
  Result<std::size_t> got = (*f)->read_at(0, bytes.data(), bytes.size());
  if (!got) return got.status();
  bytes.resize(*got);
  return bytes;
}

// The table of the working folder (code page 860 path), whatever the case of
// its name; the name this program writes when there is none.
std::string table_in(std::string_view folder, const std::string& file) {
  const std::string wanted = BAR_DIR(folder) + file;
  // existing_file finds the table whatever the case of its name; when none exists the exact wanted
  // name is returned.
  return existing_file(wanted).value_or(wanted);
}

std::string two(int n) {
  char buf[8];
  // "%02d" pads to two digits: 7 becomes "07".
  std::snprintf(buf, sizeof buf, "%02d", n);
  return buf;
}

// "AAAA-MM-DD HH:MM" of the clock.
std::string clock_stamp(const Context& ctx) {
  const runtime::Date d = ctx.clock.today();
  const long s = static_cast<long>(ctx.clock.seconds());
  // dtos is sliced as four year, two month and two day digits; the seconds give hours and minutes,
  // for example 36000 gives "10:00".
  const std::string ymd = d.dtos();
  return ymd.substr(0, 4) + "-" + ymd.substr(4, 2) + "-" + ymd.substr(6, 2) + " " + two(static_cast<int>(s / 3600 % 24)) +
         ":" + two(static_cast<int>(s / 60 % 60));
}

// A name not yet taken in `parent` (UTF-8): the name, or the name + "-2", ...
std::string free_name(Files& files, const std::string& parent, const std::string& name) {
  std::string candidate = parent + "/" + name;
  // The temporary name is also checked, so a backup still being written is never reused: when "X"
  // or "X.tmp" exists the next try is "X-2", then "X-3".
  for (int n = 2; files.exists(candidate) || files.exists(temporary_name(candidate)); ++n)
    candidate = parent + "/" + name + "-" + std::to_string(n);
  return candidate;
}

std::uint64_t free_bytes(const std::string& folder) {
  std::error_code ec;
  const fs::space_info space = fs::space(folder, ec);
  // When the space cannot be read this reports UINT64_MAX, so the space check passes and the copy
  // itself reports any failure.
  return ec ? UINT64_MAX : space.available;
}

void remove_tree(const std::string& path) {
  std::error_code ec;
  // Errors are ignored; this runs only on a path that has already failed.
  fs::remove_all(path, ec);
}

Status check_copy(Files& files, const std::string& path, const ManifestEntry& e) {
  Result<TableFileSummary> s = runtime::table::summarise_table_file(files, path);
  if (!s) return s.status();
  // The copy must match on all three of checksum, record count and byte count.
  if (s->sha256 != e.sha256 || s->records != e.records || s->bytes != e.bytes)
    return Status::corrupt(path + ": does not hold what was copied (check sum)");
  return Status::ok();
}

// Copies the held tables into `tmp` (UTF-8), writes and checks the manifest.
BackupResult copy_into(Context& ctx, const std::string& tmp, const BackupProbe& probe) {
  Files& files = ctx.engine.files();
  // The manifest's folder and time are fixed before the first table is copied.
  BackupManifest manifest{.folder = os_path(BAR_FORA(ctx.folders.LOCARQ)), .made = clock_stamp(ctx), .entries = {}};
  for (const std::string& file : backup_table_files()) {
    const std::string from = os_path(table_in(ctx.folders.LOCARQ, file));
    Result<TableFileSummary> s = runtime::table::copy_table_file(files, from, tmp + "/" + file);
    // The first failed copy stops the backup and names its source; make_backup removes the partly
    // filled folder.
    if (!s) return {s.status(), from};
    manifest.entries.push_back({file, s->records, s->bytes, s->sha256});
    if (probe) probe(BackupStep::kTableCopied);
  }
  // The manifest is written only after every table has been copied and summed.
  if (Status st = write_durably(files, tmp, tmp + "/" + kManifestFile, encode_manifest(manifest)); !st)
    return {st, tmp + "/" + kManifestFile};
  if (probe) probe(BackupStep::kManifestWritten);
  // Each copy is read back from disk and compared with the sums taken while copying, so a write
  // that went wrong is caught before the rename.
  for (const ManifestEntry& e : manifest.entries)
    if (Status st = check_copy(files, tmp + "/" + e.file, e); !st) return {st, tmp + "/" + e.file};
  return {};
}

// The tables' bytes, to know beforehand whether the backup fits.
std::uint64_t tables_size(const Context& ctx) {
  std::uint64_t total = 0;
  std::error_code ec;
  for (const std::string& file : backup_table_files()) {
    // A table that cannot be measured adds nothing to the total.
    const auto n = fs::file_size(os_path(table_in(ctx.folders.LOCARQ, file)), ec);
    if (!ec) total += n;
  }
  return total;
}

BackupResult full_disk(const std::string& parent) {
  // disk_full lets callers tell a lack of space from other I/O errors.
  BackupResult r{Status::io_error(parent + ": not enough free space for the backup"), parent};
  r.disk_full = true;
  return r;
}

// The tables and save journals of the working folder, held alone while a
// restore swaps them; let go when it ends.
class FolderHold {
 public:
  explicit FolderHold(Context& ctx) : ctx_(ctx) {}
  // Save journals are closed, dropping their locks, before every table is closed; a failure to
  // close is noted rather than returned, since a destructor cannot report it.
  ~FolderHold() {
    journals_.clear();
    note_unmended(ctx_, ctx_.engine.close_all(), "tables held alone for a restore let go; nothing was written to them");
  }
  FolderHold(const FolderHold&) = delete;
  FolderHold& operator=(const FolderHold&) = delete;

  // kLocked naming the table or journal another workstation has in use.
  BackupResult take() {
    // Only tables that exist in the folder are taken, each opened through use_table in its
    // layout's own work area; the first one refused ends the hold.
    for (const TableLayout* layout : declaration_layouts()) {
      const std::string file = std::string(layout->base) + ".dbf";
      const auto table = existing_file(BAR_DIR(ctx_.folders.LOCARQ) + file);
      if (!table) continue;
      ctx_.engine.select(layout->number);
      if (StoreStatus s = use_table(ctx_, *table, true); !s) {
        if (s.held_elsewhere()) return {Status::locked(file + ": in use by another workstation"), *table};
        return {s.why(), *table};
      }
    }
    for (const std::string& path : files_in(os_path(ctx_.folders.LOCARQ), is_save_journal)) {
      Result<std::unique_ptr<File>> f = ctx_.engine.files().open(path, OpenMode{.write = false});
      if (!f) return {f.status(), shown_path(path)};
      // A false result means another workstation holds the journal; an open file is kept in
      // journals_, so its lock lasts until the destructor.
      Result<bool> mine = (*f)->try_lock_open(LockKind::kExclusive);
      if (!mine) return {mine.status(), shown_path(path)};
      if (!*mine) return {Status::locked(path + ": a save of another workstation is running"), shown_path(path)};
      journals_.push_back(std::move(*f));
    }
    return {};
  }

 private:
  Context& ctx_;
  std::vector<std::unique_ptr<File>> journals_;
};

Status remove_if_there(Files& files, const std::string& path) {
  return files.exists(path) ? files.remove(path) : Status::ok();
}

}  // namespace

// One file per declaration layout, in the order declaration_layouts gives them.
std::vector<std::string> backup_table_files() {
  std::vector<std::string> out;
  for (const TableLayout* layout : declaration_layouts()) out.push_back(std::string(layout->base) + ".dbf");
  return out;
}

std::string encode_manifest(const BackupManifest& m) {
  // A header of three lines, then one line per table: file, records, bytes and checksum, separated
  // by spaces.
  std::string out = std::string(kManifestMagic) + "\nfolder " + m.folder + "\nmade " + m.made + "\n";
  for (const ManifestEntry& e : m.entries)
    out += e.file + " " + std::to_string(e.records) + " " + std::to_string(e.bytes) + " " + e.sha256 + "\n";
  return out;
}

Result<BackupManifest> decode_manifest(std::string_view text) {
  std::istringstream in{std::string(text)};
  std::string line;
  BackupManifest m;
  // The three header lines must come in this order; any of them missing or wrong makes the
  // manifest corrupt.
  if (!std::getline(in, line) || line != kManifestMagic) return Status::corrupt("not a ZEP2009 backup manifest");
  if (!std::getline(in, line) || !line.starts_with("folder ")) return Status::corrupt("manifest without its folder");
  m.folder = line.substr(7);
  if (!std::getline(in, line) || !line.starts_with("made ")) return Status::corrupt("manifest without its date");
  m.made = line.substr(5);
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    ManifestEntry e;
    // Each further line must yield four fields with a 64-character checksum; a blank line fails
    // too. Tokens after the fourth field are ignored.
    if (!(fields >> e.file >> e.records >> e.bytes >> e.sha256) || e.sha256.size() != 64)
      return Status::corrupt("manifest line not understood: " + line);
    m.entries.push_back(e);
  }
  // Every table this program names must have an entry; duplicate or extra entries are not refused.
  for (const std::string& file : backup_table_files())
    if (std::none_of(m.entries.begin(), m.entries.end(), [&](const ManifestEntry& e) { return e.file == file; }))
      return Status::corrupt("manifest without " + file);
  return m;
}

std::string backup_name(const Context& ctx, std::string_view working_folder) {
  std::string stamp = clock_stamp(ctx);  // "AAAA-MM-DD HH:MM"
  // "2009-04-30 10:00" becomes "2009-04-30-10:00", then losing the colon at index 13 gives
  // "2009-04-30-1000".
  stamp[10] = '-';
  stamp.erase(13, 1);
  return "ZEP2009-" + TIRA_DIR(BAR_FORA(working_folder)) + "-" + stamp;
}

BackupResult make_backup(Context& ctx, const std::string& parent_cp, const BackupProbe& probe) {
  // A half-finished restore is completed first, so the tables copied are all old or all new.
  if (Status st = finish_restore(ctx, ctx.folders.LOCARQ); !st) return {st, ctx.folders.LOCARQ};
  Files& files = ctx.engine.files();
  const std::string parent = os_path(BAR_FORA(parent_cp));
  // Space is checked against the tables' bytes plus 4096 before anything is held.
  if (free_bytes(parent) < tables_size(ctx) + 4096) return full_disk(parent);
  StorageResult held = hold_declaration_tables(ctx);
  if (!held.ok()) return {held.why, held.table};
  runtime::table::WorkArea& reg = ctx.engine.area(number(Table::kZep909));
  Result<bool> reg_held = false;
  // The register area is opened only when not already in use; reg_held then carries the open's
  // error, or the outcome of the file lock.
  if (StoreStatus opened = reg.used() ? StoreStatus() : open_layout(ctx, layout_of(Table::kZep909), false); !opened)
    reg_held = opened.why();
  else
    reg_held = reg.lock_file();
  BackupResult r;
  // The free name is chosen only once the tables are held.
  const std::string final_path = free_name(files, parent, os_path(backup_name(ctx, ctx.folders.LOCARQ)));
  const std::string tmp = temporary_name(final_path);
  if (!reg_held || !*reg_held) {
    // A lock attempt that returned false is reported as kLocked; an error is passed on as it came.
    r = {reg_held ? Status::locked("ZEP909: in use by another workstation") : reg_held.status(), "ZEP909"};
  } else if (std::error_code ec; !fs::create_directory(tmp, ec)) {
    r = {Status::io_error(tmp + ": " + ec.message()), tmp};
  } else {
    r = copy_into(ctx, tmp, probe);
    // Each step runs only when the one before succeeded, and on failure r.path names where it
    // failed.
    if (r.ok() && !(r.why = sync_folder(files, tmp))) r.path = tmp;
    if (r.ok() && !(r.why = files.rename(tmp, final_path))) r.path = tmp;
    if (r.ok() && !(r.why = sync_folder(files, parent))) r.path = parent;
  }
  // Unlocking and releasing run whatever the outcome; an unlock failure replaces only a success.
  const Status released = reg.unlock();
  release_declaration_tables(ctx);
  if (r.ok() && !released) r = {released, "ZEP909"};
  if (!r.ok()) {
    // A failed backup removes its ".tmp" folder; an I/O error is marked disk_full when the space
    // is now short.
    remove_tree(tmp);
    if (r.why.code() == runtime::StatusCode::kIoError && free_bytes(parent) < tables_size(ctx) + 4096) r.disk_full = true;
    return r;
  }
  r.path = final_path;
  return r;
}

std::vector<BackupSet> find_backups(std::string_view folder_cp) {
  // A manifest alone makes the folder a backup, even an unreadable one, whose time is then left
  // empty.
  const auto is_backup = [](const std::string& dir_cp, BackupSet& set) {
    set.folder = dir_cp;
    if (const auto m = existing_file(BAR_DIR(dir_cp) + kManifestFile)) {
      Result<std::string> text = read_whole(runtime::table::posix_files(), os_path(*m));
      Result<BackupManifest> decoded = text ? decode_manifest(*text) : Result<BackupManifest>(text.status());
      set.manifest = true;
      set.made = decoded ? decoded->made : "";
      return true;
    }
    // Without a manifest every table must exist, and the time comes from ZEP909's modification
    // time in local time.
    for (const std::string& file : backup_table_files())
      if (!existing_file(BAR_DIR(dir_cp) + file)) return false;
    std::error_code ec;
    const auto when = fs::last_write_time(os_path(table_in(dir_cp, "ZEP909.dbf")), ec);
    if (!ec) {
      const auto sys = std::chrono::file_clock::to_sys(when);
      const std::time_t t = std::chrono::system_clock::to_time_t(sys);
      std::tm tm{};
      localtime_r(&t, &tm);
      char buf[32];
      std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M", &tm);
      set.made = buf;
    }
    return true;
  };
  std::vector<BackupSet> out;
  const std::string folder = BAR_FORA(folder_cp);
  // When the folder is itself a backup, only it is returned.
  if (BackupSet set; is_backup(folder, set)) return {set};
  std::error_code ec;
  for (fs::directory_iterator it(os_path(folder), ec), end; !ec && it != end; it.increment(ec)) {
    // Folders ending ".tmp" are backups still being written or abandoned ones, and are skipped.
    if (!it->is_directory() || ends_with_ci(it->path().filename().string(), ".tmp")) continue;
    if (BackupSet set; is_backup(shown_path(it->path().string()), set)) out.push_back(set);
  }
  // The "AAAA-MM-DD HH:MM" text sorts like the time, so newest comes first, ties by folder name
  // descending; empty times sort last.
  std::sort(out.begin(), out.end(), [](const BackupSet& a, const BackupSet& b) {
    return a.made != b.made ? a.made > b.made : a.folder > b.folder;
  });
  return out;
}

Status verify_backup(Context& ctx, const std::string& backup) {
  Files& files = ctx.engine.files();
  if (const auto m = existing_file(BAR_DIR(backup) + kManifestFile)) {
    Result<std::string> text = read_whole(files, os_path(*m));
    if (!text) return text.status();
    Result<BackupManifest> manifest = decode_manifest(*text);
    if (!manifest) return Status::corrupt(os_path(*m) + ": " + manifest.status().message());
    for (const ManifestEntry& e : manifest->entries) {
      const auto table = existing_file(BAR_DIR(backup) + e.file);
      if (!table) return Status::corrupt(os_path(BAR_DIR(backup) + e.file) + ": missing from the backup");
      // Any mismatch is reported as corrupt, whatever status check_copy gave.
      if (Status st = check_copy(files, os_path(*table), e); !st) return Status::corrupt(st.message());
    }
    return Status::ok();
  }
  // A backup without a manifest: its tables must open as tables.
  for (const std::string& file : backup_table_files()) {
    const auto table = existing_file(BAR_DIR(backup) + file);
    if (!table) return Status::not_found(os_path(BAR_DIR(backup) + file) + ": missing from the backup");
    if (Result<TableFileSummary> s = runtime::table::summarise_table_file(files, os_path(*table)); !s)
      return Status::corrupt(s.status().message());
    // Each table is opened read-only and shared in the probe area and its record count read; the
    // area is closed before the next table whatever happened.
    runtime::table::WorkArea& probe = ctx.engine.area(kProbeArea);
    Status st = probe.use(os_path(*table), {.exclusive = false, .read_only = true, .alias = "RESTORE"});
    if (st) {
      Result<std::uint32_t> n = probe.reccount();
      if (!n) st = n.status();
    }
    const Status closed = probe.close();
    // An open or count error is reported before a close error.
    if (!st) return Status::corrupt(os_path(*table) + ": " + st.message());
    if (!closed) return closed;
  }
  return Status::ok();
}

BackupResult restore_backup(Context& ctx, const std::string& backup, const BackupProbe& probe) {
  Files& files = ctx.engine.files();
  const std::string folder = os_path(BAR_FORA(ctx.folders.LOCARQ));
  // A pending restore is finished and every table closed, so FolderHold can hold them all.
  if (Status st = finish_restore(ctx, ctx.folders.LOCARQ); !st) return {st, folder};
  if (Status st = ctx.engine.close_all(); !st) return {st, folder};
  // The backup is checked before the working folder is touched.
  if (Status st = verify_backup(ctx, backup); !st) return {st, backup};
  std::string journal = std::string(kJournalMagic) + "\n";
  {
    // The hold is scoped so it is let go, closing all tables, before restore_backup returns.
    FolderHold hold(ctx);
    if (BackupResult r = hold.take(); !r.ok()) return r;
    std::vector<std::string> copies;
    // Removes the ".rst" copies made so far; the path is recorded before its copy starts, so a
    // half-written copy is removed too.
    const auto undo = [&] {
      for (const std::string& c : copies)
        note_unmended(ctx, remove_if_there(files, c), "a restore copy left after a failure; the next start removes it");
    };
    for (const std::string& file : backup_table_files()) {
      const std::string to = os_path(table_in(ctx.folders.LOCARQ, file));
      const std::string copy = to + std::string(kRestoreSuffix);
      copies.push_back(copy);
      Result<TableFileSummary> s = runtime::table::copy_table_file(files, os_path(table_in(backup, file)), copy);
      if (!s) {
        undo();
        return {s.status(), copy};
      }
      // Each journal line is the copy and the table it replaces, separated by a tab.
      journal += copy + "\t" + to + "\n";
    }
    // The copies are made durable before the journal exists, so a journal never names a copy that
    // could be lost.
    if (Status st = sync_folder(files, folder); !st) {
      undo();
      return {st, folder};
    }
    if (probe) probe(BackupStep::kRestoreCopied);
    if (Status st = write_durably(files, folder, folder + "/" + kRestoreJournal, journal); !st) {
      undo();
      return {st, folder + "/" + kRestoreJournal};
    }
    if (probe) probe(BackupStep::kJournalWritten);
    // From the journal on, a failure is not undone: the next call of finish_restore carries the
    // restore through.
    if (Status st = finish_restore(ctx, ctx.folders.LOCARQ, probe); !st) return {st, folder};
  }
  return {};
}

Status finish_restore(Context& ctx, const std::string& folder_cp, const BackupProbe& probe) {
  Files& files = ctx.engine.files();
  const std::string folder = os_path(BAR_FORA(folder_cp));
  const std::string journal = folder + "/" + kRestoreJournal;
  const auto is_copy = [](const std::string& name) { return ends_with_ci(name, kRestoreSuffix); };
  // With no journal the restore never reached its point of no return, so leftover ".rst" copies
  // are only removed.
  if (!files.exists(journal)) {
    for (const std::string& copy : files_in(folder, is_copy))
      if (Status st = files.remove(copy); !st) return st;
    return Status::ok();
  }
  Result<std::string> text = read_whole(files, journal);
  if (!text) return text.status();
  std::istringstream in(*text);
  std::string line;
  if (!std::getline(in, line) || line != kJournalMagic) return Status::corrupt(journal + ": not a restore journal");
  while (std::getline(in, line)) {
    const auto tab = line.find('\t');
    if (tab == std::string::npos) return Status::corrupt(journal + ": line not understood");
    const std::string copy = line.substr(0, tab);
    if (!files.exists(copy)) continue;  // renamed before a stop
    // The rename replaces the table; a copy already renamed before a stop is skipped above, so the
    // journal can be replayed any number of times.
    if (Status st = files.rename(copy, line.substr(tab + 1)); !st) return st;
    if (probe) probe(BackupStep::kTableSwapped);
  }
  // The renames are made durable before the index files go.
  if (Status st = sync_folder(files, folder); !st) return st;
  // Index files of every layout are removed, whatever the case of their names, since they describe
  // the old tables.
  for (const TableLayout* layout : declaration_layouts())
    for (const IndexSpec& index : layout->indexes)
      if (const auto cdx = existing_file(BAR_DIR(folder_cp) + index.file + ".cdx"))
        if (Status st = files.remove(os_path(*cdx)); !st) return st;
  // Save journals left in the folder belong to the replaced tables and are removed.
  for (const std::string& stale : files_in(folder, is_save_journal))
    if (Status st = files.remove(stale); !st) return st;
  if (probe) probe(BackupStep::kIndexesRemoved);
  if (Status st = sync_folder(files, folder); !st) return st;
  // The journal goes only after everything else is durable, so a stop before this point replays
  // the restore.
  if (Status st = files.remove(journal); !st) return st;
  return sync_folder(files, folder);
}

}  // namespace zep
