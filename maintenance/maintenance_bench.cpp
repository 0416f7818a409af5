// The export of the three text files from a working folder of 20,000
// taxpayers, and the backup and restore of a working folder of 1,000,000
// cash-book entries, from the files on disk through the program's path
// (tables opened and held as the commands hold them, every file synced, the
// backup read back and checked). The folders are generated once per run
// under /tmp.

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "maintenance/EXPORTA.h"
#include "maintenance/backup.h"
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

// The export folder has 20,000 taxpayers. The backup folder has 10,000 taxpayers sharing 1,000,000
// cash entries, 100 each.
constexpr int kExportTaxpayers = 20'000;
constexpr int kBackupTaxpayers = 10'000;
constexpr int kCashEntries = 1'000'000;

std::string cpf_of(int i) {
  char text[16];
  // The CPF is 11 digits with leading zeros. Taxpayer 0 is "00010000000" and taxpayer 3 is
  // 10,000,000 + 111, "00010000111". A step of 37 keeps all values distinct, and 20,000 taxpayers
  // reach only eight digits.
  std::snprintf(text, sizeof text, "%011d", 10'000'000 + i * 37);
  return text;
}

double peak_rss_mb() {
  struct rusage ru {};
  getrusage(RUSAGE_SELF, &ru);
  // On Linux ru_maxrss is in kilobytes, so dividing by 1024 gives megabytes. It is the whole
  // process's peak, so a later benchmark's counter can show an earlier one's peak.
  return static_cast<double>(ru.ru_maxrss) / 1024;
}

struct Station {
  explicit Station(const std::string& folder) {
    // The context uses user 01 and reads the declaration files from the folder itself. Scratch
    // tables go under folder/tmp/, which is created up front.
    ctx.folders.NUSU = "01";
    ctx.folders.LOCARQ = ctx.folders.ARQDEF = folder + "/";
    ctx.folders.ROTATIVID = folder;
    ctx.folders.LOCTRAB = folder + "/tmp/";
    fs::create_directories(ctx.folders.LOCTRAB);
  }
  // Members are built in declaration order, so the clock, backend, console and engine all exist
  // before ctx takes them.
  runtime::SystemClock clock;
  runtime::terminal::HeadlessBackend backend{&clock};
  runtime::terminal::Console console{backend, clock};
  runtime::table::Engine engine{runtime::table::posix_files(), clock};
  Context ctx{console, clock, engine};
};

// A declaration table of `rows` records in record order; its index is built
// by the first opening.
Status fill(Station& s, Table table, int rows, const std::function<Status(WorkArea&, int)>& row) {
  const TableLayout& layout = layout_of(table);
  const std::string path = s.ctx.folders.LOCARQ + layout.base + ".dbf";
  if (Status st = s.engine.create_table(path, field_list(layout)); !st) return st;
  // The new table is opened exclusively in area 60. Each row is appended blank and then filled by
  // the callback with its row number. The first failing status is returned.
  WorkArea& a = s.engine.area(60);
  if (Status st = a.use(path, {.exclusive = true, .read_only = false, .alias = {}}); !st) return st;
  if (Status st = a.begin_bulk_append(); !st) return st;
  for (int i = 0; i < rows; ++i) {
    if (Status st = a.append_blank(); !st) return st;
    if (Status st = row(a, i); !st) return st;
  }
  if (Status st = a.end_bulk_append(); !st) return st;
  return a.close();
}

Status key(WorkArea& a, int taxpayer) {
  // Every taxpayer table row gets its CPF and a blank ATV_EXTER.
  Status r = a.put("CPF", Value{cpf_of(taxpayer)});
  if (r) r = a.put("ATV_EXTER", Value{std::string(" ")});
  return r;
}

std::vector<std::string>& generated_folders() {
  // A function-local static, so the list exists before the first call to generated, whatever order
  // the folders are built in.
  static std::vector<std::string> folders;
  return folders;
}

