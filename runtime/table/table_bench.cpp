// Speed of the work the program does most on big folders: appends in shared
// use under ADD_REC's locks, packing a large cash book, and opening the
// register with its name and status indexes rebuilt.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <random>

#include "runtime/base/clock.h"
#include "runtime/table/internal/dbf_file.h"
#include "runtime/table/net.h"
#include "runtime/table/table.h"

namespace runtime::table {
namespace {

namespace fs = std::filesystem;

FieldDesc field(const char* name, FieldType type, int len, int dec = 0) {
  FieldDesc f;
  f.name = name;
  f.type = type;
  f.length = static_cast<std::uint16_t>(len);
  f.decimals = static_cast<std::uint8_t>(dec);
  return f;
}

const fs::path& folder() {
  static const fs::path dir = [] {
    fs::path d = fs::temp_directory_path() / ("zep_table_bench_" + std::to_string(::getpid()));
    fs::create_directories(d);
    return d;
  }();
  return dir;
}

struct Cleanup {
  ~Cleanup() { fs::remove_all(folder()); }
} cleanup;

FixedClock& clock() {
  static FixedClock c(Date::from_ymd(2009, 3, 2), 36000);
  return c;
}

std::string digits(std::uint64_t v, int n) {
  std::string s(static_cast<std::size_t>(n), '0');
  for (int i = n - 1; i >= 0 && v; --i, v /= 10) s[static_cast<std::size_t>(i)] = static_cast<char>('0' + v % 10);
  return s;
}

// A cash book like ZEP509's: 1,000,000 entries of 2,000 taxpayers, every
// 17th deleted, with its index CPF+ATV_EXTER+DTOS(DT_LC).
const std::vector<FieldDesc> kCashBook = {
    field("CPF", FieldType::kChar, 11),      field("ATV_EXTER", FieldType::kChar, 1),
    field("DT_LC", FieldType::kDate, 8),     field("DESCR", FieldType::kChar, 41),
    field("VALOR", FieldType::kNumeric, 14, 2), field("NROIMO", FieldType::kNumeric, 2),
    field("TIPOCR", FieldType::kChar, 1)};
const char* const kCashKey = "CPF+ATV_EXTER+DTOS(DT_LC)";

void make_cash_book(const fs::path& dbf, const fs::path& cdx, std::uint32_t n) {
  auto t = DbfFile::create(posix_files(), dbf.string(), kCashBook, clock().today(), true);
  if (!t) throw std::runtime_error(t.status().message());
  std::mt19937 rng(509);
  const auto& f = (*t)->fields();
  const std::uint32_t len = (*t)->record_length();
  std::string batch;
  batch.reserve(std::size_t{len} * 10000);
  for (std::uint32_t i = 1; i <= n; ++i) {
    std::string rec = (*t)->blank_record();
    if (i % 17 == 0) rec[0] = '*';
    std::string cpf = digits(rng() % 2000 * 7919 + 791970, 11);
    rec.replace(f[0].offset, 11, cpf);
    rec[f[1].offset] = (rng() & 1) ? 'X' : ' ';
    if (i % 50 != 0) rec.replace(f[2].offset, 8, Date::from_ymd(2008, 1, 1).plus_days(rng() % 366).dtos());
    std::string descr = "Venda de bezerros lote " + std::to_string(i);
    rec.replace(f[3].offset, descr.size(), descr);
    rec.replace(f[4].offset, 14, format_number((rng() % 10000000) / 100.0, 14, 2));
    rec.replace(f[5].offset, 2, format_number(rng() % 5, 2, 0));
    rec[f[6].offset] = (rng() & 1) ? 'C' : 'D';
    batch += rec;
    if (i % 10000 == 0 || i == n) {
      if (Status s = (*t)->append_records(batch.data(), static_cast<std::uint32_t>(batch.size() / len), clock().today()); !s)
        throw std::runtime_error(s.message());
      batch.clear();
    }
  }
  t->reset();
  Engine engine(posix_files(), clock());
  WorkArea& a = engine.area(1);
  if (Status s = a.use(dbf.string(), OpenOptions{true, false, ""}); !s) throw std::runtime_error(s.message());
  if (auto o = a.index_on(kCashKey, cdx.string()); !o) throw std::runtime_error(o.status().message());
}

const fs::path& cash_book() {
  static const fs::path p = [] {
    fs::path dbf = folder() / "BASE509.dbf";
    make_cash_book(dbf, folder() / "BASE509.cdx", 1000000);
    return dbf;
  }();
  return p;
}

void copy_cash_book(const std::string& name) {
  cash_book();
  fs::copy_file(folder() / "BASE509.dbf", folder() / (name + ".dbf"), fs::copy_options::overwrite_existing);
  fs::copy_file(folder() / "BASE509.cdx", folder() / (name + ".cdx"), fs::copy_options::overwrite_existing);
}

class NoUi final : public WaitUi {
 public:
  void status_centered(std::string_view) override {}
  void status_from_col1(std::string_view) override {}
  void clear_status() override {}
  keys::Key wait_key(int) override { return keys::Key::plain(keys::KeyCode::kNone); }
};

// 100,000 appends in shared use with the index open, each through ADD_REC,
// its fields written and the lock released (which writes it).
void BM_SharedAppendsUnderAddRec(benchmark::State& state) {
  NoUi ui;
  for (auto _ : state) {
    state.PauseTiming();
    copy_cash_book("ZEP509");
    state.ResumeTiming();
    Engine engine(posix_files(), clock());
    engine.select(5);
    if (!NETUSE(engine, (folder() / "ZEP509").string(), false, 5)) state.SkipWithError("open");
    WorkArea& a = engine.current();
    if (a.order_count() != 1) state.SkipWithError("the index did not open with its table");
    (void)a.set_order(1);
    const Date day = Date::from_ymd(2008, 6, 1);
    for (int i = 0; i < 100000; ++i) {
      if (!ADD_REC(engine, ui, 5)) {
        state.SkipWithError("append");
        break;
      }
      (void)a.put(0, Value(digits(static_cast<std::uint64_t>(i % 3000) * 31 + 1, 11)));
      (void)a.put(2, Value(day.plus_days(i % 200)));
      (void)a.put(3, Value(std::string("Compra de racao")));
      (void)a.put(4, Value(double(i) * 1.25));
      (void)a.unlock();
    }
    (void)a.close();
  }
}
BENCHMARK(BM_SharedAppendsUnderAddRec)->Unit(benchmark::kMillisecond)->Iterations(1);

// Pack of the 1,000,000 entries (58,823 deleted), the index rebuilt.
void BM_PackWithIndexRebuilt(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    copy_cash_book("PACK509");
    Engine engine(posix_files(), clock());
    WorkArea& a = engine.area(5);
    if (Status s = a.use((folder() / "PACK509").string(), OpenOptions{true, false, ""}); !s) state.SkipWithError("open");
    state.ResumeTiming();
    if (Status s = a.pack(); !s) state.SkipWithError(s.message().c_str());
    state.PauseTiming();
    (void)a.close();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_PackWithIndexRebuilt)->Unit(benchmark::kMillisecond)->Iterations(1);

// The register of 20,000 taxpayers (record of 249 bytes like ZEP909's).
const fs::path& register_table() {
  static const fs::path p = [] {
    std::vector<FieldDesc> fields = {field("CPF", FieldType::kChar, 11), field("ATV_EXTER", FieldType::kChar, 1),
                                     field("NOMECONTR", FieldType::kChar, 47), field("IMPRE", FieldType::kChar, 1),
                                     field("ESTATUS", FieldType::kNumeric, 2)};
    static const char* const kNames[] = {"I1", "I2", "I3", "I4", "I5", "I6", "I7", "I8",
                                         "I9", "I10", "I11", "I12", "I13", "I14", "I15"};
    for (const char* n : kNames) fields.push_back(field(n, FieldType::kNumeric, 12, 2));
    fields.push_back(field("OBS", FieldType::kChar, 6));
    fs::path dbf = folder() / "ZEP909.dbf";
    auto t = DbfFile::create(posix_files(), dbf.string(), fields, clock().today(), true);
    if (!t) throw std::runtime_error(t.status().message());
    static const char* const kFirst[] = {"JOSE", "MARIA", "ANTONIO", "ana", "SEBASTIAO", "Francisco", "LUIZ"};
    std::mt19937 rng(909);
    std::string batch;
    for (int i = 1; i <= 20000; ++i) {
      std::string rec = (*t)->blank_record();
      rec.replace(1, 11, digits(static_cast<std::uint64_t>(i) * 4999 + 17, 11));
      std::string name = std::string(kFirst[rng() % 7]) + " DA SILVA " + std::to_string(rng() % 100000);
      rec.replace(13, name.size(), name);
      rec.replace(61, 2, format_number(rng() % 10, 2, 0));
      batch += rec;
    }
    if (Status s = (*t)->append_records(batch.data(), 20000, clock().today()); !s) throw std::runtime_error(s.message());
    t->reset();
    Engine engine(posix_files(), clock());
    WorkArea& a = engine.area(9);
    (void)a.use(dbf.string(), OpenOptions{true, false, ""});
    (void)a.index_on("CPF", (folder() / "ZEP909.cdx").string());
    return dbf;
  }();
  return p;
}

// As every opening of the register does: shared, its CPF index as it is,
// the name and status indexes built afresh, order 1 selected.
void BM_OpenRegisterRebuildingTwoIndexes(benchmark::State& state) {
  const std::string base = (folder() / "ZEP909").string();
  register_table();
  Engine engine(posix_files(), clock());
  for (auto _ : state) {
    WorkArea& a = engine.area(9);
    if (Status s = a.use(base, OpenOptions{false, false, ""}); !s) state.SkipWithError(s.message().c_str());
    (void)a.open_index(base + ".cdx");
    if (!a.index_on("UPPER(NOMECONTR)", base + "B.cdx")) state.SkipWithError("name index");
    if (!a.index_on("ESTATUS", base + "C.cdx")) state.SkipWithError("status index");
    (void)a.set_order(1);
    (void)a.go_top();
    state.PauseTiming();
    (void)a.close();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_OpenRegisterRebuildingTwoIndexes)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace runtime::table
