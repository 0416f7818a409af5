// Speed of the entry pages of a busy declaration in cash-book mode: 5,000
// cash-book entries and 50 properties in the scratch tables on disk, the
// pages run through GETRURAL on the headless back-end. One iteration is a
// user's walk: page 2, a few moves in the monthly table, page 3 with the
// option changed and two fields left (each recomputes the page from the
// lists), every other page, and the end with "Sim". items_per_second counts
// keys, so its inverse is what one key costs on average.

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <deque>
#include <filesystem>

#include "common/bench_setup.h"
#include "common/context.h"
#include "common/windows.h"
#include "entry/GETRURAL.h"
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

constexpr int kEntries = 5000;
constexpr int kProperties = 50;

struct Folder {
  Folder() : path(fs::temp_directory_path() / ("zep_pages_bench_" + std::to_string(::getpid()))) {
    fs::create_directories(path);
  }
  ~Folder() { fs::remove_all(path); }
  fs::path path;
};

// A table of `number`'s layout in the folder, open exclusively in its area.
runtime::table::WorkArea& table(runtime::table::Engine& engine, const fs::path& dir, int number, const char* base) {
  const std::string path = (dir / (std::string(base) + ".dbf")).string();
  must(engine.create_table(path, field_list(*find_layout(number))), path);
  runtime::table::WorkArea& area = engine.area(number);
  must(area.use(path, {true, false, ""}), path);
  return area;
}

void fill(runtime::table::Engine& engine, const fs::path& dir) {
  runtime::table::WorkArea& properties = table(engine, dir, 12, "PRA_200");
  for (int i = 0; i < kProperties; ++i) {
    must(properties.append_blank(), "append a property");
    must(properties.put("I2_04", Value(100.0)), "write I2_04");
  }
  runtime::table::WorkArea& cash = table(engine, dir, 15, "PRA_500");
  for (int i = 0; i < kEntries; ++i) {
    must(cash.append_blank(), "append a cash-book entry");
    must(cash.put("DT_LC", Value(Date::from_ymd(2008, 1 + i % 12, 1 + i % 28))), "write DT_LC");
    must(cash.put("VALOR", Value(100.0 + i % 97)), "write VALOR");
    must(cash.put("NROIMO", Value(static_cast<double>(i % (kProperties + 1)))), "write NROIMO");
    must(cash.put("TIPOCR", Value(std::string(i % 3 == 0 ? "D" : "C"))), "write TIPOCR");
  }
  (void)table(engine, dir, 14, "PRA_400");
  // The status table page 1 looks the status up in.
  const std::string status = (dir / "STATUS.dbf").string();
  must(engine.create_table(status, field_list(*find_layout(44))), status);
  runtime::table::WorkArea& s = engine.area(44);
  must(s.use(status, {true, false, ""}), status);
  must(s.append_blank(), "append a status");
  must(s.put("COD", Value(2.0)), "write COD");
  must(s.put("DESCRICAO", Value(std::string("Normal"))), "write DESCRICAO");
  must(s.close(), "close STATUS");
}

std::vector<Key> walk() {
  const auto k = [](KeyCode c) { return Key::plain(c); };
  return {k(KeyCode::kTab),                                                     // page 2
          k(KeyCode::kDown), k(KeyCode::kDown), k(KeyCode::kRight), k(KeyCode::kUp),  // the table
          k(KeyCode::kTab),                                                     // page 3
          Key::character('N'), k(KeyCode::kEnter), k(KeyCode::kEnter), k(KeyCode::kEnter),
          k(KeyCode::kTab), k(KeyCode::kTab), k(KeyCode::kTab), k(KeyCode::kTab), k(KeyCode::kTab),  // 4 to 1
          k(KeyCode::kEsc), k(KeyCode::kEsc), Key::character('S')};  // name, property list, "Sim"
}

void BM_PagesWalkOfABusyDeclaration(benchmark::State& state) {
  Folder folder;
  runtime::FixedClock clock{Date::from_ymd(2009, 4, 30), 36000};
  runtime::terminal::HeadlessBackend backend{&clock};
  runtime::terminal::Console console{backend, clock};
  runtime::table::Engine engine{runtime::table::posix_files(), clock};
  Context ctx{console, clock, engine};
  ctx.folders.ROTADEF = folder.path.string();
  ctx.folders.ARQDEF = ctx.folders.LOCARQ = ctx.folders.LOCTRAB = folder.path.string() + "/";
  define_start_slots(ctx);
  fill(engine, folder.path);
  std::deque<Key> keys;
  // Keys are given only when the pages wait (dialogs throw type-ahead away).
  backend.on_empty([&keys](runtime::terminal::HeadlessBackend& b) {
    if (keys.empty()) return;
    b.add(keys.front());
    keys.pop_front();
  });
  const std::vector<Key> script = walk();
  PageLoopServices services{[] { return true; }, [] {}};
  for (auto _ : state) {
    keys.assign(script.begin(), script.end());
    compute::Declaration decl;
    decl.CPF = "11144477735";
    decl.SO_TOTAL = false;
    if (GETRURAL(ctx, decl, services) != EndChoice::kSave || !keys.empty())
      state.SkipWithError("the walk did not end as scripted");
    benchmark::DoNotOptimize(decl.I6_10);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(script.size()));
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  state.counters["peak_rss_MB"] = static_cast<double>(u.ru_maxrss) / 1024;
  (void)engine.close_all();
}
BENCHMARK(BM_PagesWalkOfABusyDeclaration)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zep