// A working folder generated once: `fill_it` writes its tables, then every
// declaration table is opened once, which builds the index files.
std::string generated(const char* name, const std::function<Status(Station&)>& fill_it) {
  // The name carries the process id, so parallel runs use separate folders. A folder left with the
  // same name is removed first.
  const std::string dir = std::string("/tmp/zep_") + name + "_bench_" + std::to_string(::getpid());
  fs::remove_all(dir);
  fs::create_directories(dir);
  // The cleanup is registered once, on the first folder. At exit it removes every folder added by
  // then.
  if (generated_folders().empty())
    std::atexit([] {
      for (const std::string& f : generated_folders()) fs::remove_all(f);
    });
  generated_folders().push_back(dir);
  const auto start = std::chrono::steady_clock::now();
  Station s(dir);
  Status st = fill_it(s);
  // Each declaration layout is opened once after filling, which builds the index files before any
  // timed run. Opening stops at the first failure.
  for (const TableLayout* layout : declaration_layouts())
    if (st) st = open_layout(s.ctx, *layout, false).why();
  // close_all always runs. Its status replaces st only while st is still ok, so the first failure
  // is kept.
  if (Status closed = s.engine.close_all(); st) st = closed;
  if (!st) {
    // Any generation failure ends the whole run, since no benchmark can use a part-built folder.
    std::fprintf(stderr, "generating %s failed: %s\n", dir.c_str(), st.message().c_str());
    std::exit(1);
  }
  std::fprintf(stderr, "%s generated in %.1f s\n", dir.c_str(),
               std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  return dir;
}

// 20,000 taxpayers, each with a property, two assets and a debt.
const std::string& export_folder() {
  // The static is built on the first call only, although BM_ExportThreeFiles calls export_folder
  // twice.
  static const std::string path = generated("export", [](Station& s) {
    Status st = fill(s, Table::kZep909, kExportTaxpayers, [](WorkArea& a, int i) { return a.put("CPF", Value{cpf_of(i)}); });
    if (st) st = fill(s, Table::kZep209, kExportTaxpayers, [](WorkArea& a, int i) {
      Status r = key(a, i);
      if (r) r = a.put("I2_01", Value{"FAZENDA " + std::to_string(i)});
      if (r) r = a.put("I2_02", Value{i % 900 + 0.5});
      return r;
    });
    // Each taxpayer has two asset rows: row i belongs to taxpayer i / 2 and is item i % 2 + 1.
    // Rows 4 and 5 are taxpayer 2's items 1 and 2.
    if (st) st = fill(s, Table::kZep309, 2 * kExportTaxpayers, [](WorkArea& a, int i) {
      Status r = key(a, i / 2);
      if (r) r = a.put("ITEM", Value{static_cast<double>(i % 2 + 1)});
      if (r) r = a.put("I8_1", Value{std::string("TRATOR E IMPLEMENTOS AGRICOLAS")});
      if (r) r = a.put("I8_2", Value{i * 10.25});
      return r;
    });
    if (st) st = fill(s, Table::kZep409, kExportTaxpayers, [](WorkArea& a, int i) {
      Status r = key(a, i);
      if (r) r = a.put("I9_1", Value{std::string("FINANCIAMENTO DE CUSTEIO")});
      // The amounts are negative: row 10 gives −35.0.
      if (r) r = a.put("I9_2", Value{-i * 3.5});
      return r;
    });
    return st;
  });
  return path;
}

// 10,000 taxpayers sharing 1,000,000 cash-book entries.
const std::string& backup_folder() {
  static const std::string path = generated("backup", [](Station& s) {
    Status st = fill(s, Table::kZep909, kBackupTaxpayers, [](WorkArea& a, int i) { return a.put("CPF", Value{cpf_of(i)}); });
    if (st) st = fill(s, Table::kZep109, kBackupTaxpayers, key);
    if (st) st = fill(s, Table::kZep509, kCashEntries, [](WorkArea& a, int i) {
      // kCashEntries / kBackupTaxpayers is 100, so rows 0 to 99 go to taxpayer 0 and rows 100 to
      // 199 to taxpayer 1.
      Status r = key(a, i / (kCashEntries / kBackupTaxpayers));
      // The month cycles 1 to 12 and the day 1 to 28, so every date is valid: row 13 gives month
      // 2, day 14.
      if (r) r = a.put("DT_LC", Value{runtime::Date::from_ymd(2008, 1 + i % 12, 1 + i % 28)});
      if (r) r = a.put("DESCR", Value{std::string("VENDA DE GADO ") + std::to_string(i % 977)});
      if (r) r = a.put("VALOR", Value{static_cast<double>(i % 5000) + 0.25});
      // One row in three is "D": rows 0, 3, 6 and so on, where i % 3 is zero.
      if (r) r = a.put("TIPOCR", Value{std::string(i % 3 ? "C" : "D")});
      return r;
    });
    return st;
  });
  return path;
}

void BM_ExportThreeFiles(benchmark::State& state) {
  // The Station is built before the loop, so its setup is not timed. Each iteration exports all
  // three files.
  Station s(export_folder());
  for (auto _ : state)
    for (const ExportFile& f : kExportFiles)
      if (!export_table(s.ctx, f)) state.SkipWithError(f.file);
  state.counters["peak_rss_MB"] = peak_rss_mb();
  // The size is that of Bensru.txt as the last iteration left it.
  state.counters["file_bytes"] = static_cast<double>(fs::file_size(export_folder() + "/Bensru.txt"));
}
BENCHMARK(BM_ExportThreeFiles)->Unit(benchmark::kMillisecond);

void BM_Backup(benchmark::State& state) {
  Station s(backup_folder());
  const std::string media = backup_folder() + "/media";
  for (auto _ : state) {
    // Emptying the media folder is not timed, so each backup starts from an empty destination.
    state.PauseTiming();
    fs::remove_all(media);
    fs::create_directories(media);
    state.ResumeTiming();
    BackupResult r = make_backup(s.ctx, media);
    if (!r.ok()) state.SkipWithError(r.why.message().c_str());
  }
  state.counters["peak_rss_MB"] = peak_rss_mb();
}
BENCHMARK(BM_Backup)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Restore(benchmark::State& state) {
  Station s(backup_folder());
  const std::string media = backup_folder() + "/media";
  fs::remove_all(media);
  fs::create_directories(media);
  // One backup is made before the timed loop, and every iteration restores from its path.
  BackupResult made = make_backup(s.ctx, media);
  if (!made.ok()) state.SkipWithError(made.why.message().c_str());
  for (auto _ : state) {
    BackupResult r = restore_backup(s.ctx, made.path);
    if (!r.ok()) state.SkipWithError(r.why.message().c_str());
  }
  state.counters["peak_rss_MB"] = peak_rss_mb();
}
BENCHMARK(BM_Restore)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace zep
