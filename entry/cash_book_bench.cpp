// Speed of the cash book of a busy declaration: 5,000 entries in the
// scratch table on disk, opened from page 2 and worked through EDITA's key
// loop on the headless back-end. Each figure is what the user waits for:
// from a key (or the opening) until the program waits for the next key.
//
// The month sums are page 2's (SOMA_RUR); until they are linked in, the
// hook stands in for them: on opening it walks every entry once and adds
// VALOR into its month, after a change it moves the one entry's month.

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <filesystem>

#include "common/bench_setup.h"
#include "common/context.h"
#include "entry/EDITRUR.h"
#include "runtime/base/clock.h"
#include "runtime/table/internal/posix_files.h"
#include "runtime/table/table.h"
#include "runtime/terminal/headless_backend.h"
#include "store/rows.h"
#include "store/tables.h"

namespace zep {
namespace {

namespace fs = std::filesystem;
using bench_support::must;
using runtime::Date;
using runtime::Value;
using runtime::keys::Key;
using runtime::keys::KeyCode;
using runtime::table::WorkArea;

constexpr int kEntries = 5000;

const fs::path& folder() {
  static const fs::path dir = [] {
    fs::path d = fs::temp_directory_path() / ("zep_editrur_bench_" + std::to_string(::getpid()));
    fs::create_directories(d);
    return d;
  }();
  return dir;
}
struct Cleanup {
  ~Cleanup() { fs::remove_all(folder()); }
} cleanup;

std::string table_path() { return (folder() / "PRA_507").string(); }

struct Bench {
  runtime::FixedClock clock{Date::from_ymd(2009, 4, 30), 36000};
  runtime::terminal::HeadlessBackend backend{&clock};
  runtime::terminal::Console console{backend, clock};
  runtime::table::Engine engine{runtime::table::posix_files(), clock};
  Context ctx{console, clock, engine};
  ListServices services;
  std::array<double, 24> months{};
  int sums = 0;
  WorkArea& cash = engine.area(15);

