#include "declaration/storage.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <deque>
#include <optional>
#include <unordered_map>

#include "common/diagnostics.h"
#include "declaration/journal.h"
#include "declaration/taxpayer_moves.h"
#include "entry/scratch_lists.h"
#include "entry/compute/computation.h"
#include "entry/compute/saving.h"
#include "runtime/table/table.h"
#include "store/access.h"
#include "store/binding.h"
#include "store/rows.h"
#include "store/tables.h"

namespace zep {

using compute::Decimal;
using compute::FieldInfo;
using compute::FieldValue;
using compute::Record;
using runtime::Result;
using runtime::Status;
using runtime::Value;
using runtime::table::WorkArea;

namespace {

constexpr int kRegisterArea = number(Table::kZep909);
constexpr std::array<Table, 6> kDeclarationTables = {Table::kZep109, Table::kZep209, Table::kZep309,
                                                     Table::kZep409, Table::kZep509, Table::kZep609};
constexpr std::array<Table, 6> kScratchTables = {Table::kPra1, Table::kPra2, Table::kPra3,
                                                 Table::kPra4, Table::kPra5, Table::kPra6};

WorkArea& area_of(Context& ctx, int n) { return ctx.engine.area(n); }

StorageResult failed(Status why, std::string table = {}) {
  return {StorageOutcome::kFailed, std::move(why), std::move(table)};
}
StorageResult held(Status why, std::string table) { return {StorageOutcome::kHeld, std::move(why), std::move(table)}; }
// The table a store failure names, as its alias: "ZEP409".
StorageResult from_store(const StoreStatus& s) {
  std::string table = s.file();
  if (const std::size_t slash = table.rfind('/'); slash != std::string::npos) table.erase(0, slash + 1);
  if (const std::size_t dot = table.find('.'); dot != std::string::npos) table.erase(dot);
  for (char& c : table) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (s.held_elsewhere()) return held(s.why(), table);
  return failed(s.why(), table);
}

std::string pad(std::string text, std::size_t width) {
  if (text.size() < width) text.append(width - text.size(), ' ');
  return text;
}

// A working value as its field takes it; nullopt for a text longer than the
// field (blanks at its end excepted).
std::optional<Value> field_value(const FieldValue& v, const FieldInfo& f) {
  if (const auto* t = std::get_if<std::string>(&v)) {
    std::string text = *t;
    while (text.size() > static_cast<std::size_t>(f.width) && text.back() == ' ') text.pop_back();
    if (text.size() > static_cast<std::size_t>(f.width)) return std::nullopt;
    return pad(std::move(text), static_cast<std::size_t>(f.width));
  }
  if (const auto* n = std::get_if<Decimal>(&v)) return n->round(f.decimals).to_double();
  return std::get<bool>(v);
}

std::optional<FieldValue> working_value(const Value& v, const FieldInfo& f) {
  switch (f.type) {
    case 'C':
      if (runtime::is_text(v)) return std::get<std::string>(v);
      break;
    case 'N':
      if (runtime::is_number(v)) return Decimal::from_double(std::get<double>(v)).round(f.decimals);
      break;
    case 'L':
      if (runtime::is_logical(v)) return std::get<bool>(v);
      break;
  }
  return std::nullopt;
}

// One field of the main record or the register row tied to its working
// value (compute/declaration.h): a text as the field holds it, padded to its
// width; an amount rounded to the field's decimals. Loading a value of
// another kind leaves the working value as cleared; the register's I5_09
// and I6_10 are the declaration's and are never loaded. A text longer than
// its field (blanks at its end excepted) cannot be stored.
FieldBinding<compute::Declaration> declaration_field(const FieldInfo& f) {
  const auto get = [&f](const compute::Declaration& d) -> Value {
    const std::optional<FieldValue> v = compute::get_field(d, f.record, f.name);
    const std::optional<Value> out = v ? field_value(*v, f) : std::nullopt;
    return out ? *out : Value{};
  };
  const auto set = [&f](compute::Declaration& d, const Value& v) -> Status {
    if (!f.loaded) return Status::ok();
    const std::optional<FieldValue> w = working_value(v, f);
    return w ? compute::set_field(d, f.record, f.name, *w) : Status::ok();
  };
  const auto check = [&f](const compute::Declaration& d) -> Status {
    const std::optional<FieldValue> v = compute::get_field(d, f.record, f.name);
    if (!v) return Status::invalid(std::string("no working value for ") + f.name);
    if (!field_value(*v, f)) return Status::invalid(std::string(f.caption) + ": texto maior que o campo");
    return Status::ok();
  };
  return {f.name, get, set, check};
}

RowBinding<compute::Declaration> declaration_binding(Table table, Record record) {
  std::vector<FieldBinding<compute::Declaration>> fields;
  for (const FieldInfo& f : compute::declaration_fields())
    if (f.record == record) fields.push_back(declaration_field(f));
  return {table, std::move(fields)};
}

// ZEP109's record: every field, in file order.
const RowBinding<compute::Declaration>& main_record() {
  static const RowBinding<compute::Declaration> binding = declaration_binding(Table::kZep109, Record::kMain);
  return binding;
}

// ZEP909's row of the taxpayer: every field, in file order.
const RowBinding<compute::Declaration>& register_row() {
  static const RowBinding<compute::Declaration> binding = declaration_binding(Table::kZep909, Record::kRegister);
  return binding;
}

// The value a field of the binding stores; kInvalid (the caption and why)
// when it cannot be stored.
Result<Value> stored_value(const RowBinding<compute::Declaration>& binding, const compute::Declaration& d,
                           std::string_view name) {
  const FieldBinding<compute::Declaration>* f = binding.find(name);
  if (f == nullptr) return Status::invalid(std::string(binding.layout().base) + ": no field " + std::string(name));
  if (Status st = f->readable(d); !st) return st;
  return f->get(d);
}

bool same_key(WorkArea& area, std::string_view cpf, std::string_view location) {
  Result<Value> c = area.get("CPF");
  Result<Value> l = area.get("ATV_EXTER");
  if (!c || !l || !runtime::is_text(*c) || !runtime::is_text(*l)) return false;
  const std::string& lv = std::get<std::string>(*l);
  return std::get<std::string>(*c) == cpf && (lv.empty() ? std::string(" ") : lv) == location;
}

// Positions on the first record of the declaration key in order 1; false
// when there is none.
Result<bool> seek_declaration(WorkArea& area, const std::string& key) {
  if (Status st = area.set_order(1); !st) return st;
  Result<bool> found = area.seek(Value{key});
  if (!found) return found.status();
  return !area.eof() && same_key(area, key.substr(0, 11), key.substr(11, 1));
}

Status ensure_register(Context& ctx) {
  WorkArea& reg = area_of(ctx, kRegisterArea);
  if (!reg.used()) {
    if (StoreStatus s = open_layout(ctx, layout_of(Table::kZep909), false); !s) return s.why().is_ok() ? Status::io_error(s.file()) : s.why();
  }
  return Status::ok();
}

// Seeks the CPF in the register's CPF order, leaving the order as found.
Result<bool> seek_register(Context& ctx, const std::string& cpf) {
  WorkArea& reg = area_of(ctx, kRegisterArea);
  const int order = reg.order();
  if (Status st = reg.set_order(1); !st) return st;
  Result<bool> found = reg.seek(Value{cpf});
  if (Status st = reg.set_order(order); !st) return st;
  if (!found) return found.status();
  return *found;
}

void close_declaration_tables(Context& ctx) {
  for (Table t : kDeclarationTables)
    note_unmended(ctx, area_of(ctx, number(t)).close(), "declaration table closed once its load or save is over");
}

// How a load or save has the declaration tables to itself.
enum class Hold {
  kExclusive,  // opened exclusively: what a replay needs (the opening mends what a crash left)
  kFileLock,   // opened shared, each under its file lock: loads and saves
};

StorageResult open_declaration_tables(Context& ctx, Hold hold) {
  for (Table t : kDeclarationTables) {
    StoreStatus s = open_layout(ctx, layout_of(t), hold == Hold::kExclusive);
    if (!s) {
      close_declaration_tables(ctx);
      return from_store(s);
    }
    if (hold == Hold::kFileLock) {
      Result<bool> mine = area_of(ctx, number(t)).lock_file();
      if (!mine || !*mine) {
        close_declaration_tables(ctx);
        const std::string alias = layout_of(t).base;
        if (!mine) return failed(mine.status(), alias);
        return held(Status::locked(alias + ": held by another workstation"), alias);
      }
    }
  }
  return {};
}

std::string table_alias(int n) { return layout_of(kDeclarationTables[static_cast<std::size_t>(n)]).base; }

// An append cut short leaves a blank record at the end of the table (the
// values of a new record reach the file when the area leaves it): such
// records, which belong to no declaration, go before the journal's records
// are appended again.
// On a shared table (the register) a blank record is taken only when its
// lock is free: another workstation may be filling its new row right now.
Result<int> drop_torn_appends(WorkArea& area) {
  int dropped = 0;
  const int order = area.order();
  Status st = area.set_order(0);
  if (st) st = area.go_bottom();
  while (st && !area.eof() && !area.bof()) {
    Result<Value> c = area.get("CPF");
    if (!c) return c.status();
    if (!runtime::is_text(*c) || std::get<std::string>(*c).find_first_not_of(' ') != std::string::npos) break;
    const bool own_lock = !area.exclusive() && !area.holds_file_lock();
    if (own_lock) {
      Result<bool> mine = area.lock_record();
      if (!mine) return mine.status();
      if (!*mine) break;
    }
    st = area.delete_record();
    ++dropped;
    if (st && own_lock) st = area.unlock();
    if (st) st = area.skip(-1);
  }
  if (Status back = area.set_order(order); st && !back) return back;
  if (!st) return st;
  return dropped;
}

// Makes the current record hold `record`, writing only the fields that differ.
Status overwrite(WorkArea& area, const std::vector<int>& index, const std::vector<Value>& record) {
  for (std::size_t i = 0; i < record.size() && i < index.size(); ++i) {
    if (index[i] < 0) continue;
    Result<Value> now = area.get(index[i]);
    if (!now) return now.status();
    if (*now != record[i])
      if (Status st = area.put(index[i], record[i]); !st) return st;
  }
  return Status::ok();
}

// Adds a value to the text a record is matched on (equal texts, equal values).
void add_match(std::string& out, const Value& v) {
  out.push_back(static_cast<char>('0' + v.index()));
  if (const auto* t = std::get_if<std::string>(&v)) {
    const std::uint32_t size = static_cast<std::uint32_t>(t->size());
    out.append(reinterpret_cast<const char*>(&size), sizeof size);
    out += *t;
  } else if (const auto* n = std::get_if<double>(&v)) {
    out.append(reinterpret_cast<const char*>(n), sizeof *n);
  } else if (const auto* d = std::get_if<runtime::Date>(&v)) {
    out += d->dtos();
  } else {
    out.push_back(std::get<bool>(v) ? 'T' : 'F');
  }
}

// What a journal record is matched on: its values in the fields the table
// has (`index` >= 0).
std::string match_of(const std::vector<int>& index, const std::vector<Value>& record) {
  std::string out;
  for (std::size_t i = 0; i < record.size() && i < index.size(); ++i)
    if (index[i] >= 0) add_match(out, record[i]);
  return out;
}

// What one table needs. The stored records of the key, in the table's
// order, take the journal's records of the same rank; only those that differ
// are written, those past the journal's end are deleted and the journal's
// records past the stored ones appended. The result is the journal's records
// in the journal's order, as deleting all and appending them would leave:
// where the order is the records' order (the n-th property is property n,
// notes are read line after line), that order is the data.
//
// The cash book is ordered by its date key, so its records are also matched
// by their values: a stored entry the journal holds unchanged at another
// rank stays as it is (an entry typed with an earlier date no longer makes
// every later one rewritten). A stored entry matching nothing is overwritten
// by the journal's entry of its own rank when that one is unmatched too (a
// retyped entry keeps its place among the entries of its day), otherwise it
// is deleted; the journal's entries still unmatched are appended in journal
// order, after the stored entries of their day, as the list has them.
struct TablePlan {
  std::vector<std::pair<std::size_t, std::uint32_t>> differing;
  std::vector<std::uint32_t> surplus;
  std::vector<std::size_t> missing;
  std::size_t stored = 0;
};

Result<TablePlan> plan_table(WorkArea& area, const std::string& key, const std::vector<int>& index,
                             const JournalTable& t, bool by_values) {
  TablePlan plan;
  std::vector<bool> matched(t.records.size(), false);
  struct Unsure {
    std::uint32_t recno;
    std::size_t rank;
    std::string values;
  };
  std::vector<Unsure> unsure;  // stored records that differ from the journal's of their rank
  Result<bool> found = seek_declaration(area, key);
  if (!found) return found.status();
  std::vector<Value> values;
  while (*found && !area.eof() && same_key(area, key.substr(0, 11), key.substr(11, 1))) {
    const std::size_t rank = plan.stored++;
    values.clear();
    for (const int i : index) {
      if (i < 0) continue;
      Result<Value> v = area.get(i);
      if (!v) return v.status();
      values.push_back(std::move(*v));
    }
    bool same = rank < t.records.size();
    for (std::size_t i = 0, k = 0; same && i < index.size() && i < t.records[rank].size(); ++i)
      if (index[i] >= 0) same = values[k++] == t.records[rank][i];
    if (same) {
      matched[rank] = true;
    } else {
      std::string text;
      if (by_values)
        for (const Value& v : values) add_match(text, v);
      unsure.push_back({area.recno(), rank, std::move(text)});
    }
    if (Status st = area.skip(1); !st) return st;
  }
  if (by_values && !unsure.empty()) {
    std::unordered_map<std::string, std::deque<std::size_t>> unmatched;  // journal records by their values
    for (std::size_t rank = 0; rank < t.records.size(); ++rank)
      if (!matched[rank]) unmatched[match_of(index, t.records[rank])].push_back(rank);
    std::vector<Unsure> free;  // stored records holding no journal record
    for (Unsure& u : unsure) {
      auto same = unmatched.find(u.values);
      if (same == unmatched.end() || same->second.empty()) {
        free.push_back(std::move(u));
        continue;
      }
      matched[same->second.front()] = true;
      same->second.pop_front();
    }
    unsure = std::move(free);
  }
  for (const Unsure& u : unsure) {
    if (u.rank < t.records.size() && !matched[u.rank]) {
      plan.differing.emplace_back(u.rank, u.recno);
      matched[u.rank] = true;
    } else {
      plan.surplus.push_back(u.recno);
    }
  }
  for (std::size_t rank = 0; rank < t.records.size(); ++rank)
    if (!matched[rank]) plan.missing.push_back(rank);
  return plan;
}

// What applying a journal changes: per table its plan and the torn appends
// dropped on the way; whether the register row already holds the values.
struct JournalPlan {
  std::array<TablePlan, 6> tables;
  std::array<int, 6> dropped{};
  bool register_same = false;

