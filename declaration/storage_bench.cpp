// Loading and saving one declaration of 5,000 cash-book entries in a
// working folder of 10,000 taxpayers and 1,000,000 cash-book entries, from
// the files on disk, through the program's path (journal and syncs
// included). The folder is generated once per run under /tmp.

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "declaration/storage.h"
#include "runtime/table/table.h"
#include "runtime/terminal/console.h"
#include "runtime/terminal/headless_backend.h"
#include "store/ROTIRUR.h"
#include "store/access.h"
#include "store/rows.h"
#include "store/tables.h"

namespace zep {
namespace {

namespace fs = std::filesystem;
using runtime::Status;
using runtime::Value;
using runtime::table::WorkArea;

constexpr int kTaxpayers = 10'000;
constexpr int kCashEntries = 1'000'000;
constexpr int kOwnEntries = 5'000;  // the declaration loaded and saved
// The sizes of the generated folder: kTarget, 5,000, is the taxpayer whose declaration every
// benchmark loads and saves. It sits in the middle, so its cash-book entries lie between other
// taxpayers' entries.
constexpr int kTarget = kTaxpayers / 2;

// Keys are 11 digits, zero-padded, and grow with i, so CPF order follows i. For example, i = 5,000
// gives 10,185,000, written "00010185000", and the largest i, 9,999, still fits in 11 digits.
std::string cpf_of(int i) {
  char text[16];
  std::snprintf(text, sizeof text, "%011d", 10'000'000 + i * 37);
  return text;
}

// On Linux ru_maxrss counts kilobytes, so dividing by 1024 gives the process's peak resident size
// in megabytes.
double peak_rss_mb() {
  struct rusage ru {};
  getrusage(RUSAGE_SELF, &ru);
  return static_cast<double>(ru.ru_maxrss) / 1024;
}

// One workstation, terminal 01, on the folder, with its tmp/ scratch folder created when missing.
// ctx takes console, clock and engine, so they are declared before it, since members are built in
// declaration order.
struct Station {
  explicit Station(const std::string& folder) {
    ctx.folders.NUSU = "01";
    ctx.folders.LOCARQ = ctx.folders.ARQDEF = folder + "/";
    ctx.folders.LOCTRAB = folder + "/tmp/";
    fs::create_directories(ctx.folders.LOCTRAB);
  }
  runtime::SystemClock clock;
  runtime::terminal::HeadlessBackend backend{&clock};
  runtime::terminal::Console console{backend, clock};
  runtime::table::Engine engine{runtime::table::posix_files(), clock};
  Context ctx{console, clock, engine};
};

// Fills a declaration table in record order (no index yet: it is built once
// at the end by the first opening).
Status fill(Station& s, Table table, int rows, const std::function<Status(WorkArea&, int)>& row) {
  const TableLayout& layout = layout_of(table);
  const std::string path = s.ctx.folders.LOCARQ + layout.base + ".dbf";
  if (Status st = s.engine.create_table(path, field_list(layout)); !st) return st;
  // Area 60 lies outside the areas the storage code uses (1 to 6, 9 and 11 to 16). The table is
  // held exclusively for the bulk fill.
  WorkArea& a = s.engine.area(60);
  if (Status st = a.use(path, {.exclusive = true, .read_only = false, .alias = {}}); !st) return st;
  for (int i = 0; i < rows; ++i) {
    // Each row is a blank record appended and then filled by the callback; the first failing
    // Status stops the fill and is returned.
    if (Status st = a.append_blank(); !st) return st;
    if (Status st = row(a, i); !st) return st;
  }
  return a.close();
}

// The folder: each taxpayer has a main record and a register row; the
// target taxpayer has 5,000 cash-book entries, the others share the rest.
const std::string& folder() {
  // The folder is built once per process, on the first call, as a function-local static. The pid
  // in the name keeps concurrent runs apart, and remove_all clears whatever an earlier run with
  // the same pid left.
  static const std::string path = [] {
    const std::string dir = "/tmp/zep_declaration_bench_" + std::to_string(::getpid());
    fs::remove_all(dir);
    fs::create_directories(dir);
    const auto start = std::chrono::steady_clock::now();
    Station s(dir);
    Status st = fill(s, Table::kZep909, kTaxpayers, [](WorkArea& a, int i) {
      Status r = a.put("CPF", Value{cpf_of(i)});
      if (r) r = a.put("NOMECONTR", Value{"CONTRIBUINTE " + std::to_string(kTaxpayers - i)});
      if (r) r = a.put("ESTATUS", Value{2.0});
      return r;
    });
    if (st) st = fill(s, Table::kZep109, kTaxpayers, [](WorkArea& a, int i) {
      Status r = a.put("CPF", Value{cpf_of(i)});
      if (r) r = a.put("ATV_EXTER", Value{std::string(" ")});
      if (r) r = a.put("SO_TOTAL", Value{false});
      return r;
    });
    const int others = kCashEntries - kOwnEntries;
    if (st) st = fill(s, Table::kZep509, kCashEntries, [others](WorkArea& a, int i) {
      // Entries in key order: taxpayers before the target, the target's
      // 5,000, then the rest.
      const int before = others / 2;
      int who;
      // With others = 995,000 and before = 497,500, the divisor is 497,500 / 5,000 + 1 = 100. So
      // taxpayers 0 to 4,974 get 100 entries each and none reaches the target. The last branch
      // likewise gives taxpayers 5,001 to 9,975 100 entries each, since 497,500 / 4,999 + 1 = 100.
      if (i < before) who = i / (before / kTarget + 1);
      else if (i < before + kOwnEntries) who = kTarget;
      else who = kTarget + 1 + (i - before - kOwnEntries) / ((others - before) / (kTaxpayers - kTarget - 1) + 1);
      Status r = a.put("CPF", Value{cpf_of(who)});
      if (r) r = a.put("ATV_EXTER", Value{std::string(" ")});
      // The day, 1 + i % 28, is at most 28, a valid day in every month.
      if (r) r = a.put("DT_LC", Value{runtime::Date::from_ymd(2008, 1 + i % 12, 1 + i % 28)});
      if (r) r = a.put("DESCR", Value{std::string("VENDA DE GADO ") + std::to_string(i % 977)});
      if (r) r = a.put("VALOR", Value{static_cast<double>(i % 5000) + 0.25});
      if (r) r = a.put("NROIMO", Value{1.0});
      if (r) r = a.put("TIPOCR", Value{std::string(i % 3 ? "C" : "D")});
      return r;
    });
    // The first openings build the index files.
    for (Table t : {Table::kZep109, Table::kZep209, Table::kZep309, Table::kZep409, Table::kZep509, Table::kZep609,
                    Table::kZep909})
      if (st) st = open_layout(s.ctx, layout_of(t), false).why();
    (void)s.engine.close_all();
    // Without the folder no benchmark can run, so the process ends here.
    if (!st) {
      std::fprintf(stderr, "generating the folder failed: %s\n", st.message().c_str());
      std::exit(1);
    }
    std::fprintf(stderr, "folder of %d taxpayers and %d cash-book entries generated in %.1f s\n", kTaxpayers,
                 kCashEntries,
                 std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    // atexit takes a plain function pointer, so the lambda captures nothing and rebuilds the path
    // from the pid instead of using dir.
    std::atexit([] { fs::remove_all("/tmp/zep_declaration_bench_" + std::to_string(::getpid())); });
    return dir;
  }();
  return path;
}

compute::Declaration target() {
  compute::Declaration d;
  d.CPF = cpf_of(kTarget);
  return d;
}

void BM_LoadDeclaration(benchmark::State& state) {
  Station s(folder());
  // ABERTURA runs once, outside the timed loop; if it fails, the run is only marked as skipped.
  if (!ABERTURA(s.ctx, Table::kZep909)) state.SkipWithError("register");
  for (auto _ : state) {
    // A fresh Declaration each iteration, because load_declaration keeps the caller's values
    // wherever the tables give none.
    compute::Declaration d = target();
    StorageResult r = load_declaration(s.ctx, d, {.existing = true});
    if (!r.ok()) state.SkipWithError(r.why.message().c_str());
    // Keeps the computed I4_01 observed, so the compiler cannot drop the computation that the load
    // runs.
    benchmark::DoNotOptimize(d.I4_01);
  }
  // The scratch cash book must hold exactly the target's 5,000 entries; copying a wrong key range
  // would show up here.
  if (*s.engine.area(number(Table::kPra5)).reccount() != kOwnEntries) state.SkipWithError("wrong cash book");
  state.counters["peak_rss_MB"] = peak_rss_mb();
  (void)s.engine.close_all();
}
BENCHMARK(BM_LoadDeclaration)->Unit(benchmark::kMillisecond);

void BM_SaveDeclaration(benchmark::State& state) {
  Station s(folder());
  if (!ABERTURA(s.ctx, Table::kZep909)) state.SkipWithError("register");
  compute::Declaration d = target();
  if (StorageResult r = load_declaration(s.ctx, d, {.existing = true}); !r.ok()) state.SkipWithError("load");
  // ZEP_BENCH_STEPS=1 prints the time each step of a save is reached.
  const bool steps = std::getenv("ZEP_BENCH_STEPS") != nullptr;
  WorkArea& cash = s.engine.area(number(Table::kPra5));
  int edit = 0;
  for (auto _ : state) {
    // What the user did since the last save: one cash-book entry retyped.
    ++edit;
    // edit % 5,000 + 1 cycles through record numbers 2, 3, …, 5,000, 1, and so on. Each written
    // VALOR ends in .5 and differs from the last one written, so every save finds exactly one
    // changed entry to rewrite.
    if (!cash.go_to(static_cast<std::uint32_t>(edit % kOwnEntries + 1)) || !cash.put("VALOR", Value{edit + 0.5}))
      state.SkipWithError("edit");
    // Taken after the edit, so the probe reports times measured from the start of the save.
    const auto start = std::chrono::steady_clock::now();
    StorageResult r = save_declaration(s.ctx, d, [&](SaveStep step, int table) {
      // kRecordAppended fires once per appended record, so it is left out of the printout.
      if (!steps || step == SaveStep::kRecordAppended) return;
      std::fprintf(stderr, "step %d table %d at %.1f ms\n", static_cast<int>(step), table,
                   std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    });
    if (!r.ok()) state.SkipWithError(r.why.message().c_str());
  }
  state.counters["peak_rss_MB"] = peak_rss_mb();
  (void)s.engine.close_all();
}
BENCHMARK(BM_SaveDeclaration)->Unit(benchmark::kMillisecond);

// A save after the user typed 50 new cash-book entries: they are appended
// to ZEP509 under its file lock, with their keys.
void BM_SaveAfterTypingEntries(benchmark::State& state) {
  Station s(folder());
  if (!ABERTURA(s.ctx, Table::kZep909)) state.SkipWithError("register");
  compute::Declaration d = target();
  if (StorageResult r = load_declaration(s.ctx, d, {.existing = true}); !r.ok()) state.SkipWithError("load");
  WorkArea& cash = s.engine.area(number(Table::kPra5));
  int typed = 0;
  for (auto _ : state) {
    // Typing runs with the timer paused, so only the save of the 50 new entries is measured.
    state.PauseTiming();
    // typed keeps counting across iterations, so each batch brings new descriptions, values and
    // days (1 + typed % 28).
    for (int i = 0; i < 50; ++i, ++typed) {
      Status st = cash.append_blank();
      if (st) st = cash.put("CPF", Value{d.CPF});
      if (st) st = cash.put("ATV_EXTER", Value{std::string(" ")});
      if (st) st = cash.put("DT_LC", Value{runtime::Date::from_ymd(2008, 12, 1 + typed % 28)});
      if (st) st = cash.put("DESCR", Value{"DIGITADO " + std::to_string(typed)});
      if (st) st = cash.put("VALOR", Value{typed + 0.75});
      if (st) st = cash.put("TIPOCR", Value{std::string("C")});
      if (!st) state.SkipWithError("typing");
    }
    state.ResumeTiming();
    StorageResult r = save_declaration(s.ctx, d);
    if (!r.ok()) state.SkipWithError(r.why.message().c_str());
  }
  state.counters["peak_rss_MB"] = peak_rss_mb();
  (void)s.engine.close_all();
}
// A fixed 20 iterations, because each one adds 50 entries to the shared folder's ZEP509 (1,000 in
// all). Benchmarks that run after this one in the same process see those extra entries.
BENCHMARK(BM_SaveAfterTypingEntries)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_OpenCashBook(benchmark::State& state) {
  Station s(folder());
  for (auto _ : state) {
    // Arg 0 and Arg 1 reach open_layout's last argument, so opening the cash book of over
    // 1,000,000 records is timed both ways. Area 5 is closed after each opening, so every
    // iteration opens the table afresh.
    StoreStatus st = open_layout(s.ctx, layout_of(Table::kZep509), state.range(0) != 0);
    if (!st) state.SkipWithError("open");
    (void)s.engine.area(5).close();
  }
}
BENCHMARK(BM_OpenCashBook)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zep
