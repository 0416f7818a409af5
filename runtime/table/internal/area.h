#pragma once
// The state of one work area and the mechanism under the WorkArea calls:
// the current record and its buffer, the cursor over the active order, the
// locks the area holds and the writes that keep indexes in step. Shared by
// table.cpp (moving, fields, locks) and table_bulk.cpp (indexes, whole-table
// work). Invariant numbers refer to the list in lock_scheme.h.

#include <algorithm>
#include <cassert>
#include <cctype>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/table/internal/dbf_file.h"
#include "runtime/table/internal/dbt_memo.h"
#include "runtime/table/internal/lock_scheme.h"
#include "runtime/table/internal/order.h"
#include "runtime/table/table.h"

namespace runtime::table {

std::string upper_name(std::string_view s);
// The file name without folder and extension.
std::string file_base_name(const std::string& path);
bool has_file_extension(const std::string& path);
// The file for path with ext added when it has none, trying both cases.
std::string resolve_file(Files& files, const std::string& path, std::string_view ext);
// The memo file beside a table: same base, .dbt in the table's case.
std::string memo_path(Files& files, const std::string& dbf_path);
// Waits briefly for a lock another process holds only while it writes (the
// append lock around a memo write). A shared lock on the append byte keeps
// appenders out of a read-only handle.
Result<bool> lock_briefly(File& file, const LockRange& r, Clock& clock, LockKind kind = LockKind::kExclusive);

struct WorkArea::Rep {
  Rep(Engine& e, int n) : engine(e), number(n) {}
  Engine& engine;
  int number;
  std::unique_ptr<DbfFile> dbf;
  std::unique_ptr<DbtMemo> memo;
  std::string alias, path;
  bool exclusive = false;
  bool read_only = false;

  std::uint32_t recno = 0;
  bool eof = true, bof = true, found = false;
  std::string rec;   // the current record as the area sees it
  std::string orig;  // as it was read from the file (old keys on update)
  bool dirty = false;
  // The current record was appended by this area and its keys are not in the
  // indexes yet: they go in with its first values, when it is written.
  bool pending_new = false;
  bool changed = false;  // a record was rewritten: the header date is due
  // A bulk append (begin_bulk_append): records past bulk_from are held in
  // memory by the table file and their keys go into the indexes when they
  // are written (write_bulk); bulk_append_lock: the append lock is held for
  // the whole of it (a shared table under the file lock).
  bool bulk = false;
  std::uint32_t bulk_from = 0;
  bool bulk_append_lock = false;

  std::vector<std::uint32_t> locks;  // record locks held, see invariant (2)
  bool file_locked = false;
  Filter filter;
  std::vector<std::unique_ptr<Order>> orders;
  int active = 0;  // 0: record order

  Files& files() { return engine.files(); }
  Date today() { return engine.clock().today(); }
  LockGeometry geometry() const { return dbf->lock_geometry(); }
  std::uint32_t count() const { return dbf->record_count(); }

  Status refresh_count() { return exclusive ? Status::ok() : dbf->reload_count(); }
  // No other process can change the table or its indexes now.
  bool held() const { return exclusive || file_locked; }

  bool may_write(std::uint32_t n) const {
    return exclusive || file_locked || std::find(locks.begin(), locks.end(), n) != locks.end();
  }

  // Writes the current record and brings the indexes in step, each change
  // under its index lock (5), in an order that a crash at any point leaves
  // at worst a key missing, never a key that no longer matches its record
  // (which the next change of the record would keep beside the new one):
  // old keys out, the record, new keys in.
  Status flush() {
    if (!dirty && !pending_new) return Status::ok();
    assert(recno >= 1 && recno <= count());
    if (dirty && !may_write(recno))
      return Status::locked(path + ": record " + std::to_string(recno) + " is not locked");
    const bool is_new = pending_new;
    // A record a bulk append holds in memory: its keys go in when it is
    // written (write_bulk).
    const bool held_back = bulk && recno > bulk_from;
    std::vector<std::string> old_keys, new_keys;
    for (std::size_t i = 0; !held_back && i < orders.size(); ++i) {
      new_keys.push_back(orders[i]->key_of(rec));
      old_keys.push_back(is_new ? std::string() : orders[i]->key_of(orig));
    }
    auto change = [&](bool insert) -> Status {
      for (std::size_t i = 0; i < new_keys.size(); ++i) {
        if (!is_new && new_keys[i] == old_keys[i]) continue;
        if (!insert && is_new) continue;
        Order& o = *orders[i];
        if (Status s = o.begin_update(exclusive, engine.clock()); !s) return s;
        Status s = insert ? o.insert(new_keys[i], recno) : o.remove(old_keys[i], recno);
        Status e = o.end_update(exclusive);
        if (!s) return s;
        if (!e) return e;
      }
      return Status::ok();
    };
    if (Status s = change(false); !s) return s;
    if (dirty) {
      if (Status s = dbf->write_record(recno, rec.data()); !s) return s;
      dirty = false;
      changed = true;
    }
    orig = rec;
    pending_new = false;
    return change(true);
  }

