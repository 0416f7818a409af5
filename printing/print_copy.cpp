/*
 * Reads one taxpayer's declaration for one location from the six declaration tables into a
 * PrintedDeclaration for printing. INIC_IMPR opens any source table not yet in use and takes all
 * six file locks through lock_sources. If a save journal is pending, it replays the journal and
 * starts over. It then reads the main record through read_main and the five lists through
 * read_lists; both walk records with each_of_key, which seeks the CPF plus location key in order 1
 * and stops at the first record whose key differs. Every return after the locks are taken releases
 * them, while the tables stay open for the next taxpayer until close_print_sources.
 */
#include "printing/print_copy.h"

#include <algorithm>
#include <array>

#include "common/diagnostics.h"
#include "declaration/journal.h"
#include "runtime/table/table.h"
#include "store/access.h"
#include "store/tables.h"

namespace zep {
namespace {

using runtime::Result;
using runtime::Status;
using runtime::Value;
using runtime::table::WorkArea;

// The order in which tables are opened, locked and unlocked; lock_sources stops at the first table
// it cannot lock, so the result names that table even when later ones are free.
constexpr std::array<Table, 6> kSources = {Table::kZep109, Table::kZep209, Table::kZep309,
                                           Table::kZep409, Table::kZep509, Table::kZep609};

// A kFailed result carrying the status and the alias of the table it concerns.
StorageResult failed(Status why, std::string table) {
  return {StorageOutcome::kFailed, std::move(why), std::move(table)};
}

// Each Table maps through number() to a fixed work area of the context's engine, so the same area
// is reused across calls and taxpayers.
WorkArea& area_of(Context& ctx, Table t) { return ctx.engine.area(number(t)); }

// Each open table that holds a lock gets its own unlock attempt; a failing unlock is noted and the
// loop goes on, and tables open but not locked are skipped.
void unlock_all(Context& ctx) {
  for (Table t : kSources) {
    WorkArea& a = area_of(ctx, t);
    if (a.used() && a.holds_file_lock())
      if (Status st = a.unlock(); !st) note_failure(ctx, st);
  }
}

// Tables left in use by an earlier taxpayer are kept as they are; the first table that cannot be
// opened ends the loop, answering kHeld when the store reports another holder and kFailed
// otherwise, with the table's base name.
StorageResult open_sources(Context& ctx) {
  for (Table t : kSources) {
    if (area_of(ctx, t).used()) continue;
    if (StoreStatus s = open_layout(ctx, layout_of(t), false); !s) return {s.held_elsewhere() ? StorageOutcome::kHeld : StorageOutcome::kFailed, s.why(), layout_of(t).base};
  }
  return {};
}

// Invariant (1): all six under their file locks, or none.
StorageResult lock_sources(Context& ctx) {
  // On the first table whose lock errors or answers false, every lock taken so far is released
  // before returning, which is what keeps invariant (1).
  for (Table t : kSources) {
    // An error value becomes kFailed; a false value means another holder has the lock and becomes
    // kHeld.
    Result<bool> mine = area_of(ctx, t).lock_file();
    if (!mine || !*mine) {
      unlock_all(ctx);
      const std::string alias = layout_of(t).base;
      if (!mine) return failed(mine.status(), alias);
      return {StorageOutcome::kHeld, Status::locked(alias + ": held by another workstation"), alias};
    }
  }
  return {};
}

// A non-text value becomes blanks, and the string is padded with spaces or cut to width; for
// example "SITIO A" at width 60 is 7 letters followed by 53 blanks.
std::string text(const Value& v, std::size_t width) {
  std::string t = runtime::is_text(v) ? std::get<std::string>(v) : std::string();
  t.resize(width, ' ');
  return t;
}
// Non-numbers give a default-constructed Decimal; numbers go through from_double.
Decimal amount(const Value& v) { return runtime::is_number(v) ? Decimal::from_double(std::get<double>(v)) : Decimal(); }
// The int cast truncates toward zero, so 2.9 reads as 2; non-numbers read as 0.
int whole(const Value& v) { return runtime::is_number(v) ? static_cast<int>(std::get<double>(v)) : 0; }

// The current record's fields by name; a missing field reads as blank, and
// the first failure to read is kept for status().
class Row {
 public:
  // Holds a reference, so each lookup reads whatever record the area is on at that moment; a Row
  // must not outlive its area.
  explicit Row(WorkArea& area) : area_(area) {}
  // The field index is looked up by name on every call. An unknown name gives blank text without
  // touching status_, and a read error gives blank text and is kept only if no earlier error was.
  Value operator[](std::string_view name) {
    const int i = area_.field_index(name);
    if (i < 0) return Value{std::string()};
    Result<Value> v = area_.get(i);
    if (!v) {
      if (status_.is_ok()) status_ = v.status();
      return Value{std::string()};
    }
    return *v;
  }
  const Status& status() const { return status_; }

