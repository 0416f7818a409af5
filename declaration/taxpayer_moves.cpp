/*
 * Moves or removes the records a CPF owns across the same seven tables in several folders, so that
 * a crash part way through is finished by the next program to hold those folders. commit_states
 * first writes a marker into each folder after the first. Each marker points at a journal in the
 * first folder, and the journal lists every folder and every wanted per-CPF table state. Only then
 * does it apply those states and clear the journal and markers. replay_taxpayer_moves, called
 * through HeldFolders::hold before the folders are opened, finds journals and markers left behind
 * by dead writers and finishes or drops them. Files are held open under exclusive locks
 * throughout, so a change another program is still running is skipped.
 */
#include "declaration/taxpayer_moves.h"

#include <cstring>
#include <filesystem>
#include <random>

#include "declaration/storage.h"
#include "store/access.h"
#include "store/ROTIRUR.h"
#include "store/rows.h"
#include "store/tables.h"

namespace zep {

using runtime::Result;
using runtime::Status;
using runtime::Value;
using runtime::table::File;
using runtime::table::Files;
using runtime::table::LockKind;
using runtime::table::OpenMode;
using runtime::table::WorkArea;

namespace {

constexpr std::string_view kJournalMagic = "ZEPM1\n";
constexpr std::string_view kMarkerMagic = "ZEPR1\n";
constexpr std::string_view kEnd = "END\n";
// Table numbers of the seven tables, in the order used to index TaxpayerState::tables and
// TaxpayerTables.
constexpr int kTableNumbers[7] = {1, 2, 3, 4, 5, 6, 9};
// Work-area number of table n in folder f is f * 60 + n: folder 0 uses areas 1 to 9, and folder
// 1's table 9 is area 69.
constexpr int kSecondFolderBase = 60;

MoveResult failed(Status why, std::string table = {}) { return {MoveOutcome::kFailed, std::move(why), std::move(table)}; }

// --- Bytes of the journal and the marker.

struct Out {
  // Integers are appended as their raw bytes in the machine's own byte order, so a journal is read
  // back only with the same layout.
  std::string bytes;
  void u32(std::uint32_t v) { bytes.append(reinterpret_cast<const char*>(&v), 4); }
  void u64(std::uint64_t v) { bytes.append(reinterpret_cast<const char*>(&v), 8); }
  // A text is a 4-byte length followed by that many bytes.
  void text(std::string_view s) {
    u32(static_cast<std::uint32_t>(s.size()));
    bytes += s;
  }
};

// Reader over a byte span: once any take runs past the end, good stays false and every later read
// returns empty or zero, so callers check good once after a run of reads.
struct In {
  std::string_view rest;
  bool good = true;
  std::string_view take(std::size_t n) {
    if (!good || rest.size() < n) {
      good = false;
      return {};
    }
    std::string_view out = rest.substr(0, n);
    rest.remove_prefix(n);
    return out;
  }
  std::uint32_t u32() {
    std::uint32_t v = 0;
    if (std::string_view b = take(4); good) std::memcpy(&v, b.data(), 4);
    return v;
  }
  std::uint64_t u64() {
    std::uint64_t v = 0;
    if (std::string_view b = take(8); good) std::memcpy(&v, b.data(), 8);
    return v;
  }
  std::string_view text() { return take(u32()); }
};

struct Journal {
  std::uint64_t change = 0;
  std::vector<std::string> folders;
  std::vector<TaxpayerState> states;
};

// Tables before the register are stored as they are; the register is stored as a ROW flag ("S"
// when it has a record, "N" when not) plus the field/value pairs of its first record only.
SaveJournal as_save_journal(const TaxpayerState& s) {
  SaveJournal j;
  j.key = s.cpf;
  for (std::size_t n = 0; n < 6; ++n)
    if (s.tables[n]) j.tables[n] = *s.tables[n];
  if (const auto& reg = s.tables[kRegisterIndex]) {
    const bool row = !reg->records.empty();
    j.register_new_row.emplace_back("ROW", Value{std::string(row ? "S" : "N")});
    if (row)
      for (std::size_t i = 0; i < reg->fields.size() && i < reg->records[0].size(); ++i)
        j.register_values.emplace_back(reg->fields[i], reg->records[0][i]);
  }
  return j;
}

// A table with no field names is read back as absent, so removal gives its tables a "CPF" field to
// keep them present; a register flag of "N" yields a register with no fields and no records.
TaxpayerState from_save_journal(std::size_t folder, SaveJournal j) {
  TaxpayerState s{folder, j.key, {}};
  for (std::size_t n = 0; n < 6; ++n)
    if (!j.tables[n].fields.empty()) s.tables[n] = std::move(j.tables[n]);
  if (!j.register_new_row.empty()) {
    JournalTable reg;
    if (j.register_new_row[0].second == Value{std::string("S")}) {
      reg.records.emplace_back();
      for (auto& [name, v] : j.register_values) {
        reg.fields.push_back(name);
        reg.records[0].push_back(std::move(v));
      }
    }
    s.tables[kRegisterIndex] = std::move(reg);
  }
  return s;
}

// The state count is written again just before END so that decode can tell a whole journal from
// one cut short.
std::string encode(const Journal& j) {
  Out w;
  w.bytes += kJournalMagic;
  w.u64(j.change);
  w.u32(static_cast<std::uint32_t>(j.folders.size()));
  for (const std::string& f : j.folders) w.text(f);
  w.u32(static_cast<std::uint32_t>(j.states.size()));
  for (const TaxpayerState& s : j.states) {
    w.u32(static_cast<std::uint32_t>(s.folder));
    w.text(encode_journal(as_save_journal(s)));
  }
  w.u32(static_cast<std::uint32_t>(j.states.size()));
  w.bytes += kEnd;
  return std::move(w.bytes);
}

// nullopt for anything but a whole journal (one cut short while written).
std::optional<Journal> decode(std::string_view bytes) {
  In r{bytes};
  if (r.take(kJournalMagic.size()) != kJournalMagic) return std::nullopt;
  Journal j;
  j.change = r.u64();
  for (std::uint32_t n = r.u32(); r.good && n > 0; --n) j.folders.emplace_back(r.text());
  const std::uint32_t count = r.u32();
  for (std::uint32_t i = 0; r.good && i < count; ++i) {
    const std::uint32_t folder = r.u32();
    Result<SaveJournal> s = decode_journal(r.text());
    if (!s || folder >= j.folders.size()) return std::nullopt;
    j.states.push_back(from_save_journal(folder, std::move(*s)));
  }
  if (!r.good || r.u32() != count || r.take(kEnd.size()) != kEnd || !r.rest.empty()) return std::nullopt;
  return j;
}

// A marker holds the change number and the journal's path; replay_marker_file only trusts it when
// the journal at that path carries the same change number.
std::string encode_marker(std::uint64_t change, const std::string& journal) {
  Out w;
  w.bytes += kMarkerMagic;
  w.u64(change);
  w.text(journal);
  w.bytes += kEnd;
  return std::move(w.bytes);
}

std::optional<std::pair<std::uint64_t, std::string>> decode_marker(std::string_view bytes) {
  In r{bytes};
  if (r.take(kMarkerMagic.size()) != kMarkerMagic) return std::nullopt;
  const std::uint64_t change = r.u64();
  std::string journal(r.text());
  if (!r.good || r.take(kEnd.size()) != kEnd) return std::nullopt;
  return std::make_pair(change, std::move(journal));
}

// The buffer is shrunk to what was actually read, in case the file is shorter than its reported
// size.
Result<std::string> read_whole(File& f) {
  Result<std::uint64_t> size = f.size();
  if (!size) return size.status();
  std::string bytes(static_cast<std::size_t>(*size), '\0');
  Result<std::size_t> got = f.read_at(0, bytes.data(), bytes.size());
  if (!got) return got.status();
  bytes.resize(*got);
  return bytes;
}

// Keeps everything up to and including the last '/'; a path with no '/' gives "", because npos + 1
// wraps to 0.
std::string folder_of_path(const std::string& path) { return path.substr(0, path.rfind('/') + 1); }

// A file of ours held under its whole-file lock: written whole and synced.
Result<std::unique_ptr<File>> write_held(Files& files, const std::string& path, const std::string& bytes) {
  // A new file's directory entry is synced too, so the file itself survives a crash and not only
  // its contents.
  const bool fresh = !files.exists(path);
  // Opened without truncating and locked before emptying, so a file still held by a running change
  // is never wiped.
  Result<std::unique_ptr<File>> file = files.open(path, OpenMode{.write = true, .create = true, .truncate = false});
  if (!file) return file.status();
  Result<bool> locked = (*file)->try_lock_open(LockKind::kExclusive);
  if (!locked) return locked.status();
  if (!*locked) return Status::locked(path + ": another program runs a change of this terminal");
  Status st = (*file)->truncate(0);
  if (st) st = (*file)->write_at(0, bytes.data(), bytes.size());
  if (st) st = (*file)->sync();
  if (st && fresh) st = sync_folder(files, folder_of_path(path));
  // On a failed write the file is emptied, so replay finds nothing to apply; the lock is dropped
  // when the handle goes out of scope.
  if (!st) {
    (void)(*file)->truncate(0);
    return st;
  }
  // The returned handle keeps the exclusive lock until the caller closes it.
  return file;
}

Status empty_file(File& f) {
  Status st = f.truncate(0);
  if (st) st = f.sync();
  return st;
}

// Removes the markers of a change from every folder but the journal's.
Status remove_markers(Files& files, const Journal& j, const std::string& marker_name) {
  // Starts at 1 because folder 0 holds the journal itself and never gets a marker.
  for (std::size_t f = 1; f < j.folders.size(); ++f) {
    const std::string path = os_path(j.folders[f]) + marker_name;
    if (!files.exists(path)) continue;
    if (Status st = files.remove(path); !st) return st;
    if (Status st = sync_folder(files, os_path(j.folders[f])); !st) return st;
  }
  return Status::ok();
}

// --- Reading and writing one CPF's records.

bool cpf_is(WorkArea& area, const std::string& cpf) {
  Result<Value> c = area.get("CPF");
  return c && runtime::is_text(*c) && std::get<std::string>(*c) == cpf;
}

// Fields come in the work area's own order, and records are read from the CPF's first entry in
// index order 1 for as long as the CPF still matches; order 1 stays set for the caller afterwards.
Result<JournalTable> read_records(WorkArea& area, const std::string& cpf) {
  JournalTable t;
  for (const auto& f : area.fields()) t.fields.push_back(f.name);
  if (Status st = area.set_order(1); !st) return st;
  Result<bool> found = area.seek(Value{cpf});
  if (!found) return found.status();
  while (*found && !area.eof() && cpf_is(area, cpf)) {
    std::vector<Value> record;
    record.reserve(t.fields.size());
    for (std::size_t i = 0; i < t.fields.size(); ++i) {
      Result<Value> v = area.get(static_cast<int>(i));
      if (!v) return v.status();
      record.push_back(std::move(*v));
    }
    t.records.push_back(std::move(record));
    if (Status st = area.skip(1); !st) return st;
  }
  return t;
}

// Whether the stored records of the CPF are the state's, in its order.
Result<bool> holds_state(WorkArea& area, const std::string& cpf, const JournalTable& want) {
  // Wanted fields are matched by name, and a wanted field the table lacks is ignored, so removal's
  // bare "CPF" table matches whenever no record is stored.
  Result<JournalTable> now = read_records(area, cpf);
  if (!now) return now.status();
  if (now->records.size() != want.records.size()) return false;
  for (std::size_t r = 0; r < want.records.size(); ++r)
    for (std::size_t i = 0; i < want.fields.size() && i < want.records[r].size(); ++i) {
      const int k = area.field_index(want.fields[i]);
      if (k >= 0 && now->records[r][static_cast<std::size_t>(k)] != want.records[r][i]) return false;
    }
  return true;
}

Status put_record(WorkArea& area, const JournalTable& t, const std::vector<Value>& record) {
  for (std::size_t i = 0; i < t.fields.size() && i < record.size(); ++i)
    if (const int k = area.field_index(t.fields[i]); k >= 0)
      if (Status st = area.put(k, record[i]); !st) return st;
  return Status::ok();
}

// Invariant (3) for one table.
Status apply_table(WorkArea& area, const std::string& cpf, const JournalTable& want) {
  Result<bool> same = holds_state(area, cpf, want);
  if (!same) return same.status();
  if (*same) return Status::ok();
  std::vector<std::uint32_t> old;
  // The seek relies on index order 1, which holds_state has just set through read_records.
  Result<bool> found = area.seek(Value{cpf});
  if (!found) return found.status();
  // Record numbers are gathered first and each is then reached with go_to to be deleted.
  while (*found && !area.eof() && cpf_is(area, cpf)) {
    old.push_back(area.recno());
    if (Status st = area.skip(1); !st) return st;
  }
  for (const std::uint32_t recno : old) {
    Status st = area.go_to(recno);
    if (st) st = area.delete_record();
    if (!st) return st;
  }
  // Bulk append is opened only when there is at least one record to add.
  if (!want.records.empty())
    if (Status st = area.begin_bulk_append(); !st) return st;
  for (const auto& record : want.records) {
    Status st = area.append_blank();
    if (st) st = put_record(area, want, record);
    if (!st) return st;
  }
  return area.commit();
}

std::string table_name(HeldFolders& held, std::size_t f, int n) {
  return held.folders()[f] + layout_of(static_cast<Table>(n)).base;
}

// States are applied in order and table by table; the first failure stops the run and names the
// folder's table. The probe hears the index of each state as it finishes.
MoveResult apply_states(HeldFolders& held, const std::vector<TaxpayerState>& states, const MoveProbe& probe) {
  for (std::size_t s = 0; s < states.size(); ++s) {
    const TaxpayerState& state = states[s];
    for (std::size_t n = 0; n < 7; ++n) {
      if (!state.tables[n]) continue;
      const int number = kTableNumbers[n];
      if (Status st = apply_table(held.table(state.folder, number), state.cpf, *state.tables[n]); !st)
        return failed(st, table_name(held, state.folder, number));
    }
    if (probe) probe(MoveStep::kStateApplied, s);
  }
  return {};
}

// Applies a journal found pending (its file held by us) and empties it.
MoveResult finish_journal(Context& ctx, File& file, const Journal& j, const std::string& marker_name) {
  HeldFolders held;
  if (MoveResult r = hold_for_replay(ctx, j.folders, held); !r.ok()) return r;
  if (MoveResult r = apply_states(held, j.states, {}); !r.ok()) return r;
  if (Status st = empty_file(file); !st) return failed(st);
  held.release();
  if (Status st = remove_markers(ctx.engine.files(), j, marker_name); !st) return failed(st);
  return {};
}

std::string file_name(const std::string& path) { return path.substr(path.rfind('/') + 1); }

std::string marker_name_of(const std::string& journal_path) {
  std::string name = file_name(journal_path);
  // Replaces the four-character ".jnl" with ".ref": MUDA07.jnl gives MUDA07.ref, the name the same
  // change's markers carry in the other folders.
  return name.substr(0, name.size() - 4) + ".ref";
}

// A journal of `folder` (MUDA<nn>.jnl) whose writer is gone.
MoveResult replay_journal_file(Context& ctx, const std::string& path) {
  Files& files = ctx.engine.files();
  Result<std::unique_ptr<File>> file = files.open(path, OpenMode{});
  // A journal removed between listing and opening simply counts as done.
  if (!file) return file.status().code() == runtime::StatusCode::kNotFound ? MoveResult{} : failed(file.status());
  Result<bool> mine = (*file)->try_lock_open(LockKind::kExclusive);
  if (!mine) return failed(mine.status());
  if (!*mine) return {};  // its change is running
  Result<std::string> bytes = read_whole(**file);
  if (!bytes) return failed(bytes.status());
  // An empty journal is one whose change already finished.
  if (bytes->empty()) return {};
  std::optional<Journal> j = decode(*bytes);
  if (!j) {  // cut short while written: nothing was changed
    if (Status st = empty_file(**file); !st) return failed(st);
    return {};
  }
  return finish_journal(ctx, **file, *j, marker_name_of(path));
}

// A marker of another folder's change: that journal is finished, or the
// marker removed when the journal holds no such change.
MoveResult replay_marker_file(Context& ctx, const std::string& path) {
  Files& files = ctx.engine.files();
  Result<std::unique_ptr<File>> marker = files.open(path, OpenMode{});
  if (!marker) return marker.status().code() == runtime::StatusCode::kNotFound ? MoveResult{} : failed(marker.status());
  Result<bool> mine = (*marker)->try_lock_open(LockKind::kExclusive);
  if (!mine) return failed(mine.status());
  if (!*mine) return {};
  Result<std::string> bytes = read_whole(**marker);
  if (!bytes) return failed(bytes.status());
  const auto points = decode_marker(*bytes);
  // The marker handle is closed before the file is removed.
  const auto drop = [&]() -> MoveResult {
    marker->reset();
    if (Status st = files.remove(path); !st) return failed(st);
    if (Status st = sync_folder(files, folder_of_path(path)); !st) return failed(st);
    return {};
  };
  // Bytes that are not a whole marker come from a write cut short before its journal was written,
  // so nothing was changed.
  if (!points) return drop();
  Result<std::unique_ptr<File>> file = files.open(points->second, OpenMode{});
  if (!file) return file.status().code() == runtime::StatusCode::kNotFound ? drop() : failed(file.status());
  Result<bool> held = (*file)->try_lock_open(LockKind::kExclusive);
  if (!held) return failed(held.status());
  if (!*held) return {};  // its change is running
  Result<std::string> journal = read_whole(**file);
  if (!journal) return failed(journal.status());
  std::optional<Journal> j = decode(*journal);
  // A journal that is undecodable, empty, or carrying another change number no longer belongs to
  // this marker.
  if (!j || j->change != points->first) return drop();
  // The marker's handle and lock are given up here because finish_journal removes this very marker
  // from its folder.
  marker->reset();
  return finish_journal(ctx, **file, *j, file_name(path));
}

// The length check keeps head and tail from overlapping, so "MUDA.jnl" qualifies but "MUDjnl"
// cannot match "MUDA" and ".jnl".
bool starts_ends(const std::string& name, std::string_view head, std::string_view tail) {
  return name.size() >= head.size() + tail.size() && name.compare(0, head.size(), head) == 0 &&
         name.compare(name.size() - tail.size(), tail.size(), tail) == 0;
}

// Closing ignores failures, so areas that were never opened are passed over.
void close_areas(Context& ctx, std::size_t count) {
  for (std::size_t f = 0; f < count; ++f)
    for (int n : kTableNumbers) (void)ctx.engine.area(static_cast<int>(f) * kSecondFolderBase + n).close();
}

}  // namespace

// --- HeldFolders.

HeldFolders::~HeldFolders() { release(); }

void HeldFolders::release() {
  // Safe to call twice: after the first call ctx_ is null and nothing more is closed.
  if (ctx_ == nullptr) return;
  close_areas(*ctx_, folders_.size());
  ctx_ = nullptr;
}

WorkArea& HeldFolders::table(std::size_t f, int n) {
  return ctx_->engine.area(static_cast<int>(f) * kSecondFolderBase + n);
}

MoveResult HeldFolders::open_all(Context& ctx, const std::vector<std::string>& folders) {
  // Any earlier hold is let go, and the areas these folders will use are closed before they are
  // reopened.
  release();
  ctx_ = &ctx;
  folders_ = folders;
  close_areas(ctx, folders.size());
  // APELIDO is changed for each open and put back on success and on every failure, through fail.
  const std::string alias = ctx.folders.APELIDO;
  for (std::size_t f = 0; f < folders.size(); ++f) {
    for (int n : kTableNumbers) {
      const TableLayout& layout = layout_of(static_cast<Table>(n));
      const std::string name = folders[f] + layout.base;
      const auto fail = [&](MoveOutcome outcome, Status why) {
        ctx.folders.APELIDO = alias;
        release();
        return MoveResult{outcome, std::move(why), name};
      };
      // A missing table is created empty from its layout, so every folder ends up with all seven
      // tables.
      if (!existing_file(name + ".dbf"))
        if (Status st = ctx.engine.create_table(os_path(name + ".dbf"), field_list(layout)); !st)
          return fail(MoveOutcome::kFailed, st);
      OpenRequest r;
      r.area = static_cast<int>(f) * kSecondFolderBase + n;
      // Table 9 is opened shared and then taken with a whole-file lock further down; the other
      // tables are opened exclusive.
      r.exclusive = n != 9;
      r.name = name;
      std::string* keys[] = {&r.key1, &r.key2, &r.key3};
      std::string names[3];
      for (std::size_t i = 0; i < layout.indexes.size() && i < 3; ++i) {
        Result<std::string> index = index_file_base(layout, i, ctx.folders.NUSU);
        if (!index) return fail(MoveOutcome::kFailed, index.status());
        *keys[i] = layout.indexes[i].key;
        names[i] = folders[f] + *index;
      }
      r.name2 = names[1];
      r.name3 = names[2];
      // Folder 0 opens under no alias; other folders use DESTINO for table 9 and DESTIN followed
      // by the number otherwise, so table 4 gets DESTIN4.
      ctx.folders.APELIDO = f == 0 ? "" : (n == 9 ? std::string("DESTINO") : "DESTIN" + std::to_string(n));
      ctx.engine.select(r.area);
      if (StoreStatus s = open_table(ctx, r); !s)
        return fail(s.held_elsewhere() ? MoveOutcome::kHeld : MoveOutcome::kFailed, s.why());
      if (n == 9) {
        Result<bool> locked = table(f, 9).lock_file();
        if (!locked) return fail(MoveOutcome::kFailed, locked.status());
        if (!*locked) return fail(MoveOutcome::kHeld, Status::locked(name + ": held by another workstation"));
      }
    }
  }
  ctx.folders.APELIDO = alias;
  return {};
}

MoveResult hold_for_replay(Context& ctx, const std::vector<std::string>& folders, HeldFolders& held) {
  return held.open_all(ctx, folders);
}

MoveResult HeldFolders::hold(Context& ctx, const std::vector<std::string>& folders) {
  // Pending work in each folder is finished before the tables are opened: first the taxpayer
  // moves, then the storage journals, with LOCARQ pointed at that folder just for this and area 9
  // closed around it.
  release();
  (void)ctx.engine.area(9).close();
  const std::string working = ctx.folders.LOCARQ;
  for (const std::string& f : folders) {
    if (MoveResult r = replay_taxpayer_moves(ctx, f); !r.ok()) return r;
    ctx.folders.LOCARQ = f;
    StorageResult r = replay_journals(ctx);
    (void)ctx.engine.area(9).close();
    ctx.folders.LOCARQ = working;
    if (!r.ok())
      return {r.outcome == StorageOutcome::kHeld ? MoveOutcome::kHeld : MoveOutcome::kFailed, r.why, f + r.table};
  }
  // Opening all folders happens only once every folder has no pending moves or storage journals.
  return open_all(ctx, folders);
}

// --- Reading and changing.

Result<TaxpayerTables> read_taxpayer(HeldFolders& held, std::size_t f, const std::string& cpf) {
  // Index n of the result holds table kTableNumbers[n], empty of records when the CPF has none
  // there.
  TaxpayerTables out;
  for (std::size_t n = 0; n < 7; ++n) {
    Result<JournalTable> t = read_records(held.table(f, kTableNumbers[n]), cpf);
    if (!t) return t.status();
    out[n] = std::move(*t);
  }
  return out;
}

// True as soon as any of the seven tables holds a record for the CPF.
Result<bool> has_taxpayer(HeldFolders& held, std::size_t f, const std::string& cpf) {
  for (int n : kTableNumbers) {
    WorkArea& area = held.table(f, n);
    if (Status st = area.set_order(1); !st) return st;
    Result<bool> found = area.seek(Value{cpf});
    if (!found) return found.status();
    if (*found && cpf_is(area, cpf)) return true;
  }
  return false;
}

// Copies every table and rewrites any CPF field to cpf, so records read under one CPF are written
// under cpf in folder f; a table without a CPF field is copied unchanged.
TaxpayerState state_of(std::size_t f, const std::string& cpf, const TaxpayerTables& records) {
  TaxpayerState s{f, cpf, {}};
  for (std::size_t n = 0; n < 7; ++n) {
    JournalTable t = records[n];
    std::size_t at = t.fields.size();
    for (std::size_t i = 0; i < t.fields.size(); ++i)
      if (t.fields[i] == "CPF") at = i;
    for (auto& record : t.records)
      if (at < record.size()) record[at] = Value{cpf};
    s.tables[n] = std::move(t);
  }
  return s;
}

// Each table gets the single field "CPF" and no records, which apply_table turns into deleting
// every record the CPF has there.
TaxpayerState removal(std::size_t f, const std::string& cpf) {
  TaxpayerState s{f, cpf, {}};
  for (auto& t : s.tables) t = JournalTable{{"CPF"}, {}};
  return s;
}

MoveResult commit_states(Context& ctx, HeldFolders& held, const std::vector<TaxpayerState>& states,
                         const MoveProbe& probe) {
  // With no states there is nothing to write: no journal, no markers.
  if (states.empty()) return {};
  Files& files = ctx.engine.files();
  Journal j;
  // Two 32-bit random values make a 64-bit change number that ties the markers to this journal.
  j.change = std::random_device{}() * 0x100000000ULL + std::random_device{}();
  for (const std::string& f : held.folders()) j.folders.push_back(f);
  j.states = states;
  const std::string home = os_path(j.folders[0]);
  const std::string path = moves_journal_path(home, ctx.folders.NUSU);
  std::vector<std::unique_ptr<File>> markers;
  // Markers are written and held before the journal, so a crash in between leaves markers whose
  // journal is missing, and replay drops those.
  for (std::size_t f = 1; f < j.folders.size(); ++f) {
    Result<std::unique_ptr<File>> m =
        write_held(files, moves_marker_path(os_path(j.folders[f]), ctx.folders.NUSU), encode_marker(j.change, path));
    if (!m) return failed(m.status());
    markers.push_back(std::move(*m));
  }
  Result<std::unique_ptr<File>> journal = write_held(files, path, encode(j));
  if (!journal) return failed(journal.status());
  // Once the journal is synced the change counts as made.
  if (probe) probe(MoveStep::kJournalWritten, 0);
  // From here on the change is made: a failure leaves the journal to the next replay.
  if (MoveResult r = apply_states(held, states, probe); !r.ok()) return r;
  // The journal is emptied before the markers are closed and removed, the same order
  // finish_journal uses.
  if (Status st = empty_file(**journal); !st) return failed(st);
  markers.clear();
  // Every marker of this change has the journal's file name, built here from the home folder.
  if (Status st = remove_markers(files, j, file_name(moves_marker_path(home, ctx.folders.NUSU))); !st) return failed(st);
  if (probe) probe(MoveStep::kJournalRemoved, 0);
  return {};
}

MoveResult replay_taxpayer_moves(Context& ctx, const std::string& folder) {
  const std::string os = os_path(folder);
  std::vector<std::string> journals, markers;
  std::error_code ec;
  // A folder whose path is empty is listed as the current directory.
  for (const auto& entry : std::filesystem::directory_iterator(os.empty() ? "." : os, ec)) {
    const std::string name = entry.path().filename().string();
    if (starts_ends(name, "MUDA", ".jnl")) journals.push_back(os + name);
    if (starts_ends(name, "MUDA", ".ref")) markers.push_back(os + name);
  }
  if (ec) return {};  // a folder that cannot be listed holds nothing to finish
  // Journals in this folder are finished first, then markers pointing to journals that live in
  // other folders.
  for (const std::string& p : journals)
    if (MoveResult r = replay_journal_file(ctx, p); !r.ok()) return r;
  for (const std::string& p : markers)
    if (MoveResult r = replay_marker_file(ctx, p); !r.ok()) return r;
  return {};
}

// Folder "D/" and terminal "07" give D/MUDA07.jnl; a terminal has one journal per folder.
std::string moves_journal_path(const std::string& folder, const std::string& terminal) {
  return folder + "MUDA" + terminal + ".jnl";
}
std::string moves_marker_path(const std::string& folder, const std::string& terminal) {
  return folder + "MUDA" + terminal + ".ref";
}

}  // namespace zep
