// Work areas: indexes and orders, and the work on whole tables (pack, zap,
// scatter and gather, append from and copy to another table).

#include <algorithm>
#include <cstring>
#include <optional>

#include "runtime/codepage/cp860.h"
#include "runtime/table/internal/area.h"
#include "runtime/table/table.h"

namespace runtime::table {

// --- indexes ----------------------------------------------------------------

Result<int> WorkArea::index_on(std::string_view key_expression, const std::string& path) {
  Rep& r = *rep_;
  if (!used()) return Status::invalid("no table is open in this area");
  if (Status s = r.end_bulk(); !s) return s;
  if (r.read_only) return Status::invalid(r.path + ": opened read only");
  if (Status s = r.flush(); !s) return s;
  if (Status s = r.refresh_count(); !s) return s;
  std::string file = resolve_file(r.files(), path, "cdx");
  for (std::size_t i = 0; i < r.orders.size(); ++i)
    if (r.orders[i]->path() == file) {
      // Rebuilt in place with the new key; the old handle goes first, as it
      // holds the file's open-mode lock.
      r.orders[i].reset();
      auto built = Order::build(r.files(), file, key_expression, *r.dbf, !r.exclusive, r.engine.clock());
      if (!built) {
        r.orders.erase(r.orders.begin() + static_cast<std::ptrdiff_t>(i));
        const int gone = static_cast<int>(i + 1);
        if (r.active == gone) r.active = 0;
        else if (r.active > gone) --r.active;
        return built.status();
      }
      r.orders[i] = std::move(*built);
      return static_cast<int>(i + 1);
    }
  auto built = Order::build(r.files(), file, key_expression, *r.dbf, !r.exclusive, r.engine.clock());
  if (!built) return built.status();
  r.orders.push_back(std::move(*built));
  if (upper_name(file_base_name(file)) == upper_name(file_base_name(r.path)) && !r.dbf->structural_cdx()) {
    if (Status s = r.dbf->set_structural_cdx(true, r.today()); !s) return s;
  }
  return static_cast<int>(r.orders.size());
}

Result<int> WorkArea::open_index(const std::string& path) {
  Rep& r = *rep_;
  if (!used()) return Status::invalid("no table is open in this area");
  if (Status s = r.end_bulk(); !s) return s;
  std::string file = resolve_file(r.files(), path, "cdx");
  for (std::size_t i = 0; i < r.orders.size(); ++i)
    if (r.orders[i]->path() == file) return static_cast<int>(i + 1);
  auto o = Order::open(r.files(), file, *r.dbf, !r.exclusive);
  if (!o) return o.status();
  if (r.exclusive) {
    // No one else can be changing it now: a process that died in the middle
    // of a change may have left it half done (see use()).
    auto sound = (*o)->sound(r.count());
    if (!sound) return sound.status();
    if (!*sound) {
      if (Status s = (*o)->rebuild(r.files(), *r.dbf, true, r.engine.clock()); !s) return s;
      r.engine.notify(codepage::cp860("Índice ") + upper_name(file_base_name(file)) +
                      codepage::cp860(" refeito: estava incompleto ou danificado"));
    }
  }
  r.orders.push_back(std::move(*o));
  return static_cast<int>(r.orders.size());
}

Status WorkArea::close_indexes() {
  Rep& r = *rep_;
  if (Status s = r.end_bulk(); !s) return s;
  if (Status s = r.flush(); !s) return s;
  r.orders.clear();
  r.active = 0;
  return Status::ok();
}

Status WorkArea::set_order(int order) {
  Rep& r = *rep_;
  if (order < 0 || order > static_cast<int>(r.orders.size()))
    return Status::invalid(r.path + ": no order " + std::to_string(order));
  if (Status s = r.flush(); !s) return s;
  r.active = order;
  return Status::ok();
}

int WorkArea::order() const { return rep_->active; }
int WorkArea::order_count() const { return static_cast<int>(rep_->orders.size()); }

std::string WorkArea::order_key() const {
  return rep_->active == 0 ? std::string() : rep_->orders[rep_->active - 1]->expression();
}

Result<std::string> WorkArea::current_key() {
  Rep& r = *rep_;
  if (r.active == 0) return Status::invalid(r.path + ": no active order");
  return r.orders[r.active - 1]->key_of(r.rec);
}

Result<bool> WorkArea::seek(const Value& key, bool soft) {
  Rep& r = *rep_;
  if (!used()) return Status::invalid("no table is open in this area");
  if (r.active == 0) return Status::invalid(r.path + ": seek needs an active order");
  if (Status s = r.flush(); !s) return s;
  if (Status s = r.refresh_count(); !s) return s;
  Order& o = *r.orders[r.active - 1];
  auto k = o.seek_key(key);
  if (!k) return k.status();
  r.found = false;
  r.bof = false;
  auto n = o.seek(*k, r.held());
  if (!n) return n.status();
  if (*n == 0) {
    if (Status s = r.go_eof(); !s) return s;
    return false;
  }
  if (Status s = r.load(*n); !s) return s;
  auto v = r.settle(*this, true);
  if (!v) return v.status();
  if (!*v) {
    if (Status s = r.go_eof(); !s) return s;
    return false;
  }
  std::string here = o.key_of(r.rec);
  r.found = here.compare(0, k->size(), *k) == 0;
  if (!r.found && !soft) {
    if (Status s = r.go_eof(); !s) return s;
  }
  return r.found;
}

// --- whole-table work -----------------------------------------------------------

Status WorkArea::pack() {
  Rep& r = *rep_;
  if (!used()) return Status::invalid("no table is open in this area");
  if (Status s = r.end_bulk(); !s) return s;
  if (!r.exclusive) return Status::invalid(r.path + ": pack needs the table opened exclusively");
  if (Status s = r.flush(); !s) return s;
  DbfFile& d = *r.dbf;
  const std::uint32_t total = d.record_count();
  const std::uint32_t len = d.record_length();
  constexpr std::uint32_t kChunk = 8192;
  std::string buf(std::size_t{kChunk} * len, ' ');
  std::uint32_t kept = 0;
  std::string out;
  out.reserve(buf.size());
  for (std::uint32_t first = 1; first <= total; first += kChunk) {
    const std::uint32_t n = std::min(kChunk, total - first + 1);
    if (Status s = d.read_records(first, n, buf.data()); !s) return s;
    out.clear();
    for (std::uint32_t i = 0; i < n; ++i) {
      const char* rec = buf.data() + std::size_t{i} * len;
      if (rec[0] != '*') out.append(rec, len);
    }
    // Writing at or before the reading position never overtakes the reads.
    if (!out.empty()) {
      if (Status s = d.file().write_at(d.header_length() + std::uint64_t{kept} * len, out.data(), out.size()); !s)
        return s;
      kept += static_cast<std::uint32_t>(out.size() / len);
    }
  }
  if (Status s = d.truncate_to(kept, r.today()); !s) return s;
  if (Status s = r.rebuild_orders(); !s) return s;
  return go_top();
}

Status WorkArea::zap() {
  Rep& r = *rep_;
  if (!used()) return Status::invalid("no table is open in this area");
  if (Status s = r.end_bulk(); !s) return s;
  if (!r.exclusive) return Status::invalid(r.path + ": zap needs the table opened exclusively");
  r.dirty = r.pending_new = false;
  if (Status s = r.dbf->truncate_to(0, r.today()); !s) return s;
  if (Status s = r.rebuild_orders(); !s) return s;
  return go_top();
}

Result<NamedValues> WorkArea::scatter() {
  NamedValues out;
  for (int i = 0; i < static_cast<int>(fields().size()); ++i) {
    auto v = get(i);
    if (!v) return v.status();
    out.emplace(fields()[static_cast<std::size_t>(i)].name, std::move(*v));
  }
  return out;
}

Status WorkArea::gather(const NamedValues& values) {
  for (const auto& [name, v] : values) {
    int i = field_index(name);
    if (i < 0) continue;
    if (Status s = put(i, v); !s) return s;
  }
  return Status::ok();
}

namespace {

// Converts a value read from one field for another of the same name; nullopt
// when the kinds differ (the field stays blank).
std::optional<Value> convert(const Value& v, const FieldDesc& to) {
  switch (to.type) {
    case FieldType::kChar:
    case FieldType::kMemo:
      if (is_text(v)) return v;
      return std::nullopt;
    case FieldType::kNumeric:
    case FieldType::kFloat:
      if (is_number(v)) return v;
      return std::nullopt;
    case FieldType::kDate:
      if (is_date(v)) return v;
      return std::nullopt;
    case FieldType::kLogical:
      if (is_logical(v)) return v;
      return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace

Status WorkArea::append_from(const std::string& path) {
  Rep& r = *rep_;
  if (!used()) return Status::invalid("no table is open in this area");
  Engine& e = r.engine;
  // The source opens in a private area of its own, shared and read only.
  WorkArea src(e, 0);
  if (Status s = src.use(path, OpenOptions{false, true, "FROM"}); !s) return s;
  std::vector<std::pair<int, int>> pairs;  // source index, our index
  for (int i = 0; i < static_cast<int>(src.fields().size()); ++i) {
    int j = field_index(src.fields()[static_cast<std::size_t>(i)].name);
    if (j >= 0) pairs.emplace_back(i, j);
  }
  if (Status s = src.set_order(0); !s) return s;
  // Records appended meanwhile (by this very call, when the source is the
  // table itself) are not taken.
  auto last = src.reccount();
  if (!last) return last.status();
  for (Status s = src.go_top(); !src.eof() && src.recno() <= *last; s = src.skip(1)) {
    if (!s) return s;
    std::string rec = r.dbf->blank_record();
    std::vector<std::pair<int, std::string>> memos;
    rec[0] = src.rep_->rec[0];
    for (auto [i, j] : pairs) {
      auto v = src.get(i);
      if (!v) return v.status();
      const FieldDesc& to = r.dbf->fields()[static_cast<std::size_t>(j)];
      auto c = convert(*v, to);
      if (!c) continue;
      if (to.type == FieldType::kMemo) {
        memos.emplace_back(j, std::get<std::string>(*c));
        continue;
      }
      if (Status s2 = encode_field(to, *c, rec.data() + to.offset); !s2)
        return Status::invalid(path + ": record " + std::to_string(src.recno()) + ": " + s2.message());
    }
    if (Status s2 = r.append(rec); !s2) return s2;
    for (auto& [j, text] : memos)
      if (Status s2 = put(j, Value(text)); !s2) return s2;
  }
  return r.flush();
}

Status WorkArea::copy_to(const std::string& path) {
  Rep& r = *rep_;
  if (!used()) return Status::invalid("no table is open in this area");
  if (Status s = r.end_bulk(); !s) return s;
  if (Status s = r.flush(); !s) return s;
  std::string file = has_file_extension(path) ? path : path + ".dbf";
  if (Status s = r.engine.create_table(file, r.dbf->fields(), false); !s) return s;
  WorkArea dst(r.engine, 0);
  if (Status s = dst.use(file, OpenOptions{true, false, "COPY"}); !s) return s;
  const std::uint32_t back = r.recno;
  const bool memo = r.dbf->has_memo();
  std::string batch;
  std::uint32_t in_batch = 0;
  for (Status s = go_top(); !eof(); s = skip(1)) {
    if (!s) return s;
    if (memo) {
      if (Status s2 = dst.rep_->append(r.rec); !s2) return s2;
      for (int i = 0; i < static_cast<int>(fields().size()); ++i) {
        const FieldDesc& f = fields()[static_cast<std::size_t>(i)];
        if (f.type != FieldType::kMemo) continue;
        set_memo_block(f, 0, dst.rep_->rec.data() + f.offset);
        auto text = get(i);
        if (!text) return text.status();
        if (Status s2 = dst.put(i, *text); !s2) return s2;
      }
      continue;
    }
    batch.append(r.rec);
    if (++in_batch == 4096) {
      if (Status s2 = dst.rep_->dbf->append_records(batch.data(), in_batch, r.today()); !s2) return s2;
      batch.clear();
      in_batch = 0;
    }
  }
  if (in_batch > 0)
    if (Status s = dst.rep_->dbf->append_records(batch.data(), in_batch, r.today()); !s) return s;
  if (Status s = dst.close(); !s) return s;
  return go_to(back);
}


}  // namespace runtime::table