  // Makes n current (count + 1 or beyond: the phantom record at eof).
  Status load(std::uint32_t n) {
    if (Status s = flush(); !s) return s;
    dbf->set_read_ahead(held());
    if (n >= 1 && n <= count()) {
      rec.resize(dbf->record_length());
      if (Status s = dbf->read_record(n, rec.data()); !s) return s;
      recno = n;
      eof = false;
    } else {
      rec = dbf->blank_record();
      recno = count() + 1;
      eof = true;
    }
    orig = rec;
    return Status::ok();
  }

  bool visible(WorkArea& self) {
    if (engine.hide_deleted() && rec[0] == '*') return false;
    return !filter || filter(self);
  }

  // --- cursor over the active order; 0 means none -----------------------------
  Result<std::uint32_t> first() {
    if (active == 0) return count() >= 1 ? 1u : 0u;
    return orders[active - 1]->first(held());
  }
  Result<std::uint32_t> last() {
    if (active == 0) return count();
    return orders[active - 1]->last(held());
  }
  // The record after (forward) or before the current one in the active order.
  Result<std::uint32_t> step(bool forward) {
    if (active == 0) {
      if (forward && recno + 1 > count()) {
        // Records another process appended lie past our count.
        if (Status s = refresh_count(); !s) return s;
      }
      if (forward) return recno + 1 <= count() ? recno + 1 : 0u;
      if (recno > count() + 1) return count();
      return recno > 1 ? std::min(recno - 1, count()) : 0u;
    }
    Order& o = *orders[active - 1];
    if (eof) return forward ? 0u : o.last(held());
    return o.step(o.key_of(rec), recno, forward, held());
  }

  // Moves from the record just loaded in the given direction until a visible
  // one; false when none.
  Result<bool> settle(WorkArea& self, bool forward) {
    while (!eof) {
      if (visible(self)) return true;
      auto n = step(forward);
      if (!n) return n.status();
      if (*n == 0) return false;
      if (Status s = load(*n); !s) return s;
    }
    return false;
  }

  Status go_eof() { return load(count() + 1); }

  Status release_locks() {
    Status result;
    File& f = dbf->file();
    for (std::uint32_t n : locks) {
      LockRange r = record_lock(geometry(), n);
      if (Status s = f.unlock(r.offset, r.length); !s && result) result = s;
    }
    locks.clear();
    if (file_locked) {
      LockRange r = file_lock(geometry());
      if (Status s = f.unlock(r.offset, r.length); !s && result) result = s;
      file_locked = false;
      dbf->set_read_ahead(exclusive);  // others may change records from now on
    }
    return result;
  }

  Result<bool> lock_one(std::uint32_t n) {
    if (exclusive || file_locked) return true;
    if (std::find(locks.begin(), locks.end(), n) != locks.end()) return true;
    if (Status s = flush(); !s) return s;
    if (Status s = release_locks(); !s) return s;  // (2)
    LockRange r = record_lock(geometry(), n);
    auto got = dbf->file().try_lock(r.offset, r.length, LockKind::kExclusive);
    if (!got || !*got) return got;
    locks.push_back(n);
    return true;
  }

  // Appends rec_bytes as a new record and makes it current and locked.
  Status append(const std::string& rec_bytes) {
    if (read_only) return Status::invalid(path + ": opened read only");
    if (Status s = flush(); !s) return s;
    File& f = dbf->file();
    if (bulk) return append_held(rec_bytes);
    LockRange al = append_lock(geometry());
    if (!exclusive) {
      auto got = f.try_lock(al.offset, al.length, LockKind::kExclusive);
      if (!got) return got.status();
      if (!*got) return Status::locked(path + ": another workstation is appending");
    }
    auto unlock_append = [&] { return exclusive ? Status::ok() : f.unlock(al.offset, al.length); };
    Status s = refresh_count();
    const std::uint32_t n = count() + 1;
    // Under the file lock the new record is ours already, and the lock stays.
    if (s && !exclusive && !file_locked) {
      s = release_locks();  // (2)
      if (s) {
        LockRange rl = record_lock(geometry(), n);
        auto got = f.try_lock(rl.offset, rl.length, LockKind::kExclusive);
        if (!got) s = got.status();
        else if (!*got) s = Status::locked(path + ": the table is locked by another workstation");
        else locks.push_back(n);
      }
    }
    if (s) s = dbf->append_record(rec_bytes.data(), today());  // (3)
    Status u = unlock_append();
    if (!s) {
      if (!exclusive) (void)release_locks();
      return s;
    }
    if (!u) return u;
    stand_on_new(n, rec_bytes);
    return Status::ok();
  }

  // The record just appended becomes current; its keys go in when it is written.
  void stand_on_new(std::uint32_t n, const std::string& rec_bytes) {
    recno = n;
    eof = bof = false;
    rec = rec_bytes;
    orig = rec;
    pending_new = true;
  }