  bool changes(std::size_t n) const {
    return dropped[n] > 0 || !tables[n].differing.empty() || !tables[n].surplus.empty() ||
           !tables[n].missing.empty();
  }
  bool nothing_to_do() const {
    for (std::size_t n = 0; n < 6; ++n)
      if (changes(n)) return false;
    return register_same;
  }
};

std::vector<int> field_indexes(WorkArea& area, const JournalTable& t) {
  std::vector<int> index;
  for (const std::string& f : t.fields) index.push_back(area.field_index(f));
  return index;
}

// Reads what the journal would change (the tables open in areas 1 to 6,
// the register row locked when it exists).
StorageResult plan_journal(Context& ctx, const SaveJournal& j, JournalPlan& plan) {
  for (std::size_t n = 0; n < 6; ++n) {
    WorkArea& area = area_of(ctx, static_cast<int>(n) + 1);
    const auto fail = [&](const Status& st) { return failed(st, table_alias(static_cast<int>(n))); };
    Result<int> dropped = drop_torn_appends(area);
    if (!dropped) return fail(dropped.status());
    plan.dropped[n] = *dropped;
    const bool by_values = kDeclarationTables[n] == Table::kZep509;
    Result<TablePlan> t = plan_table(area, j.key, field_indexes(area, j.tables[n]), j.tables[n], by_values);
    if (!t) return fail(t.status());
    plan.tables[n] = std::move(*t);
  }
  WorkArea& reg = area_of(ctx, kRegisterArea);
  Result<bool> found = seek_register(ctx, j.key.substr(0, 11));
  if (!found) return failed(found.status(), "ZEP909");
  plan.register_same = *found;
  for (const auto& [name, v] : j.register_values) {
    if (!plan.register_same) break;
    Result<Value> now = reg.get(name);
    if (!now) return failed(now.status(), "ZEP909");
    plan.register_same = *now == v;
  }
  return {};
}

// Invariant (3): the journal into the open tables (areas 1 to 6, exclusive
// or under their file locks) and the register row, as planned (plan_table):
// stored records that hold their journal record stay as they are, the
// differing ones are overwritten, the surplus ones deleted and the missing
// ones appended, so an unchanged list costs no writes. The result is what
// deleting all and appending the journal's records would leave, in the same
// order (the cash book: in its date order), whatever an earlier, interrupted
// apply left. A table nothing changed in is not synced.
StorageResult apply_journal(Context& ctx, const SaveJournal& j, const JournalPlan& plan, const SaveProbe& probe) {
  const auto at = [&](SaveStep step, int table) {
    if (probe) probe(step, table);
  };
  for (std::size_t n = 0; n < 6; ++n) {
    WorkArea& area = area_of(ctx, static_cast<int>(n) + 1);
    const auto fail = [&](const Status& st) { return failed(st, table_alias(static_cast<int>(n))); };
    const JournalTable& t = j.tables[n];
    const TablePlan& p = plan.tables[n];
    const std::vector<int> index = field_indexes(area, t);
    for (const auto& [rank, recno] : p.differing) {
      Status st = area.go_to(recno);
      if (st) st = overwrite(area, index, t.records[rank]);
      if (!st) return fail(st);
    }
    for (const std::uint32_t recno : p.surplus) {
      Status st = area.go_to(recno);
      if (st) st = area.delete_record();
      if (!st) return fail(st);
    }
    at(SaveStep::kTableCleared, static_cast<int>(n) + 1);
    // The new records are gathered and written together by the commit (the
    // table is held: exclusively or under its file lock).
    if (!p.missing.empty())
      if (Status st = area.begin_bulk_append(); !st) return fail(st);
    for (const std::size_t rank : p.missing) {
      Status st = area.append_blank();
      if (st) st = overwrite(area, index, t.records[rank]);
      if (!st) return fail(st);
      at(SaveStep::kRecordAppended, static_cast<int>(n) + 1);
    }
    if (plan.changes(n))
      if (Status st = area.commit(); !st) return fail(st);
    at(SaveStep::kTableWritten, static_cast<int>(n) + 1);
  }

  WorkArea& reg = area_of(ctx, kRegisterArea);
  ctx.engine.select(kRegisterArea);
  if (Result<int> dropped = drop_torn_appends(reg); !dropped) return failed(dropped.status(), "ZEP909");
  Result<bool> found = seek_register(ctx, j.key.substr(0, 11));
  if (!found) return failed(found.status(), "ZEP909");
  if (*found) {
    if (Status st = lock_record(ctx, 5); !st) return held(st, "ZEP909");
  } else {
    if (Status st = add_record(ctx, 5); !st) return held(st, "ZEP909");
    for (const auto& [name, v] : j.register_new_row)
      if (Status st = reg.put(name, v); !st) return failed(st, "ZEP909");
  }
  for (const auto& [name, v] : j.register_values)
    if (Status st = reg.put(name, v); !st) return failed(st, "ZEP909");
  if (!plan.register_same)
    if (Status st = reg.commit(); !st) return failed(st, "ZEP909");
  if (Status st = reg.unlock(); !st) return failed(st, "ZEP909");
  at(SaveStep::kRegisterWritten, 9);
  return {};
}

std::string scratch_path(Context& ctx, Table t) {
  const TableLayout& layout = layout_of(t);
  return folder_of(ctx, layout) + layout.base + ctx.folders.NUSU;
}

StorageResult scratch_held(Context& ctx, Table t, const Status& why) {
  return held(why, std::string(layout_of(t).base) + ctx.folders.NUSU);
}

// Replaces scratch table `t` with the declaration's records of `source`
// (positioned on the first one, or not found) and leaves it open
// exclusively with its index.
StorageResult copy_into_scratch(Context& ctx, WorkArea& source, bool found, const std::string& key, Table t) {
  const TableLayout& layout = layout_of(t);
  WorkArea& dst = area_of(ctx, layout.number);
  const std::string base = scratch_path(ctx, t);
  const std::string alias = std::string(layout.base) + ctx.folders.NUSU;
  if (Status st = dst.close(); !st) return failed(st, alias);
  auto& files = ctx.engine.files();
  const std::string dbf = os_path(base + ".dbf");
  std::string cdx;
  if (!layout.indexes.empty()) {
    cdx = os_path(base + ".cdx");
    if (files.exists(cdx))
      if (Status st = files.remove(cdx); !st) return failed(st, alias);
  }
  if (Status st = ctx.engine.create_table(dbf, field_list(layout)); !st) {
    if (st.code() == runtime::StatusCode::kLocked) return scratch_held(ctx, t, st);
    return failed(st, alias);
  }
  if (Status st = dst.use(dbf, {.exclusive = true, .read_only = false, .alias = {}}); !st) {
    if (st.code() == runtime::StatusCode::kLocked) return scratch_held(ctx, t, st);
    return failed(st, alias);
  }
  std::vector<std::pair<int, int>> map;  // source field -> scratch field
  for (int i = 0; i < static_cast<int>(dst.fields().size()); ++i)
    if (const int s = source.field_index(dst.fields()[static_cast<std::size_t>(i)].name); s >= 0) map.emplace_back(s, i);
  const std::string cpf = key.substr(0, 11), location = key.substr(11, 1);
  // Gathered in memory and written at once; the index is built after.
  if (Status st = dst.begin_bulk_append(); !st) return failed(st, alias);
  while (found && !source.eof() && same_key(source, cpf, location)) {
    if (Status st = dst.append_blank(); !st) return failed(st, alias);
    for (const auto& [s, d] : map) {
      Result<Value> v = source.get(s);
      if (!v) return failed(v.status(), source.alias());
      if (Status st = dst.put(d, *v); !st) return failed(st, alias);
    }
    if (Status st = source.skip(1); !st) return failed(st, source.alias());
  }
  if (Status st = dst.end_bulk_append(); !st) return failed(st, alias);
  if (!cdx.empty()) {
    Result<int> order = dst.index_on(layout.indexes[0].key, cdx);
    if (!order) return failed(order.status(), alias);
    if (Status st = dst.set_order(*order); !st) return failed(st, alias);
  }
  if (Status st = dst.go_top(); !st) return failed(st, alias);
  return {};
}

// The journal of this save; also writes the main record into PRA_1<nn>.
Result<SaveJournal> build_journal(Context& ctx, const compute::Declaration& d) {
  SaveJournal j;
  j.key = d.CPF + d.ATV_EXTER;
  JournalTable& main = j.tables[0];
  std::vector<Value> record;
  for (const FieldBinding<compute::Declaration>& f : main_record().fields()) {
    Result<Value> v = f.field() == "TAM_USO" ? Result<Value>(Value{0.0}) : stored_value(main_record(), d, f.field());
    if (!v) return v.status();
    main.fields.push_back(f.field());
    record.push_back(*v);
  }
  main.records.push_back(record);

  WorkArea& pra1 = area_of(ctx, number(Table::kPra1));
  if (pra1.used()) {
    Result<std::uint32_t> count = pra1.reccount();
    if (!count) return count.status();
    Status st = *count > 0 ? pra1.go_to(1) : pra1.append_blank();
    for (std::size_t i = 0; st && i < main.fields.size(); ++i) st = pra1.put(main.fields[i], record[i]);
    if (!st) return st;
  }
  for (int n = 2; n <= 6; ++n) {
    JournalTable& t = j.tables[static_cast<std::size_t>(n - 1)];
    const TableLayout& stored = layout_of(kDeclarationTables[static_cast<std::size_t>(n - 1)]);
    WorkArea& a = area_of(ctx, number(kScratchTables[static_cast<std::size_t>(n - 1)]));
    std::vector<int> index;
    for (const FieldSpec& f : stored.fields) {
      t.fields.emplace_back(f.name);
      index.push_back(a.field_index(f.name));
    }
    Status st = each_record(a, [&] {
      std::vector<Value> r;
      r.reserve(index.size());
      for (const int i : index) {
        if (i < 0) {
          r.emplace_back(std::string());
          continue;
        }
        Result<Value> v = a.get(i);
        if (!v) return v.status();
        r.push_back(std::move(*v));
      }
      // Every record belongs to this declaration, whatever the list left in
      // its key fields.
      r[0] = d.CPF;
      r[1] = d.ATV_EXTER;
      t.records.push_back(std::move(r));
      return Status::ok();
    });
    if (!st) return st;
  }

  const bool abroad = d.abroad();
  for (const char* name : {"NOMECONTR", "ESTATUS", "I5_09", "I6_10", "DIRDOIR", "SO_TOTAL"}) {
    Result<Value> v = stored_value(register_row(), d, name);
    if (!v) return v.status();
    j.register_values.emplace_back(name, *v);
  }
  for (const char* group : {"TRIB", "NTRIB", "PREJU", "DIVAD", "DIVPG"}) {
    const std::string name = std::string(group) + (abroad ? "_EX" : "_BR");
    Result<Value> v = stored_value(register_row(), d, name);
    if (!v) return v.status();
    j.register_values.emplace_back(name, *v);
  }
  j.register_new_row.emplace_back("CPF", Value{d.CPF});
  j.register_new_row.emplace_back("ATV_EXTER", Value{d.ATV_EXTER});
  return j;
}

}  // namespace

Status each_record(WorkArea& area, const std::function<Status()>& visit) {
  if (!area.used()) return Status::ok();
  const std::uint32_t at = area.recno();
  Result<std::uint32_t> count = area.reccount();
  if (!count) return count.status();
  Status st;
  for (std::uint32_t n = 1; st && n <= *count; ++n) {
    st = area.go_to(n);
    if (!st) break;
    Result<bool> gone = area.deleted();
    if (!gone) return gone.status();
    if (!*gone) st = visit();
  }
  if (Status back = area.go_to(at); st && !back) return back;
  return st;
}

Result<bool> register_has(Context& ctx, const std::string& cpf) {
  if (Status st = ensure_register(ctx); !st) return st;
  return seek_register(ctx, cpf);
}

StorageResult replay_journals(Context& ctx, const SaveProbe& probe) {
  if (MoveResult m = replay_taxpayer_moves(ctx, ctx.folders.LOCARQ); !m.ok())
    return {m.outcome == MoveOutcome::kHeld ? StorageOutcome::kHeld : StorageOutcome::kFailed, m.why, m.table};
  auto& files = ctx.engine.files();
  Result<std::vector<PendingJournal>> pending = pending_journals(files, os_path(ctx.folders.LOCARQ));
  if (!pending) return failed(pending.status());
  if (pending->empty()) return {};
  if (Status st = ensure_register(ctx); !st) return failed(st, "ZEP909");
  if (StorageResult r = open_declaration_tables(ctx, Hold::kExclusive); !r.ok()) return r;
  for (PendingJournal& p : *pending) {
    JournalPlan plan;
    StorageResult r = plan_journal(ctx, p.journal, plan);
    if (r.ok()) r = apply_journal(ctx, p.journal, plan, probe);
    if (!r.ok()) {
      close_declaration_tables(ctx);
      return r;
    }
    if (Status st = p.held.remove(); !st) {
      close_declaration_tables(ctx);
      return failed(st);
    }
  }
  close_declaration_tables(ctx);
  return {};
}

StorageResult open_scratch_tables(Context& ctx) {
  for (Table t : kScratchTables) {
    if (StoreStatus s = open_layout(ctx, layout_of(t), true); !s) {
      if (s.held_elsewhere()) return scratch_held(ctx, t, s.why());
      return failed(s.why(), s.file());
    }
  }
  return {};
}

StorageResult load_declaration(Context& ctx, compute::Declaration& d, const LoadOptions& options, bool* found) {
  if (StorageResult r = replay_journals(ctx); !r.ok()) return r;
  if (Status st = ensure_register(ctx); !st) return failed(st, "ZEP909");
  if (StorageResult r = open_declaration_tables(ctx, Hold::kFileLock); !r.ok()) return r;
  const std::string key = d.CPF + d.ATV_EXTER;
  StorageResult result;
  const auto fail = [&](StorageResult r) {
    close_declaration_tables(ctx);
    return r;
  };

  WorkArea& main = area_of(ctx, 1);
  Result<bool> has_main = seek_declaration(main, key);
  if (!has_main) return fail(failed(has_main.status(), "ZEP109"));
  if (found) *found = *has_main;
  d.TEM_USO = Decimal();
  if (*has_main)
    if (Status st = main_record().load(main, d, Absent::kLeft); !st) return fail(failed(st, "ZEP109"));
  if (options.existing) {
    Result<bool> row = seek_register(ctx, d.CPF);
    if (!row) return fail(failed(row.status(), "ZEP909"));
    if (*row)
      if (Status st = register_row().load(area_of(ctx, kRegisterArea), d, Absent::kLeft); !st)
        return fail(failed(st, "ZEP909"));
  }

  if (options.take_over) {
    close_declaration_tables(ctx);
    if (StorageResult r = open_scratch_tables(ctx); !r.ok()) return r;
    if (options.table_loaded)
      for (int n = 1; n <= 6; ++n) options.table_loaded(n);
  } else {
    for (std::size_t n = 0; n < 6; ++n) {
      WorkArea& source = area_of(ctx, number(kDeclarationTables[n]));
      Result<bool> any = seek_declaration(source, key);
      if (!any) return fail(failed(any.status(), source.alias()));
      if (StorageResult r = copy_into_scratch(ctx, source, *any, key, kScratchTables[n]); !r.ok()) return fail(r);
      if (options.table_loaded) options.table_loaded(static_cast<int>(n) + 1);
    }
    close_declaration_tables(ctx);
  }
  ScratchLists lists(ctx.engine.area(number(Table::kPra2)), ctx.engine.area(number(Table::kPra4)),
                     ctx.engine.area(number(Table::kPra5)));
  if (Status st = compute::recompute_after_loading(d, lists); !st) return failed(st);
  return {};
}

StorageResult save_declaration(Context& ctx, compute::Declaration& d, const SaveProbe& probe) {
  ScratchLists lists(ctx.engine.area(number(Table::kPra2)), ctx.engine.area(number(Table::kPra4)),
                     ctx.engine.area(number(Table::kPra5)));
  if (Status st = compute::recompute_all(d, lists); !st) return failed(st);
  if (Status st = compute::set_register_results(d, lists); !st) return failed(st);
  if (Status st = compute::check_before_save(d); !st) return {StorageOutcome::kRefused, st, {}};
  Result<SaveJournal> journal = build_journal(ctx, d);
  if (!journal) {
    if (journal.status().code() == runtime::StatusCode::kInvalid) return {StorageOutcome::kRefused, journal.status(), {}};
    return failed(journal.status());
  }

  if (StorageResult r = replay_journals(ctx); !r.ok()) return r;
  if (Status st = ensure_register(ctx); !st) return failed(st, "ZEP909");
  if (StorageResult r = open_declaration_tables(ctx, Hold::kFileLock); !r.ok()) return r;
  ctx.engine.select(kRegisterArea);
  Result<bool> row = seek_register(ctx, d.CPF);
  if (!row) {
    close_declaration_tables(ctx);
    return failed(row.status(), "ZEP909");
  }
  // The register row is held before anything is written: its lock, or for a
  // new taxpayer the register's, so that the row can surely be added.
  if (Status st = *row ? lock_record(ctx, 5) : lock_file(ctx, 5); !st) {
    close_declaration_tables(ctx);
    return held(st, "ZEP909");
  }
  JournalPlan plan;
  if (StorageResult r = plan_journal(ctx, *journal, plan); !r.ok()) {
    note_unmended(ctx, area_of(ctx, kRegisterArea).unlock(), "register lock let go: the save stopped before writing");
    close_declaration_tables(ctx);
    return r;
  }
  if (plan.nothing_to_do()) {  // stored as it stands: nothing to write
    note_unmended(ctx, area_of(ctx, kRegisterArea).unlock(), "register lock let go: the save had nothing to write");
    close_declaration_tables(ctx);
    return {};
  }
  auto& files = ctx.engine.files();
  const std::string folder = os_path(ctx.folders.LOCARQ);
  Result<HeldJournal> written = HeldJournal::write(files, folder, journal_path(folder, ctx.folders.NUSU), *journal);
  if (!written) {
    note_unmended(ctx, area_of(ctx, kRegisterArea).unlock(), "register lock let go: the save's journal was not written");
    close_declaration_tables(ctx);
    return failed(written.status());
  }
  if (probe) probe(SaveStep::kJournalWritten, 0);
  StorageResult r = apply_journal(ctx, *journal, plan, probe);
  if (!r.ok()) {  // the journal stays: the next replay, by anyone, finishes this save
    close_declaration_tables(ctx);
    return r;
  }
  // Invariant (4): emptied before the locks go, so that no later save of
  // another workstation can be undone by this journal.
  Status st = written->remove();
  close_declaration_tables(ctx);
  if (!st) return failed(st);
  if (probe) probe(SaveStep::kJournalRemoved, 0);
  return {};
}

StorageResult hold_declaration_tables(Context& ctx) {
  if (StorageResult r = replay_journals(ctx); !r.ok()) return r;
  return open_declaration_tables(ctx, Hold::kFileLock);
}

void release_declaration_tables(Context& ctx) { close_declaration_tables(ctx); }

}  // namespace zep