 private:
  WorkArea& area_;
  // Starts OK and afterwards holds only the first read error.
  Status status_;
};

// Visits the records of the declaration key in the area's first order.
template <typename Visit>
Status each_of_key(WorkArea& area, const std::string& cpf, const std::string& location, Visit visit) {
  // Order 1 is set on every call because the area is shared; the seek key is the CPF directly
  // followed by the one-character location.
  if (Status st = area.set_order(1); !st) return st;
  Result<bool> found = area.seek(Value{cpf + location});
  if (!found) return found.status();
  // A failed seek visits nothing, so a taxpayer without records leaves the lists empty. The walk
  // ends at end of file or at a different key, which relies on order 1 keeping each key's records
  // together.
  while (*found && !area.eof()) {
    Row row(area);
    // The padded fields are compared, so the cpf passed in must be 11 characters and the location
    // one character for any record to match.
    if (text(row["CPF"], 11) != cpf || text(row["ATV_EXTER"], 1) != location) break;
    visit(row);
    // A read error in visit only ends the walk after visit has already used blanks for the failing
    // fields.
    if (!row.status()) return row.status();
    if (Status st = area.skip(1); !st) return st;
  }
  return Status::ok();
}

// For each main-record field listed by declaration_fields, type 'C' gives padded text of the
// field's width, 'L' gives true only for a logical true, and any other type gives a Decimal. If
// several records match, the last one read wins; with none, out.main keeps the values INIC_IMPR
// reset it to.
Status read_main(WorkArea& area, PrintedDeclaration& out) {
  return each_of_key(area, out.CPF, out.ATV_EXTER, [&](Row& row) {
    for (const compute::FieldInfo& f : compute::declaration_fields()) {
      if (f.record != compute::Record::kMain) continue;
      const Value v = row[f.name];
      compute::FieldValue value;
      if (f.type == 'C') value = text(v, static_cast<std::size_t>(f.width));
      else if (f.type == 'L') value = runtime::is_logical(v) && std::get<bool>(v);
      else value = amount(v);
      (void)compute::set_field(out.main, compute::Record::kMain, f.name, value);
    }
  });
}

// Reads the five list tables in turn, each filtered by the same key. The first failure returns at
// once, and the lists read before it stay filled. Properties, entries and notes keep the order-1
// sequence, while assets and debts are sorted afterwards.
Status read_lists(Context& ctx, PrintedDeclaration& out) {
  const std::string& cpf = out.CPF;
  const std::string& at = out.ATV_EXTER;
  if (Status st = each_of_key(area_of(ctx, Table::kZep209), cpf, at, [&](Row& r) {
        out.properties.push_back({.ATV_EXTER = text(r["ATV_EXTER"], 1), .I2_01 = text(r["I2_01"], 60),
                                  .I2_02 = amount(r["I2_02"]), .I2_03 = text(r["I2_03"], 8),
                                  .I2_04 = amount(r["I2_04"]), .I2_05 = whole(r["I2_05"]),
                                  .I2_06 = text(r["I2_06"], 55), .I2_07 = whole(r["I2_07"]),
                                  .CODPAIS = text(r["CODPAIS"], 3), .RECEXT = amount(r["RECEXT"]),
                                  .DESEXT = amount(r["DESEXT"]), .RESUS = amount(r["RESUS"])});
      });
      !st)
    return st;
  if (Status st = each_of_key(area_of(ctx, Table::kZep309), cpf, at, [&](Row& r) {
        out.assets.push_back({.CODIGO = whole(r["CODIGO"]), .I8_0 = whole(r["I8_0"]), .I8_1 = text(r["I8_1"], 512),
                              .I8_2 = amount(r["I8_2"])});
      });
      !st)
    return st;
  if (Status st = each_of_key(area_of(ctx, Table::kZep409), cpf, at, [&](Row& r) {
        out.debts.push_back({.I9_0 = whole(r["I9_0"]), .I9_1 = text(r["I9_1"], 250), .I9_2 = amount(r["I9_2"]),
                             .I9_3 = amount(r["I9_3"]), .I9_4 = amount(r["I9_4"])});
      });
      !st)
    return st;
  if (Status st = each_of_key(area_of(ctx, Table::kZep509), cpf, at, [&](Row& r) {
        // A DT_LC that is not a date gives a default Date.
        const Value date = r["DT_LC"];
        out.entries.push_back({.DT_LC = runtime::is_date(date) ? std::get<runtime::Date>(date) : runtime::Date{},
                               .DESCR = text(r["DESCR"], 41), .VALOR = amount(r["VALOR"]),
                               .NROIMO = whole(r["NROIMO"]), .TIPOCR = text(r["TIPOCR"], 1)});
      });
      !st)
    return st;
  if (Status st = each_of_key(area_of(ctx, Table::kZep609), cpf, at,
                              [&](Row& r) { out.notes.push_back(text(r["OBSERV"], 60)); });
      !st)
    return st;
  // The lists' own orders (the scratch copies' indexes): assets by I8_0,
  // debts by I9_0, the cash book by date (its index already is).
  std::stable_sort(out.assets.begin(), out.assets.end(),
                   [](const PrintedAsset& a, const PrintedAsset& b) { return a.I8_0 < b.I8_0; });
  // stable_sort keeps record order among equal keys, so two debts numbered 1 stay in the order
  // they were read.
  std::stable_sort(out.debts.begin(), out.debts.end(),
                   [](const PrintedDebt& a, const PrintedDebt& b) { return a.I9_0 < b.I9_0; });
  return Status::ok();
}

// TABPAIS's names of the properties' countries; a table that cannot be
// opened leaves them blank.
void read_countries(Context& ctx, PrintedDeclaration& out) {
  // TABPAIS is opened here on first need and closed only by close_print_sources.
  WorkArea& tab = area_of(ctx, Table::kTabpais);
  if (!tab.used()) {
    if (StoreStatus s = open_layout(ctx, layout_of(Table::kTabpais), false); !s) return;
  }
  for (const PrintedProperty& p : out.properties) {
    // Only properties marked "X" with a non-blank country code are looked up, and each code only
    // once, so two properties in one country add a single pair.
    if (p.ATV_EXTER != "X" || p.CODPAIS.find_first_not_of(' ') == std::string::npos) continue;
    if (std::any_of(out.countries.begin(), out.countries.end(), [&](const auto& c) { return c.first == p.CODPAIS; }))
      continue;
    // A failure to set the order ends the whole lookup, keeping the names already found.
    if (Status st = tab.set_order(1); !st) return;
    Result<bool> found = tab.seek(Value{p.CODPAIS});
    // A code that is not in TABPAIS, or a failed seek, adds no pair for that code.
    if (!found || !*found) continue;
    Row row(tab);
    // The read status of this Row is not checked, so a failed read gives a blank 40-character
    // name.
    out.countries.emplace_back(p.CODPAIS, text(row["NOMPAIS"], 40));
  }
}

}  // namespace

// Keeps only the caller's NOMECONTR from out and resets everything else, so nothing from a
// previous taxpayer carries over.
StorageResult INIC_IMPR(Context& ctx, const std::string& cpf, const std::string& location, PrintedDeclaration& out) {
  const std::string name = out.NOMECONTR;
  out = PrintedDeclaration{};
  out.CPF = cpf;
  out.ATV_EXTER = location;
  out.NOMECONTR = name;
  out.main.CPF = cpf;
  out.main.ATV_EXTER = location;
  // At most two passes. When the first pass finds a pending journal, it releases the locks and
  // replays the journal. If the second pass still finds one, the call answers kHeld naming ZEP109
  // instead of looping.
  for (int attempt = 0;; ++attempt) {
    if (StorageResult r = open_sources(ctx); !r.ok()) return r;
    if (StorageResult r = lock_sources(ctx); !r.ok()) return r;
    // Invariant (2): a save that stopped half-way is finished first.
    Result<std::vector<PendingJournal>> pending = pending_journals(ctx.engine.files(), os_path(ctx.folders.LOCARQ));
    if (!pending) {
      unlock_all(ctx);
      return failed(pending.status(), "SALVA" + ctx.folders.NUSU + ".jnl");
    }
    if (pending->empty()) break;
    pending->clear();
    // The locks are released before the replay, and the next pass locks all six again from
    // scratch.
    unlock_all(ctx);
    if (attempt > 0) return {StorageOutcome::kHeld, Status::locked("a save journal is pending"), "ZEP109"};
    if (StorageResult r = replay_journals(ctx); !r.ok()) return r;
  }
  // The lists are read only if the main record was read without error, and the locks are dropped
  // before the country names, since TABPAIS is not one of the six tables.
  Status st = read_main(area_of(ctx, Table::kZep109), out);
  if (st) st = read_lists(ctx, out);
  unlock_all(ctx);
  if (!st) return failed(st, {});
  // Country names are read only for the abroad location.
  if (out.abroad()) read_countries(ctx, out);
  return {};
}

// Each close failure is noted and the loop goes on, so one failing area does not stop the others
// or TABPAIS from being closed.
void close_print_sources(Context& ctx) {
  for (Table t : kSources)
    if (StoreStatus s = close_area(ctx, number(t)); !s) note_failure(ctx, s.why());
  if (StoreStatus s = close_area(ctx, number(Table::kTabpais)); !s) note_failure(ctx, s.why());
}

}  // namespace zep
