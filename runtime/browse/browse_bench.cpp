// Speed of a list of 5,000 rows on disk, as a cash book of a busy
// declaration: opening it (table, index, first page drawn), scrolling one
// page, and going to the last record, each through the key loop.

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>

#include "runtime/base/clock.h"
#include "runtime/browse/browse.h"
#include "runtime/table/internal/posix_files.h"
#include "runtime/terminal/headless_backend.h"

namespace runtime::browse {
namespace {

namespace fs = std::filesystem;
using keys::Key;
using keys::KeyCode;
using table::FieldDesc;
using table::FieldType;

// Both the table build and ready() use this count, so a table that is short of rows makes the
// benchmark skip rather than time a smaller list.
constexpr int kRows = 5000;

// The casts narrow without any check, so len must fit in 16 bits and dec in 8 bits.
FieldDesc field(const char* name, FieldType type, int len, int dec = 0) {
  FieldDesc f;
  f.name = name;
  f.type = type;
  f.length = static_cast<std::uint16_t>(len);
  f.decimals = static_cast<std::uint8_t>(dec);
  return f;
}

// The engine, the backend and the console all read this one clock, which is built once, so every
// run sees the same fixed time and not the wall clock.
FixedClock& clock() {
  static FixedClock c(Date::from_ymd(2009, 3, 2), 36000);
  return c;
}

// The directory is made once per process. Its name carries the process id, so two runs at the same
// time never share the files.
const fs::path& folder() {
  static const fs::path dir = [] {
    fs::path d = fs::temp_directory_path() / ("zep_browse_bench_" + std::to_string(::getpid()));
    fs::create_directories(d);
    return d;
  }();
  return dir;
}
// The destructor of this global removes the folder at program exit. If no fixture ever ran, the
// folder() call creates the empty directory first and then removes it.
struct Cleanup {
  ~Cleanup() { fs::remove_all(folder()); }
} cleanup;

std::string table_path() { return (folder() / "PRA_500").string(); }
std::string index_path() { return (folder() / "PRA_500.cdx").string(); }

// The cash book's layout, 5,000 entries of one declaration, indexed by date.
void make_table() {
  // The flag is set before the build, so the table is made at most once per process and a failed
  // build is not tried again. ready() is what reports the failure.
  static bool made = false;
  if (made) return;
  made = true;
  // close_all at the end writes the table and index out before any fixture opens them in its own
  // engine.
  table::Engine engine(table::posix_files(), clock());
  (void)engine.create_table(table_path(), {field("CPF", FieldType::kChar, 11), field("ATV_EXTER", FieldType::kChar, 1),
                                           field("DT_LC", FieldType::kDate, 8), field("DESCR", FieldType::kChar, 41),
                                           field("VALOR", FieldType::kNumeric, 14, 2),
                                           field("NROIMO", FieldType::kNumeric, 2), field("TIPOCR", FieldType::kChar, 1)});
  // This is area 15, the same number the fixture uses.
  table::WorkArea& a = engine.area(15);
  (void)a.use(table_path(), {true, false, ""});
  // Dates cycle through i % 366 days from 2008-01-01, so row 366 gets row 0's date and the date
  // index holds repeated keys. NROIMO runs 1, 2, 3 and TIPOCR is D on even rows and C on odd rows.
  for (int i = 0; i < kRows; ++i) {
    (void)a.append_blank();
    (void)a.put("CPF", Value(std::string("11144477735")));
    (void)a.put("DT_LC", Value(Date::from_ymd(2008, 1, 1).plus_days(i % 366)));
    (void)a.put("DESCR", Value("Venda de bezerros lote " + std::to_string(i)));
    (void)a.put("VALOR", Value(100.0 + i));
    (void)a.put("NROIMO", Value(double(i % 3 + 1)));
    (void)a.put("TIPOCR", Value(std::string(i % 2 ? "C" : "D")));
  }
  (void)a.index_on("DTOS(DT_LC)", index_path());
  (void)engine.close_all();
}

std::vector<Column> columns() {
  return {{.heading = "Data", .field = "DT_LC", .picture = "@D"},
          {.heading = "Descrição da Despesa ou Custeio", .field = "DESCR", .picture = "@S44"},
          {.heading = "Valor ", .field = "VALOR", .picture = "@E 999,999,999.99"},
          {.heading = "Nº Imov", .field = "NROIMO", .picture = "@Z 99"}};
}

// Esc is the only exit key, so the Esc queued after each measured key ends edit() and nothing else
// does.
Options options() {
  return {.top = 5, .left = 1, .bottom = 18, .right = 79, .enter_last = 3, .append_row = true,
          .exit_keys = {Key::plain(KeyCode::kEsc)}};
}

// What the list costs the user, from the table on disk to the screen.
struct Fixture {
  // The members are built in this order: console needs backend, and area refers to engine.
  table::Engine engine{table::posix_files(), clock()};
  terminal::HeadlessBackend backend{&clock()};
  terminal::Console console{backend, clock()};
  table::WorkArea& area = engine.area(15);

  Fixture() {
    make_table();
    open();
  }
  // The index is opened and made order 1 before go_top, so the list starts on the earliest DT_LC.
  void open() {
    (void)area.use(table_path(), {true, false, ""});
    (void)area.open_index(index_path());
    (void)area.set_order(1);
    (void)area.go_top();
  }
};

// The table must hold what the benchmark claims to measure.
bool ready(benchmark::State& state, Fixture& f) {
  // If the row count cannot be read, or is not 5,000, or the area sits at eof, the run is skipped
  // instead of timing an empty or partial list.
  auto n = f.area.reccount();
  if (n && *n == kRows && !f.area.eof()) return true;
  state.SkipWithError("the 5,000-row table could not be made or opened");
  return false;
}

// ru_maxrss is the peak for the whole process, table build included. Linux reports it in
// kilobytes.
void peak_memory(benchmark::State& state) {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  state.counters["peak_rss_kB"] = static_cast<double>(u.ru_maxrss);
}

void BM_OpenList(benchmark::State& state) {
  Fixture f;
  if (!ready(state, f)) return;
  // Every iteration closes the area and opens it again, so the time covers the open, the index,
  // the Browse construction and the first draw that edit() makes before it reads the queued Esc.
  for (auto _ : state) {
    (void)f.area.close();
    f.open();
    Browse list(f.console, f.area, columns(), options());
    f.backend.add(Key::plain(KeyCode::kEsc));
    benchmark::DoNotOptimize(list.edit());
  }
  peak_memory(state);
}
BENCHMARK(BM_OpenList)->Unit(benchmark::kMillisecond);

// One key in the running list, the screen drawn after it.
void run_key(benchmark::State& state, Key key) {
  // One Browse serves every iteration. The go_top reset runs with the timer paused, so only the
  // key, the Esc and the drawing done inside edit() are timed.
  Fixture f;
  if (!ready(state, f)) return;
  Browse list(f.console, f.area, columns(), options());
  for (auto _ : state) {
    state.PauseTiming();
    (void)f.area.go_top();
    state.ResumeTiming();
    f.backend.add(key);
    f.backend.add(Key::plain(KeyCode::kEsc));
    benchmark::DoNotOptimize(list.edit());
  }
  peak_memory(state);
}

void BM_ScrollPage(benchmark::State& state) { run_key(state, Key::plain(KeyCode::kPgDn)); }
BENCHMARK(BM_ScrollPage)->Unit(benchmark::kMillisecond);

void BM_MoveToEnd(benchmark::State& state) { run_key(state, Key::plain(KeyCode::kCtrlPgDn)); }
BENCHMARK(BM_MoveToEnd)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace runtime::browse
