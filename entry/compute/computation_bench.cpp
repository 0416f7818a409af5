// Recomputing an open declaration as the pages do on every field they leave:
// the cash book summed by month with each property's share (REND_RURAL
// refilled, cash-book mode), the debt totals, pages 2 and 3. A declaration
// of 50 properties, 5,000 cash-book entries and 40 debts, Brazil.
//
// The lists come from the terminal's scratch tables PRA_207, PRA_407 and
// PRA_507 on disk, read through the table engine (every list read again, or
// kept by CachedLists as the pages keep them), or from memory (the
// computation alone). peak_rss_MB is the process's whole peak.

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <random>

#include "entry/compute/computation.h"
#include "runtime/base/clock.h"
#include "runtime/table/internal/files.h"
#include "runtime/table/table.h"
#include "store/rows.h"
#include "store/tables.h"

namespace zep::compute {
namespace {

namespace fs = std::filesystem;
using runtime::Date;
using runtime::Status;
using runtime::Value;
using runtime::table::WorkArea;

constexpr int kProperties = 50;
constexpr int kEntries = 5000;
constexpr int kDebts = 40;

MemoryLists make_lists() {
  MemoryLists lists;
  std::mt19937 rng(2009);
  for (int i = 0; i < kProperties; ++i) {
    Property p;
    p.I2_04 = Decimal::from_units(static_cast<std::int64_t>(rng() % 10000) + 1, 2);  // 0.01 to 100 %
    lists.properties.push_back(p);
  }
  for (int i = 0; i < kEntries; ++i) {
    CashEntry e;
    if (i % 97 != 0) e.DT_LC = Date::from_ymd(2008, 1, 1).plus_days(static_cast<std::int64_t>(rng() % 366));
    e.VALOR = Decimal::from_units(static_cast<std::int64_t>(rng() % 100000000), 2);
    e.NROIMO = static_cast<int>(rng() % (kProperties + 2));  // 0 and one past the end count at 100 %
    e.TIPOCR = (rng() & 1) ? 'C' : 'D';
    lists.cash_book.push_back(e);
  }
  for (int i = 0; i < kDebts; ++i)
    lists.debts.push_back({Decimal::from_units(rng() % 1000000, 2), Decimal::from_units(rng() % 1000000, 2),
                           Decimal::from_units(rng() % 1000000, 2)});
  return lists;
}

double peak_rss_mb() {
  struct rusage ru {};
  getrusage(RUSAGE_SELF, &ru);
  return static_cast<double>(ru.ru_maxrss) / 1024;
}

void BM_RecomputeInMemory(benchmark::State& state) {
  const MemoryLists lists = make_lists();
  Declaration d;
  d.SO_TOTAL = false;
  for (auto _ : state) {
    if (Status st = recompute_all(d, lists); !st) state.SkipWithError(st.message().c_str());
    benchmark::DoNotOptimize(d.I6_10);
  }
  state.counters["peak_rss_MB"] = peak_rss_mb();
}
BENCHMARK(BM_RecomputeInMemory)->Unit(benchmark::kMicrosecond);

// --- The same lists in this terminal's scratch tables.

// Reads the scratch tables of the open declaration (all their records are
// the declaration's), keeping each table's current record.
class ScratchLists final : public DeclarationLists {
 public:
  ScratchLists(WorkArea& properties, WorkArea& debts, WorkArea& cash_book)
      : properties_(properties), debts_(debts), cash_book_(cash_book) {}

  Status each_property(const std::function<void(const Property&)>& visit) const override {
    const int share = properties_.field_index("I2_04");
    return walk(properties_, [&] {
      Property p;
      p.I2_04 = number(properties_, share);
      visit(p);
    });
  }
  Status each_cash_entry(const std::function<void(const CashEntry&)>& visit) const override {
    const int date = cash_book_.field_index("DT_LC"), valor = cash_book_.field_index("VALOR");
    const int nroimo = cash_book_.field_index("NROIMO"), tipocr = cash_book_.field_index("TIPOCR");
    return walk(cash_book_, [&] {
      CashEntry e;
      runtime::Result<Value> dt = cash_book_.get(date);
      if (dt && runtime::is_date(*dt)) e.DT_LC = std::get<Date>(*dt);
      e.VALOR = number(cash_book_, valor);
      e.NROIMO = static_cast<int>(number(cash_book_, nroimo).to_double());
      runtime::Result<Value> t = cash_book_.get(tipocr);
      if (t && runtime::is_text(*t) && !std::get<std::string>(*t).empty()) e.TIPOCR = std::get<std::string>(*t)[0];
      visit(e);
    });
  }
  Status each_debt(const std::function<void(const Debt&)>& visit) const override {
    const int a = debts_.field_index("I9_2"), b = debts_.field_index("I9_3"), c = debts_.field_index("I9_4");
    return walk(debts_, [&] { visit({number(debts_, a), number(debts_, b), number(debts_, c)}); });
  }

 private:
  static Decimal number(WorkArea& area, int field) {
    runtime::Result<Value> v = area.get(field);
    return v && runtime::is_number(*v) ? Decimal::from_double(std::get<double>(*v)) : Decimal();
  }
  static Status walk(WorkArea& area, const std::function<void()>& each) {
    const std::uint32_t at = area.recno();
    if (Status st = area.go_top(); !st) return st;
    while (!area.eof()) {
      each();
      if (Status st = area.skip(); !st) return st;
    }
    return area.go_to(at);
  }