  explicit Bench(bool summed) {
    ctx.folders.NUSU = "07";
    ctx.declaration.CPF = "11144477735";
    ctx.declaration.CTIPOATV = " ";
    ctx.folders.LOCTRAB = folder().string() + "/";
    make();
    if (summed) services.cash_book_changed = [this](const CashBookChange& c) { sum_months(c); };
  }
  // The scratch cash book with its "cpf" order, built once per process.
  void make() {
    static bool made = false;
    if (!made) {
      made = true;
      must(engine.create_table(table_path(), field_list(*find_layout(15))), "create the scratch cash book");
      must(cash.use(table_path(), {true, false, ""}), "open the scratch cash book");
      for (int i = 0; i < kEntries; ++i) {
        must(cash.append_blank(), "append an entry");
        must(cash.put("CPF", Value(ctx.declaration.CPF)), "write CPF");
        must(cash.put("ATV_EXTER", Value(ctx.declaration.CTIPOATV)), "write ATV_EXTER");
        must(cash.put("DT_LC", Value(Date::from_ymd(2008, 1, 1).plus_days(i % 366))), "write DT_LC");
        must(cash.put("DESCR", Value("Venda de bezerros lote " + std::to_string(i))), "write DESCR");
        must(cash.put("VALOR", Value(100.0 + i % 997)), "write VALOR");
        must(cash.put("NROIMO", Value(double(i % 3 + 1))), "write NROIMO");
        must(cash.put("TIPOCR", Value(std::string(i % 2 ? "C" : "D"))), "write TIPOCR");
      }
      must(cash.unlock(), "write the last entry");
      must(cash.close(), "close the scratch cash book");
    }
    must(cash.use(table_path(), {true, false, ""}), "open the scratch cash book");
    must(cash.index_on("cpf", table_path() + ".cdx"), "index the scratch cash book");
    must(cash.set_order(1), "set the cpf order");
    must(cash.go_top(), "go to the first entry");
    engine.select(15);
  }
  // A change of one entry moves its month's sum; anything else sums the
  // whole book again.
  void sum_months(const CashBookChange& c) {
    ++sums;
    if (c.before || c.after) {
      if (c.before) add(*c.before, -1);
      if (c.after) add(*c.after, +1);
      return;
    }
    months.fill(0);
    const int order = cash.order();
    (void)cash.set_order(0);
    for (auto s = cash.go_top(); s && !cash.eof(); s = cash.skip(1)) {
      const std::string type = field_text(cash, "TIPOCR");
      add({std::get<Date>(*cash.get("DT_LC")), field_number(cash, "VALOR"), 0, type.empty() ? ' ' : type[0]}, +1);
    }
    (void)cash.set_order(order);
  }
  void add(const CashEntry& e, int sign) {
    if (!e.date.empty()) months[static_cast<std::size_t>((e.date.month() - 1) * 2 + (e.type == 'C' ? 0 : 1))] += sign * e.value;
  }
  bool ready(benchmark::State& state) {
    auto n = cash.reccount();
    if (n && *n == kEntries) return true;
    state.SkipWithError("the 5,000-entry cash book could not be made");
    return false;
  }
  // Runs the list once per iteration with keys given one at a time when the
  // program waits for one, as a user types them (a message throws away
  // type-ahead). The time measured runs from the key at `timed` (kOpening:
  // from the call) to the program's next wait for a key: what the user waits
  // for. typed: the position of a digit that changes from run to run, so
  // that every run writes a new value.
  static constexpr int kOpening = -1;
  void visit(benchmark::State& state, std::initializer_list<Key> keys, int timed, int typed = -1) {
    if (!ready(state)) return;
    EditaOptions o;
    o.cash_type = 'C';
    std::vector<Key> script(keys);
    script.push_back(Key::plain(KeyCode::kEsc));
    using Clock = std::chrono::steady_clock;
    std::size_t next = 0;
    Clock::time_point from, to;
    bool timing = false;
    backend.on_empty([&](runtime::terminal::HeadlessBackend& b) {
      if (timing) {
        to = Clock::now();
        timing = false;
      }
      if (next >= script.size()) return;
      if (static_cast<int>(next) == timed) {
        timing = true;
        from = Clock::now();
      }
      b.add(script[next++]);
    });
    int run = 0;
    for (auto _ : state) {
      (void)cash.go_top();
      next = 0;
      if (typed >= 0) script[static_cast<std::size_t>(typed)] = Key::character(static_cast<std::uint8_t>('1' + run++ % 9));
      if (timed == kOpening) {
        timing = true;
        from = Clock::now();
      }
      benchmark::DoNotOptimize(EDITA(ctx, 5, services, o));
      state.SetIterationTime(std::chrono::duration<double>(to - from).count());
    }
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    state.counters["peak_rss_kB"] = static_cast<double>(u.ru_maxrss);
    state.counters["sums"] = benchmark::Counter(sums, benchmark::Counter::kAvgIterations);
  }
};

const Key kPgDn = Key::plain(KeyCode::kPgDn);
const Key kDown = Key::plain(KeyCode::kDown);
const Key kRight = Key::plain(KeyCode::kRight);
const Key kEnter = Key::plain(KeyCode::kEnter);

// Argument 1: with the month sums (the whole book summed on opening, one
// entry's month moved per change); 0: the list's own share.
void BM_CashBookOpen(benchmark::State& state) { Bench(state.range(0)).visit(state, {}, Bench::kOpening); }
void BM_CashBookScrollPage(benchmark::State& state) { Bench(state.range(0)).visit(state, {kPgDn}, 0); }
void BM_CashBookMoveToEnd(benchmark::State& state) {
  Bench(state.range(0)).visit(state, {Key::plain(KeyCode::kCtrlPgDn)}, 0);
}
void BM_CashBookOrderByValue(benchmark::State& state) {
  Bench(state.range(0)).visit(state, {kRight, kRight, Key::alt('O')}, 2);
}
// Alt-3 until the sum shows.
void BM_CashBookSubtotal(benchmark::State& state) {
  Bench(state.range(0)).visit(state, {kDown, Key::alt('2'), kPgDn, Key::alt('3'), kEnter}, 3);
}
// Enter leaving a cell with a new value: written, the sums moved, the list
// drawn again.
void BM_CashBookTypeValue(benchmark::State& state) {
  Bench(state.range(0)).visit(state, {kRight, kRight, kEnter, Key::character('1'), Key::character('2'), kEnter}, 5, 3);
}

BENCHMARK(BM_CashBookOpen)->Arg(0)->Arg(1)->UseManualTime()->Iterations(200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CashBookScrollPage)->Arg(0)->Arg(1)->UseManualTime()->Iterations(200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CashBookMoveToEnd)->Arg(0)->Arg(1)->UseManualTime()->Iterations(200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CashBookOrderByValue)->Arg(0)->Arg(1)->UseManualTime()->Iterations(200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CashBookSubtotal)->Arg(0)->Arg(1)->UseManualTime()->Iterations(200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CashBookTypeValue)->Arg(0)->Arg(1)->UseManualTime()->Iterations(200)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zep
