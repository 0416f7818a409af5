#include "runtime/table/table.h"

#include <algorithm>
#include <cassert>
#include <cstring>

#include "runtime/codepage/cp860.h"
#include "runtime/table/internal/area.h"
#include "runtime/table/internal/cdx_index.h"

// Invariant numbers refer to the list in internal/lock_scheme.h.

namespace runtime::table {

// ---------------------------------------------------------------------------

WorkArea::WorkArea(Engine& engine, int number) : rep_(std::make_unique<Rep>(engine, number)) {}
WorkArea::~WorkArea() { (void)rep_->close(); }

int WorkArea::number() const { return rep_->number; }
bool WorkArea::used() const { return rep_->dbf != nullptr; }
const std::string& WorkArea::alias() const { return rep_->alias; }
const std::string& WorkArea::path() const { return rep_->path; }
bool WorkArea::exclusive() const { return rep_->exclusive; }

Status WorkArea::use(const std::string& path, const OpenOptions& options) {
  Rep& r = *rep_;
  if (Status s = r.close(); !s) return s;
  std::string file = resolve_file(r.files(), path, "dbf");
  auto dbf = DbfFile::open(r.files(), file, !options.read_only);
  if (!dbf) return dbf.status();
  File& f = (*dbf)->file();
  auto got = lock_open_mode(f, options.exclusive && !options.read_only ? LockKind::kExclusive : LockKind::kShared);
  if (!got) return got.status();
  if (!*got)
    return Status::locked(file + (options.exclusive ? ": in use by another workstation"
                                                    : ": held exclusively by another workstation"));
  std::unique_ptr<DbtMemo> memo;
  if ((*dbf)->has_memo()) {
    auto m = DbtMemo::open(r.files(), memo_path(r.files(), file), !options.read_only);
    if (!m) return m.status();
    memo = std::move(*m);
  }
  r.dbf = std::move(*dbf);
  r.memo = std::move(memo);
  r.path = file;
  r.alias = options.alias.empty() ? upper_name(file_base_name(file)) : upper_name(options.alias);
  r.exclusive = options.exclusive && !options.read_only;
  r.read_only = options.read_only;
  if (r.exclusive) {
    // Whole records past the count: an appender died between writing the
    // record and counting it. The other engines show them; so do we now.
    auto on_disk = r.dbf->records_on_disk();
    Status s = on_disk.status();
    if (s && *on_disk > r.count()) {
      const std::uint32_t extra = *on_disk - r.count();
      s = r.dbf->adopt_records(*on_disk, r.today());
      if (s)
        r.engine.notify(codepage::cp860("Arquivo ") + upper_name(file_base_name(file)) + ": " +
                        std::to_string(extra) + codepage::cp860(" registro(s) não contado(s) recuperado(s)"));
    }
    if (!s) {
      (void)r.close();
      return s;
    }
  }
  // The structural index opens with its table, as other engines do, so that
  // no change escapes it.
  if (r.dbf->structural_cdx() && !r.read_only) {
    std::string cdx = resolve_file(r.files(), file.substr(0, file.size() - 4), "cdx");
    if (r.files().exists(cdx)) {
      auto o = open_index(cdx);
      if (!o) {
        Status s = o.status();
        (void)r.close();
        return s;
      }
    }
  }
  return go_top();
}

Status WorkArea::close() { return rep_->close(); }

std::uint32_t WorkArea::recno() const { return rep_->recno; }

Result<std::uint32_t> WorkArea::reccount() {
  if (!used()) return 0u;
  if (Status s = rep_->refresh_count(); !s) return s;
  return rep_->count();
}

bool WorkArea::eof() const { return rep_->eof; }
bool WorkArea::bof() const { return rep_->bof; }
bool WorkArea::found() const { return rep_->found; }

Status WorkArea::go_to(std::uint32_t n) {
  Rep& r = *rep_;
  if (!used()) return Status::invalid("no table is open in this area");
  if (n > r.count())
    if (Status s = r.refresh_count(); !s) return s;
  r.bof = false;
  return r.load(n == 0 ? r.count() + 1 : n);
}

Status WorkArea::go_top() {
  Rep& r = *rep_;
  if (!used()) return Status::invalid("no table is open in this area");
  if (Status s = r.flush(); !s) return s;
  if (Status s = r.refresh_count(); !s) return s;
  auto n = r.first();
  if (!n) return n.status();
  if (Status s = r.load(*n == 0 ? r.count() + 1 : *n); !s) return s;
  auto ok = r.settle(*this, true);
  if (!ok) return ok.status();
  r.bof = !*ok;
  if (!*ok) return r.go_eof();
  return Status::ok();
}

Status WorkArea::go_bottom() {
  Rep& r = *rep_;
  if (!used()) return Status::invalid("no table is open in this area");
  if (Status s = r.flush(); !s) return s;
  if (Status s = r.refresh_count(); !s) return s;
  auto n = r.last();
  if (!n) return n.status();
  if (Status s = r.load(*n == 0 ? r.count() + 1 : *n); !s) return s;
  auto ok = r.settle(*this, false);
  if (!ok) return ok.status();
  r.bof = !*ok;
  if (!*ok) return r.go_eof();
  return Status::ok();
}

Status WorkArea::skip(std::int64_t n) {
  Rep& r = *rep_;
  if (!used()) return Status::invalid("no table is open in this area");
  if (n == 0) {
    if (Status s = r.flush(); !s) return s;
    return r.load(r.recno);
  }
  r.bof = false;
  const bool forward = n > 0;
  for (std::int64_t i = 0; i < (forward ? n : -n); ++i) {
    if (forward && r.eof) return Status::ok();
    if (Status s = r.flush(); !s) return s;
    const std::uint32_t from = r.recno;
    auto next = r.step(forward);
    if (!next) return next.status();
    bool ok = false;
    if (*next != 0) {
      if (Status s = r.load(*next); !s) return s;
      auto v = r.settle(*this, forward);
      if (!v) return v.status();
      ok = *v;
    }
    if (!ok) {
      if (forward) return r.go_eof();
      // Before the first visible record: stay on it with bof set.
      if (Status s = r.load(from); !s) return s;
      if (r.eof || !r.visible(*this)) {
        if (Status s = go_top(); !s) return s;
      }
      r.bof = true;
      return Status::ok();
    }
  }
  return Status::ok();
}

const std::vector<FieldDesc>& WorkArea::fields() const {
  static const std::vector<FieldDesc> kNone;
  return used() ? rep_->dbf->fields() : kNone;
}

int WorkArea::field_index(std::string_view name) const {
  return used() ? rep_->dbf->find_field(name) : -1;
}

Result<Value> WorkArea::get(std::string_view name) {
  int i = field_index(name);
  if (i < 0) return Status::invalid(rep_->path + ": no field " + std::string(name));
  return get(i);
}

Result<Value> WorkArea::get(int index) {
  Rep& r = *rep_;
  if (!used()) return Status::invalid("no table is open in this area");
  const FieldDesc& f = r.dbf->fields().at(static_cast<std::size_t>(index));
  if (f.type == FieldType::kMemo) {
    auto text = r.memo_text(f);
    if (!text) return text.status();
    return Value(std::move(*text));
  }
  return decode_field(f, std::string_view(r.rec).substr(f.offset, field_width(f)));
}

Status WorkArea::put(std::string_view name, const Value& value) {
  int i = field_index(name);
  if (i < 0) return Status::invalid(rep_->path + ": no field " + std::string(name));
  return put(i, value);
}

Status WorkArea::put(int index, const Value& value) {
  Rep& r = *rep_;
  if (!used()) return Status::invalid("no table is open in this area");
  if (r.read_only) return Status::invalid(r.path + ": opened read only");
  if (r.eof) return Status::invalid(r.path + ": no current record (end of file)");
  if (!r.may_write(r.recno))
    return Status::locked(r.path + ": record " + std::to_string(r.recno) + " is not locked");  // (1)
  const FieldDesc& f = r.dbf->fields().at(static_cast<std::size_t>(index));
  if (f.type == FieldType::kMemo) {
    if (!is_text(value)) return Status::invalid("field " + f.name + " takes text");
    if (Status s = r.put_memo(f, std::get<std::string>(value)); !s) return s;
  } else {
    std::string bytes(field_width(f), ' ');
    if (Status s = encode_field(f, value, bytes.data()); !s) return s;
    std::memcpy(r.rec.data() + f.offset, bytes.data(), bytes.size());
  }
  r.dirty = true;
  return Status::ok();
}

Result<bool> WorkArea::deleted() {
  if (!used()) return Status::invalid("no table is open in this area");
  return rep_->rec[0] == '*';
}

Status WorkArea::delete_record() {
  Rep& r = *rep_;
  if (!used()) return Status::invalid("no table is open in this area");
  if (r.eof) return Status::ok();
  if (!r.may_write(r.recno))
    return Status::locked(r.path + ": record " + std::to_string(r.recno) + " is not locked");
  r.rec[0] = '*';
  r.dirty = true;
  return Status::ok();
}

Status WorkArea::recall() {
  Rep& r = *rep_;
  if (!used()) return Status::invalid("no table is open in this area");
  if (r.eof) return Status::ok();
  if (!r.may_write(r.recno))
    return Status::locked(r.path + ": record " + std::to_string(r.recno) + " is not locked");
  r.rec[0] = ' ';
  r.dirty = true;
  return Status::ok();
}

Status WorkArea::append_blank() {
  if (!used()) return Status::invalid("no table is open in this area");
  return rep_->append(rep_->dbf->blank_record());
}

Status WorkArea::begin_bulk_append() {
  Rep& r = *rep_;
  if (!used()) return Status::invalid("no table is open in this area");
  if (r.read_only) return Status::invalid(r.path + ": opened read only");
  if (r.bulk) return Status::ok();
  if (!r.held()) return Status::invalid(r.path + ": a bulk append needs the table exclusively or its file lock");
  if (Status s = r.flush(); !s) return s;
  if (!r.exclusive) {
    auto got = lock_briefly(r.dbf->file(), append_lock(r.geometry()), r.engine.clock());
    if (!got) return got.status();
    if (!*got) return Status::locked(r.path + ": another workstation is appending");
    r.bulk_append_lock = true;
  }
  r.bulk = true;
  r.dbf->hold_appends(true);
  if (Status s = r.refresh_count(); !s) {
    (void)r.drop_bulk();
    return s;
  }
  r.bulk_from = r.count();
  return Status::ok();
}

Status WorkArea::end_bulk_append() {
  if (!used()) return Status::ok();
  return rep_->end_bulk();
}

bool WorkArea::bulk_appending() const { return rep_->bulk; }

Result<bool> WorkArea::lock_record() {
  Rep& r = *rep_;
  if (!used()) return Status::invalid("no table is open in this area");
  if (r.eof) return r.exclusive;
  const bool had = r.may_write(r.recno);
  auto got = r.lock_one(r.recno);
  if (!got || !*got) return got;
  // A fresh copy: another workstation may have changed it before our lock.
  if (!had && !r.dirty) {
    if (Status s = r.load(r.recno); !s) return s;
  }
  return true;
}

Result<bool> WorkArea::lock_file() {
  Rep& r = *rep_;
  if (!used()) return Status::invalid("no table is open in this area");
  if (r.exclusive || r.file_locked) return true;
  if (Status s = r.flush(); !s) return s;
  LockRange fl = file_lock(r.geometry());
  auto got = r.dbf->file().try_lock(fl.offset, fl.length, LockKind::kExclusive);
  if (!got || !*got) return got;
  // Our record locks merged into the file lock's range; unlock frees both.
  r.locks.clear();
  r.file_locked = true;
  if (Status s = r.refresh_count(); !s) return s;
  if (!r.eof) {
    if (Status s = r.load(r.recno); !s) return s;
  }
  return true;
}

Status WorkArea::unlock() {
  Rep& r = *rep_;
  if (!used()) return Status::ok();
  Status s = r.end_bulk();
  if (s) s = r.flush();  // (4)
  Status u = r.release_locks();
  return s ? u : s;
}

bool WorkArea::holds_record_lock(std::uint32_t n) const {
  const auto& l = rep_->locks;
  return std::find(l.begin(), l.end(), n) != l.end();
}
bool WorkArea::holds_file_lock() const { return rep_->file_locked; }

Status WorkArea::commit() {
  Rep& r = *rep_;
  if (!used()) return Status::ok();
  if (Status s = r.end_bulk(); !s) return s;
  if (Status s = r.flush(); !s) return s;
  if (r.read_only) return Status::ok();
  return r.dbf->file().sync();
}

void WorkArea::set_filter(Filter filter) { rep_->filter = std::move(filter); }
void WorkArea::clear_filter() { rep_->filter = nullptr; }

std::uint64_t WorkArea::size_estimate() {
  if (!used()) return 0;
  (void)rep_->refresh_count();
  return rep_->dbf->size_estimate();
}

std::int64_t SKIPPED(WorkArea& area, std::int64_t n, bool end_flag) {
  auto count = area.reccount();
  if (!count || *count == 0) return 0;
  std::int64_t moved = 0;
  if (n == 0) {
    (void)area.skip(0);
  } else if (n > 0 && !area.eof()) {
    while (moved < n) {
      if (!area.skip(1)) break;
      if (area.eof()) {
        if (end_flag) ++moved;
        else (void)area.skip(-1);
        break;
      }
      ++moved;
    }
  } else if (n < 0) {
    while (moved > n) {
      if (!area.skip(-1) || area.bof()) break;
      --moved;
    }
  }
  return moved;
}

// ---------------------------------------------------------------------------

Engine::Engine(Files& files, Clock& clock) : files_(files), clock_(clock) {
  areas_.resize(kMaxArea + 1);
}

Engine::~Engine() { (void)close_all(); }

WorkArea& Engine::area(int n) {
  assert(n >= 1 && n <= kMaxArea);
  auto& a = areas_[static_cast<std::size_t>(n)];
  if (!a) a.reset(new WorkArea(*this, n));
  return *a;
}

void Engine::select(int n) {
  assert(n >= 1 && n <= kMaxArea);
  selected_ = n;
}
int Engine::selected() const { return selected_; }

WorkArea* Engine::find(std::string_view alias) {
  std::string want = upper_name(alias);
  for (auto& a : areas_)
    if (a && a->used() && a->alias() == want) return a.get();
  return nullptr;
}

Status Engine::close_all() {
  Status result;
  for (auto& a : areas_)
    if (a) {
      Status s = a->close();
      if (!s && result) result = s;
    }
  return result;
}

Result<std::vector<std::string>> Engine::index_tags(const std::string& path) {
  auto file = files_.open(path, OpenMode{.write = false});
  if (!file) return file.status();
  return cdx_tag_names(**file);
}

Status Engine::create_table(const std::string& path, std::vector<FieldDesc> fields, bool structural_cdx) {
  std::string file = has_file_extension(path) ? path : path + ".dbf";
  if (files_.exists(file)) {
    // Emptying a table another workstation (or area) has open would pull
    // its records from under it.
    auto f = files_.open(file, OpenMode{true, false, false});
    if (!f) return f.status();
    auto got = lock_open_mode(**f, LockKind::kExclusive);
    if (!got) return got.status();
    if (!*got) return Status::locked(file + ": in use, cannot be created again");
  }
  auto t = DbfFile::create(files_, file, std::move(fields), clock_.today(), structural_cdx);
  if (!t) return t.status();
  if ((*t)->has_memo()) {
    auto m = DbtMemo::create(files_, memo_path(files_, file));
    if (!m) return m.status();
  }
  return Status::ok();
}

}  // namespace runtime::table