  WorkArea& properties_;
  WorkArea& debts_;
  WorkArea& cash_book_;
};

Status put_number(WorkArea& a, const char* field, Decimal v) { return a.put(field, Value(v.to_double())); }

// Writes the lists into PRA_2<nn>, PRA_4<nn> and PRA_5<nn> of `dir`, opened
// exclusively in areas 12, 14 and 15 as while a declaration is open.
Status write_scratch_tables(runtime::table::Engine& engine, const fs::path& dir, const MemoryLists& lists) {
  const std::pair<int, const char*> tables[] = {{12, "PRA_207"}, {14, "PRA_407"}, {15, "PRA_507"}};
  for (const auto& [number, base] : tables) {
    const std::string path = (dir / (std::string(base) + ".dbf")).string();
    if (Status st = engine.create_table(path, field_list(*find_layout(number))); !st) return st;
    if (Status st = engine.area(number).use(path, {true, false, ""}); !st) return st;
  }
  WorkArea& props = engine.area(12);
  for (const Property& p : lists.properties) {
    if (Status st = props.append_blank(); !st) return st;
    if (Status st = put_number(props, "I2_04", p.I2_04); !st) return st;
  }
  WorkArea& debts = engine.area(14);
  for (const Debt& d : lists.debts) {
    if (Status st = debts.append_blank(); !st) return st;
    for (const auto& [field, v] : {std::pair{"I9_2", d.I9_2}, std::pair{"I9_3", d.I9_3}, std::pair{"I9_4", d.I9_4}})
      if (Status st = put_number(debts, field, v); !st) return st;
  }
  WorkArea& book = engine.area(15);
  for (const CashEntry& e : lists.cash_book) {
    if (Status st = book.append_blank(); !st) return st;
    Status st = book.put("DT_LC", Value(e.DT_LC));
    if (st) st = put_number(book, "VALOR", e.VALOR);
    if (st) st = book.put("NROIMO", Value(static_cast<double>(e.NROIMO)));
    if (st) st = book.put("TIPOCR", Value(std::string(1, e.TIPOCR)));
    if (!st) return st;
  }
  for (int n : {12, 14, 15})
    if (Status st = engine.area(n).commit(); !st) return st;
  return Status::ok();
}

// How the pages read the lists: every list read again (cold), the lists kept
// in memory as on leaving a page-3 field, or the cash book read again after
// one of its entries was edited.
enum class Reading { kCold, kCached, kCashBookEdited };

void recompute_from_scratch_tables(benchmark::State& state, Reading reading) {
  const fs::path dir = fs::temp_directory_path() / ("zep_compute_bench_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  runtime::FixedClock clock(Date::from_ymd(2009, 4, 1), 36000);
  const MemoryLists lists = make_lists();
  Declaration from_disk, in_memory;
  from_disk.SO_TOTAL = in_memory.SO_TOTAL = false;
  {
    runtime::table::Engine engine(runtime::table::posix_files(), clock);
    if (Status st = write_scratch_tables(engine, dir, lists); !st) {
      state.SkipWithError(st.message().c_str());
    } else {
      ScratchLists scratch(engine.area(12), engine.area(14), engine.area(15));
      CachedLists cached(scratch);
      const DeclarationLists& source = reading == Reading::kCold ? static_cast<const DeclarationLists&>(scratch) : cached;
      if (Status st = recompute_all(from_disk, source); !st) state.SkipWithError(st.message().c_str());
      for (auto _ : state) {
        if (reading == Reading::kCashBookEdited) cached.changed(CachedLists::List::kCashBook);
        if (Status st = recompute_all(from_disk, source); !st) state.SkipWithError(st.message().c_str());
        benchmark::DoNotOptimize(from_disk.I6_10);
      }
      // Disk and memory give the same declaration to the last digit.
      if (Status st = recompute_all(in_memory, lists); !st) state.SkipWithError(st.message().c_str());
      if (from_disk.sums.TRECRUR != in_memory.sums.TRECRUR || from_disk.I6_10 != in_memory.I6_10)
        state.SkipWithError("the scratch tables gave other sums than the same lists in memory");
    }
    (void)engine.close_all();
  }
  fs::remove_all(dir);
  state.counters["peak_rss_MB"] = peak_rss_mb();
}

void BM_RecomputeFromScratchTablesCold(benchmark::State& state) {
  recompute_from_scratch_tables(state, Reading::kCold);
}
BENCHMARK(BM_RecomputeFromScratchTablesCold)->Unit(benchmark::kMicrosecond);

void BM_RecomputeOnLeavingAField(benchmark::State& state) { recompute_from_scratch_tables(state, Reading::kCached); }
BENCHMARK(BM_RecomputeOnLeavingAField)->Unit(benchmark::kMicrosecond);

void BM_RecomputeAfterACashBookEdit(benchmark::State& state) {
  recompute_from_scratch_tables(state, Reading::kCashBookEdited);
}
BENCHMARK(BM_RecomputeAfterACashBookEdit)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace zep::compute
