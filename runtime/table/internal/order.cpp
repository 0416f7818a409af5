#include "runtime/table/internal/order.h"

#include <time.h>

#include <cmath>
#include <cstdio>

#include "runtime/table/internal/cdx_index.h"
#include "runtime/table/internal/lock_scheme.h"
#include "runtime/table/key_expr.h"

namespace runtime::table {
namespace {

// Waits briefly for the index lock: another process holds it only while it
// changes a few nodes.
Status lock_index(CdxIndex& idx, Clock& clock) {
  for (int i = 0; i < 5000; ++i) {
    auto got = idx.try_lock_for_update();
    if (!got) return got.status();
    if (*got) return Status::ok();
    clock.sleep_ms(1);
  }
  return Status::locked(idx.path() + ": the index stays locked by another workstation");
}

// The index file's open-mode locks, in the table's mode (invariant 7 of
// lock_scheme.h): other engines open the index with the table.
Status lock_index_open(File& file, bool shared) {
  auto got = lock_open_mode(file, shared ? LockKind::kShared : LockKind::kExclusive);
  if (!got) return got.status();
  if (!*got)
    return Status::locked(file.path() + (shared ? ": held exclusively by another workstation"
                                                : ": in use by another workstation"));
  return Status::ok();
}

}  // namespace

struct Order::Rep {
  std::unique_ptr<CdxIndex> index;
  std::string path;
  // Where the last answer stood: a hint the index checks against its
  // changes (a cursor is found again by its key and record number).
  CdxCursor here;
};

Order::Order() : rep_(std::make_unique<Rep>()) {}
Order::~Order() = default;

Result<std::unique_ptr<Order>> Order::open(Files& files, const std::string& path, DbfFile& dbf, bool shared) {
  auto file = files.open(path, OpenMode{true, false, false});
  if (!file) return file.status();
  if (Status s = lock_index_open(**file, shared); !s) return s;
  // Its headers are read under the read lock too: another engine may be
  // moving the root or building the file anew right now.
  File& f = **file;
  bool read_locked = false;
  for (int i = 0; shared && i < 5000 && !read_locked; ++i) {
    auto got = f.try_lock(kCdxUpdateLockOffset, 1, LockKind::kShared);
    if (!got) return got.status();
    read_locked = *got;
    if (!read_locked) {
      struct timespec ms = {0, 1000000};
      ::nanosleep(&ms, nullptr);
    }
  }
  if (shared && !read_locked) return Status::locked(path + ": the index stays locked by another workstation");
  auto idx = CdxIndex::open(std::move(*file), dbf.fields());
  if (!idx) return idx.status();  // the file is closed, and its lock with it
  if (read_locked) (void)f.unlock(kCdxUpdateLockOffset, 1);
  (*idx)->set_shared(shared);
  std::unique_ptr<Order> o(new Order());
  o->rep_->index = std::move(*idx);
  o->rep_->path = path;
  return o;
}

Result<std::unique_ptr<Order>> Order::build(Files& files, const std::string& path, std::string_view expression,
                                            DbfFile& dbf, bool shared, Clock& clock) {
  auto expr = KeyExpr::compile(expression, dbf.fields());
  if (!expr) return Status::invalid(path + ": " + expr.status().message());
  // Not truncated on opening: another process may be reading it until we
  // hold its lock.
  auto file = files.open(path, OpenMode{true, true, false});
  if (!file) return file.status();
  File& f = **file;
  if (Status s = lock_index_open(f, shared); !s) return s;
  if (shared) {
    bool locked = false;
    for (int i = 0; i < 5000 && !locked; ++i) {
      auto got = f.try_lock(kCdxUpdateLockOffset, 1, LockKind::kExclusive);
      if (!got) return got.status();
      locked = *got;
      if (!locked) clock.sleep_ms(1);
    }
    if (!locked) return Status::locked(path + ": the index stays locked by another workstation");
  }
  CdxBuilder builder(*expr);
  const std::uint32_t count = dbf.record_count();
  builder.reserve(count);
  const std::uint32_t len = dbf.record_length();
  constexpr std::uint32_t kChunk = 4096;
  std::string buf(std::size_t{kChunk} * len, ' ');
  Status s;
  for (std::uint32_t first = 1; first <= count && s; first += kChunk) {
    const std::uint32_t n = std::min(kChunk, count - first + 1);
    s = dbf.read_records(first, n, buf.data());
    for (std::uint32_t i = 0; s && i < n; ++i)
      builder.add_record(std::string_view(buf.data() + std::size_t{i} * len, len), first + i);
  }
  if (s) s = builder.write(f, cdx_tag_name(path));
  if (shared) (void)f.unlock(kCdxUpdateLockOffset, 1);
  if (!s) return s;
  auto idx = CdxIndex::open(std::move(*file), dbf.fields());
  if (!idx) return idx.status();
  (*idx)->set_shared(shared);
  std::unique_ptr<Order> o(new Order());
  o->rep_->index = std::move(*idx);
  o->rep_->path = path;
  return o;
}

const std::string& Order::path() const { return rep_->path; }
const std::string& Order::expression() const { return rep_->index->expression(); }
bool Order::numeric() const { return rep_->index->key_type() != KeyType::kCharacter; }

std::string Order::key_of(std::string_view record) const { return rep_->index->key_of(record); }

Result<std::string> Order::seek_key(const Value& v) const {
  const KeyExpr* e = rep_->index->key_expr();
  if (!e) return Status::invalid(rep_->path + ": no key expression");
  return e->seek_key(v);
}

Status Order::begin_update(bool exclusive, Clock& clock) {
  if (exclusive) return Status::ok();
  return lock_index(*rep_->index, clock);
}

Status Order::end_update(bool exclusive) {
  if (exclusive) return Status::ok();
  return rep_->index->unlock_after_update();
}

Status Order::insert(const std::string& key, std::uint32_t recno) { return rep_->index->insert(key, recno); }

Status Order::remove(const std::string& key, std::uint32_t recno) {
  Status s = rep_->index->remove(key, recno);
  // An entry already missing leaves nothing to remove.
  if (s.code() == StatusCode::kNotFound) return Status::ok();
  return s;
}

Status Order::rebuild(Files& files, DbfFile& dbf, bool exclusive, Clock& clock) {
  std::string expr = expression();
  rep_->index.reset();
  auto fresh = build(files, rep_->path, expr, dbf, !exclusive, clock);
  if (!fresh) return fresh.status();
  rep_ = std::move((*fresh)->rep_);
  return Status::ok();
}

Result<std::uint32_t> Order::first(bool held) {
  rep_->index->set_quiet(held);
  if (Status s = rep_->index->top(rep_->here); !s) return s;
  return rep_->here.recno();
}

Result<std::uint32_t> Order::last(bool held) {
  rep_->index->set_quiet(held);
  if (Status s = rep_->index->bottom(rep_->here); !s) return s;
  return rep_->here.recno();
}

Result<std::uint32_t> Order::step(const std::string& key, std::uint32_t recno, bool forward, bool held) {
  rep_->index->set_quiet(held);
  CdxCursor& c = rep_->here;
  const bool on_it = c.on_key() && c.recno() == recno && c.key() == key;
  if (!on_it) {
    auto there = rep_->index->find(c, key, recno);
    if (!there) return there.status();
    // Not there: the cursor stands on the next entry already, which is the
    // answer going forward.
    if (!*there && forward) return c.recno();
  }
  Status s = forward ? rep_->index->next(c) : rep_->index->prev(c);
  if (!s) return s;
  return c.recno();
}

Result<std::uint32_t> Order::seek(const std::string& key, bool held) {
  rep_->index->set_quiet(held);
  auto r = rep_->index->seek(rep_->here, std::string_view(key), SeekMode::kSoft);
  if (!r) return r.status();
  return rep_->here.recno();
}

Result<bool> Order::sound(std::uint32_t records) {
  rep_->index->set_quiet(false);
  std::vector<bool> seen(std::size_t{records} + 1, false);
  std::uint64_t keys = 0;
  bool one_each = true;
  Status s = rep_->index->check([&](std::string_view, std::uint32_t n) {
    ++keys;
    if (n < 1 || n > records || seen[n]) one_each = false;
    else seen[n] = true;
  });
  if (s.code() == StatusCode::kCorrupt) return false;
  if (!s) return s;
  return one_each && keys == records;
}

Result<std::vector<std::pair<std::string, std::uint32_t>>> Order::entries() {
  std::vector<std::pair<std::string, std::uint32_t>> out;
  rep_->index->set_quiet(false);
  Status s = rep_->index->check([&](std::string_view k, std::uint32_t n) { out.emplace_back(std::string(k), n); });
  if (!s) return s;
  return out;
}

std::string Order::show_key(std::string_view key) const {
  if (!numeric() || key.size() != 8) return std::string(key);
  double v = decode_number_key(key);
  if (rep_->index->key_type() == KeyType::kDate) return Date::from_julian(static_cast<std::int64_t>(v)).dtos();
  char buf[64];
  if (std::floor(v) == v && std::fabs(v) < 1e15) std::snprintf(buf, sizeof buf, "%.0f", v);
  else std::snprintf(buf, sizeof buf, "%.15g", v);
  return buf;
}

}  // namespace runtime::table
