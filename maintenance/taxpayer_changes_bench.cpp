// Whole-taxpayer changes through the program's path, from files on disk
// (journal and syncs included): moving 1,000 taxpayers with 100,000
// cash-book entries between two folders of 10,000 taxpayers, a change of
// CPF and the deletion of 100 taxpayers with the pack in a folder of
// 1,000,000 cash-book entries. The folders are generated under /tmp.

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "maintenance/OPCRUR.h"
#include "maintenance/taxpayer_changes.h"
#include "maintenance/transfer.h"
#include "runtime/table/table.h"
#include "runtime/terminal/console.h"
#include "runtime/terminal/headless_backend.h"
#include "store/access.h"
#include "store/rows.h"
#include "store/tables.h"

namespace zep {
namespace {

namespace fs = std::filesystem;
using runtime::Status;
using runtime::Value;
using runtime::table::WorkArea;

// Formats 10,000,000 + 37·i as eleven zero-padded digits. For example, i = 5 gives "00010000185".
// No check digits are computed, and every i gives a different CPF.
std::string cpf_of(int i) {
  char text[16];
  std::snprintf(text, sizeof text, "%011d", 10'000'000 + i * 37);
  return text;
}

// Linux reports ru_maxrss in kilobytes, hence the division by 1024. The peak covers the whole
// process, so a later benchmark's counter includes earlier peaks.
double peak_rss_mb() {
  struct rusage ru {};
  getrusage(RUSAGE_SELF, &ru);
  return static_cast<double>(ru.ru_maxrss) / 1024;
}

// A headless workstation "01" whose folder settings all point at `folder`. Members are built in
// declaration order: backend needs clock, console needs both, and ctx needs all three.
struct Station {
  explicit Station(const std::string& folder) {
    ctx.folders.NUSU = "01";
    ctx.folders.LOCARQ = ctx.folders.ARQDEF = ctx.folders.LOCTRAB = folder + "/";
    ctx.folders.ROTATIVID = folder;
  }
  runtime::SystemClock clock;
  runtime::terminal::HeadlessBackend backend{&clock};
  runtime::terminal::Console console{backend, clock};
  runtime::table::Engine engine{runtime::table::posix_files(), clock};
  Context ctx{console, clock, engine};
};

// A folder of `taxpayers` (CPFs first, first + 1, ...), each with a
// register row and a main record; `entries` cash-book entries spread over
// the first `with_entries` of them. Written in record order; the indexes
// are built by the first opening.
void make_folder(const std::string& folder, int first, int taxpayers, int with_entries, int entries) {
  fs::remove_all(folder);
  fs::create_directories(folder);
  Station s(folder);
  // Creates the table, opens it exclusively in area 60, and bulk-appends `rows` blank records
  // filled by `row`. Any failure aborts, because the benchmark cannot go on without the data.
  const auto fill = [&](Table table, int rows, auto row) {
    const TableLayout& layout = layout_of(table);
    const std::string path = folder + "/" + layout.base + ".dbf";
    if (!s.engine.create_table(path, field_list(layout))) std::abort();
    WorkArea& a = s.engine.area(60);
    if (!a.use(path, {.exclusive = true, .read_only = false, .alias = {}})) std::abort();
    if (!a.begin_bulk_append()) std::abort();
    for (int i = 0; i < rows; ++i) {
      if (!a.append_blank()) std::abort();
      row(a, i);
    }
    if (!a.end_bulk_append() || !a.close()) std::abort();
  };
  const auto put = [](WorkArea& a, const char* f, const Value& v) {
    if (!a.put(f, v)) std::abort();
  };
  fill(Table::kZep909, taxpayers, [&](WorkArea& a, int i) {
    put(a, "CPF", Value{cpf_of(first + i)});
    put(a, "NOMECONTR", Value{"CONTRIBUINTE " + std::to_string(first + i)});
  });
  fill(Table::kZep109, taxpayers, [&](WorkArea& a, int i) { put(a, "CPF", Value{cpf_of(first + i)}); });
  // Entry i belongs to taxpayer first + i % with_entries. For example, 100,000 entries over 1,000
  // taxpayers gives each of them 100. VALOR cycles through 0 to 999.
  fill(Table::kZep509, entries, [&](WorkArea& a, int i) {
    put(a, "CPF", Value{cpf_of(first + i % with_entries)});
    put(a, "DESCR", Value{std::string("VENDA DE GADO")});
    put(a, "VALOR", Value{double(i % 1000)});
  });
  // The four remaining tables are created empty so that all seven exist.
  for (Table t : {Table::kZep209, Table::kZep309, Table::kZep409, Table::kZep609}) fill(t, 0, [](WorkArea&, int) {});
  for (Table t : {Table::kZep109, Table::kZep209, Table::kZep309, Table::kZep409, Table::kZep509, Table::kZep609,
                  Table::kZep909})
    if (!open_layout(s.ctx, layout_of(t), true) || !s.engine.close_all()) std::abort();
}

void BM_MoveThousandTaxpayers(benchmark::State& state) {
  const std::string a = "/tmp/zep_bench_move_a", b = "/tmp/zep_bench_move_b";
  std::vector<std::string> cpfs;
  for (int i = 0; i < 1000; ++i) cpfs.push_back(cpf_of(i));
  // Rebuilding both folders is paused, so the timing covers only the transfer and, for Arg(1), the
  // reorganisation of the destination.
  for (auto _ : state) {
    state.PauseTiming();
    // The origin holds CPFs 0 to 9,999 and the destination holds 20,000 to 29,999. Moving 0 to 999
    // therefore never meets a CPF already in the destination.
    make_folder(a, 0, 10'000, 1000, 100'000);
    make_folder(b, 20'000, 10'000, 1000, 100'000);
    Station s(a);
    state.ResumeTiming();
    // The last two arguments are move = true and overwrite = true.
    const MoveResult r = transfer_taxpayers(s.ctx, a + "/", b + "/", cpfs, true, true);
    if (!r.ok()) state.SkipWithError(r.why.message().c_str());
    if (state.range(0)) REORG(s.ctx, b, 3);  // what the command does afterwards
  }
  state.counters["peak_rss_MB"] = peak_rss_mb();
}
BENCHMARK(BM_MoveThousandTaxpayers)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

const std::string kBig = "/tmp/zep_bench_big";

void BM_ChangeCpf(benchmark::State& state) {
  make_folder(kBig, 0, 10'000, 10'000, 1'000'000);
  Station s(kBig);
  int n = 0;
  for (auto _ : state) {
    // Alternates between renaming taxpayer 5, which has 100 entries, to cpf_of(50,000) and back
    // again. 50,000 lies outside 0 to 9,999, so the new CPF is always free. Each iteration finds
    // the folder as the previous one left it.
    const CpfChangeResult r = change_cpf(s.ctx, kBig + "/", cpf_of(n % 2 ? 50'000 : 5), cpf_of(n % 2 ? 5 : 50'000));
    if (r.outcome != CpfChangeOutcome::kDone) state.SkipWithError("the CPF was not changed");
    ++n;
  }
  state.counters["peak_rss_MB"] = peak_rss_mb();
}
BENCHMARK(BM_ChangeCpf)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_DeleteHundredAndPack(benchmark::State& state) {
  std::vector<std::string> cpfs;
  // i·97 for i below 100 gives 100 distinct taxpayers, from 0 to 9,603, all inside the folder's
  // 10,000.
  for (int i = 0; i < 100; ++i) cpfs.push_back(cpf_of(i * 97));
  for (auto _ : state) {
    state.PauseTiming();
    make_folder(kBig, 0, 10'000, 10'000, 1'000'000);
    Station s(kBig);
    state.ResumeTiming();
    const MoveResult r = delete_taxpayers(s.ctx, kBig + "/", cpfs);
    if (!r.ok()) state.SkipWithError(r.why.message().c_str());
    // delete_taxpayers leaves the folder unpacked, so the REORG timed here is part of the measured
    // cost.
    REORG(s.ctx, kBig, 1);
    // Tables are closed before the next iteration rebuilds the folder.
    if (!s.engine.close_all()) state.SkipWithError("close");
  }
  state.counters["peak_rss_MB"] = peak_rss_mb();
}
BENCHMARK(BM_DeleteHundredAndPack)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace zep

BENCHMARK_MAIN();