  // An append of a bulk append: the table is ours (exclusive, or the file
  // and append locks), so the record only joins the held ones.
  // The records held so far are written first when they reach kBulkBytes,
  // so that the new one gets its values before it is written.
  Status append_held(const std::string& rec_bytes) {
    if (dbf->held_bytes() >= kBulkBytes)
      if (Status s = write_bulk(); !s) return s;
    const std::uint32_t n = count() + 1;
    if (Status s = dbf->append_record(rec_bytes.data(), today()); !s) return s;
    stand_on_new(n, rec_bytes);
    return Status::ok();
  }

  // How much a bulk append holds in memory before it writes.
  static constexpr std::size_t kBulkBytes = std::size_t{1} << 20;

  // Writes the records a bulk append holds (records, end mark, count), then
  // puts their keys into the indexes: a process that dies in between leaves
  // keys missing, which an exclusive open mends, never a key without its
  // record.
  Status write_bulk() {
    if (!bulk) return Status::ok();
    if (Status s = flush(); !s) return s;
    const std::uint32_t from = bulk_from + 1, to = count();
    if (to < from) return Status::ok();
    std::vector<std::vector<std::string>> keys(orders.size());
    if (!orders.empty()) {
      std::string buf(std::size_t{to - from + 1} * dbf->record_length(), ' ');
      if (Status s = dbf->read_records(from, to - from + 1, buf.data()); !s) return s;
      for (std::size_t i = 0; i < orders.size(); ++i)
        for (std::uint32_t n = from; n <= to; ++n)
          keys[i].push_back(orders[i]->key_of(
              std::string_view(buf).substr(std::size_t{n - from} * dbf->record_length(), dbf->record_length())));
    }
    if (Status s = dbf->write_held(today()); !s) return s;
    bulk_from = to;
    for (std::size_t i = 0; i < orders.size(); ++i) {
      Order& o = *orders[i];
      if (Status s = o.begin_update(exclusive, engine.clock()); !s) return s;
      Status s;
      for (std::uint32_t n = from; s && n <= to; ++n) s = o.insert(keys[i][n - from], n);
      Status e = o.end_update(exclusive);
      if (!s) return s;
      if (!e) return e;
    }
    return Status::ok();
  }

  // Ends a bulk append: its records written, the append lock let go. When
  // the write fails the bulk append goes on (a later commit tries again).
  Status end_bulk() {
    if (!bulk) return Status::ok();
    if (Status s = write_bulk(); !s) return s;
    return drop_bulk();
  }
  // Leaves bulk mode; records still held are dropped (close after a failed write).
  Status drop_bulk() {
    if (!bulk) return Status::ok();
    bulk = false;
    dbf->hold_appends(false);
    dbf->drop_held();
    if (recno > count()) {  // the current record was one of them
      dirty = pending_new = false;
      rec = orig = dbf->blank_record();
      recno = count() + 1;
      eof = true;
    }
    if (!bulk_append_lock) return Status::ok();
    bulk_append_lock = false;
    LockRange al = append_lock(geometry());
    return dbf->file().unlock(al.offset, al.length);
  }

  Result<std::string> memo_text(const FieldDesc& f) {
    if (!memo) return Status::not_found(path + ": the table's memo file is missing");
    std::uint32_t block = memo_block(f, std::string_view(rec).substr(f.offset, f.length));
    return memo->read(block);
  }

  Status put_memo(const FieldDesc& f, const std::string& text) {
    if (!memo) return Status::not_found(path + ": the table's memo file is missing");
    std::uint32_t old = memo_block(f, std::string_view(rec).substr(f.offset, f.length));
    // Memo blocks are handed out under the append lock.
    LockRange al = append_lock(geometry());
    const bool take = !exclusive && !bulk_append_lock;  // a bulk append holds it already
    if (take) {
      auto got = lock_briefly(dbf->file(), al, engine.clock());
      if (!got) return got.status();
      if (!*got) return Status::locked(path + ": another workstation is appending");
    }
    auto block = text.empty() ? Result<std::uint32_t>(0u) : memo->write(text, old);
    if (take) (void)dbf->file().unlock(al.offset, al.length);
    if (!block) return block.status();
    set_memo_block(f, *block, rec.data() + f.offset);
    return Status::ok();
  }

  Status rebuild_orders() {
    for (auto& o : orders)
      if (Status s = o->rebuild(files(), *dbf, exclusive, engine.clock()); !s) return s;
    return Status::ok();
  }

  Status close() {
    if (!dbf) return Status::ok();
    Status result = end_bulk();
    if (Status d = drop_bulk(); !d && result) result = d;  // what could not be written goes with the area
    if (Status f = flush(); !f && result) result = f;
    if (changed && result) result = dbf->write_date(today());
    changed = false;
    if (Status s = release_locks(); !s && result) result = s;
    orders.clear();
    active = 0;
    memo.reset();
    dbf.reset();  // closing the descriptor drops the open-mode lock
    alias.clear();
    path.clear();
    filter = nullptr;
    recno = 0;
    eof = bof = true;
    found = false;
    dirty = false;
    pending_new = false;
    return result;
  }
};

}  // namespace runtime::table
