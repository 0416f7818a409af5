// The cash book's index (CPF+ATV_EXTER+DTOS(DT_LC)) over 1,000,000 entries
// from a register of 20,000 taxpayers: built from the table file on disk as
// `zepdb index` builds it, then seeks and inserts.
//
// The table is written once under /tmp (its writing is not measured); the
// build runs zepdb's own command on it. Heap use of the build is counted by
// the operator new below and shown as peak_heap_MB; peak_rss_MB is the
// process's whole peak so far. The seeks and inserts work on an index built
// from the same records held in memory.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <malloc.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>
#include <random>
#include <sstream>

#include "runtime/base/clock.h"
#include "runtime/table/internal/cdx_index.h"
#include "runtime/table/internal/dbf_file.h"
#include "runtime/table/internal/posix_files.h"
#include "runtime/table/key_expr.h"
#include "runtime/table/table.h"
#include "tools/zepdb/zepdb.h"

namespace {

std::atomic<std::size_t> g_heap_now{0};
std::atomic<std::size_t> g_heap_peak{0};

// Kept out of line so that the compiler never pairs a `new` with free().
[[gnu::noinline]] void release(void* p) {
  g_heap_now -= malloc_usable_size(p);
  std::free(p);
}

void count_alloc(void* p) {
  std::size_t now = g_heap_now += malloc_usable_size(p);
  std::size_t peak = g_heap_peak.load();
  while (now > peak && !g_heap_peak.compare_exchange_weak(peak, now)) {
  }
}

}  // namespace

void* operator new(std::size_t n) {
  void* p = std::malloc(n == 0 ? 1 : n);
  if (p == nullptr) throw std::bad_alloc();
  count_alloc(p);
  return p;
}
void operator delete(void* p) noexcept {
  if (p != nullptr) release(p);
}
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }

namespace runtime::table {
namespace {

constexpr std::size_t kEntries = 1'000'000;
constexpr std::size_t kTaxpayers = 20'000;
constexpr std::size_t kRecordLength = 79;
const char* const kIndexPath = "/tmp/zep_cdx_bench.cdx";

// The cash book's fields (ZEP509).
std::vector<FieldDesc> cash_book_fields() {
  return {{"CPF", FieldType::kChar, 11, 0, 1},      {"ATV_EXTER", FieldType::kChar, 1, 0, 12},
          {"DT_LC", FieldType::kDate, 8, 0, 13},    {"DESCR", FieldType::kChar, 41, 0, 21},
          {"VALOR", FieldType::kNumeric, 14, 2, 62}, {"NROIMO", FieldType::kNumeric, 2, 0, 76},
          {"TIPOCR", FieldType::kChar, 1, 0, 78}};
}

struct CashBook {
  std::string records;  // kEntries records of kRecordLength bytes
  std::string_view record(std::size_t i) const { return {records.data() + i * kRecordLength, kRecordLength}; }
};

// Writes the cash book's records in order, `chunk` records at a time, into
// `out` (called with the records and their count).
template <typename Out>
void generate_cash_book(std::size_t chunk, Out out) {
  std::mt19937 rng(2009);
  std::vector<std::string> cpfs;
  for (std::size_t i = 0; i < kTaxpayers; ++i) {
    char cpf[16];
    std::snprintf(cpf, sizeof cpf, "%011llu", static_cast<unsigned long long>(rng() % 99999999999ULL));
    cpfs.emplace_back(cpf, 11);
  }
  const int days[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  std::string buf;
  for (std::size_t first = 0; first < kEntries; first += chunk) {
    const std::size_t n = std::min(chunk, kEntries - first);
    buf.assign(n * kRecordLength, ' ');
    for (std::size_t i = 0; i < n; ++i) {
      char* r = buf.data() + i * kRecordLength;
      std::memcpy(r + 1, cpfs[rng() % kTaxpayers].data(), 11);
      r[12] = rng() % 5 == 0 ? 'X' : ' ';
      int month = static_cast<int>(rng() % 12);
      char date[32];
      std::snprintf(date, sizeof date, "2008%02d%02d", month + 1, static_cast<int>(rng() % days[month]) + 1);
      std::memcpy(r + 13, date, 8);
      std::memcpy(r + 21, "Venda de bezerros", 17);
      std::memcpy(r + 62, "       1234.56", 14);
    }
    out(buf, n);
  }
}

const CashBook& cash_book() {
  static const CashBook book = [] {
    CashBook b;
    b.records.reserve(kEntries * kRecordLength);
    generate_cash_book(kEntries, [&](const std::string& recs, std::size_t) { b.records += recs; });
    return b;
  }();
  return book;
}

const char* const kTablePath = "/tmp/zep_cdx_bench_ZEP509.dbf";
const char* const kTableIndexPath = "/tmp/zep_cdx_bench_ZEP509.cdx";

// The cash book as a table file, written once per run, a chunk at a time.
Status write_cash_book_table() {
  static const Status written = [] {
    FixedClock clock(Date::from_ymd(2009, 3, 2), 0);
    Engine engine(posix_files(), clock);
    std::vector<FieldDesc> fields = cash_book_fields();
    for (FieldDesc& f : fields) f.offset = 0;
    if (Status s = engine.create_table(kTablePath, fields); !s) return s;
    auto dbf = DbfFile::open(posix_files(), kTablePath, true);
    if (!dbf) return dbf.status();
    Status s;
    generate_cash_book(8192, [&](const std::string& recs, std::size_t n) {
      if (s) s = (*dbf)->append_records(recs.data(), static_cast<std::uint32_t>(n), clock.today());
    });
    return s;
  }();
  return written;
}

// Just enough of a disk file for the benchmark.
class BenchFile : public File {
 public:
  explicit BenchFile(const char* path) : path_(path) { fd_ = ::open(path, O_RDWR | O_CREAT, 0644); }
  ~BenchFile() override { ::close(fd_); }
  Result<std::size_t> read_at(std::uint64_t offset, void* buf, std::size_t n) override {
    ssize_t got = ::pread(fd_, buf, n, static_cast<off_t>(offset));
    if (got < 0) return Status::io_error(path_ + ": read failed");
    return static_cast<std::size_t>(got);
  }
  Status write_at(std::uint64_t offset, const void* buf, std::size_t n) override {
    ssize_t put = ::pwrite(fd_, buf, n, static_cast<off_t>(offset));
    return put == static_cast<ssize_t>(n) ? Status::ok() : Status::io_error(path_ + ": write failed");
  }
  Result<std::uint64_t> size() override {
    struct stat st {};
    if (::fstat(fd_, &st) != 0) return Status::io_error(path_ + ": stat failed");
    return static_cast<std::uint64_t>(st.st_size);
  }
  Status truncate(std::uint64_t size) override {
    return ::ftruncate(fd_, static_cast<off_t>(size)) == 0 ? Status::ok() : Status::io_error(path_);
  }
  Status sync() override { return Status::ok(); }
  Result<bool> try_lock(std::uint64_t, std::uint64_t, LockKind) override { return true; }
  Status unlock(std::uint64_t, std::uint64_t) override { return Status::ok(); }
  Result<bool> try_lock_open(LockKind) override { return true; }
  const std::string& path() const override { return path_; }

 private:
  std::string path_;
  int fd_ = -1;
};

KeyExpr cash_book_key() {
  return std::move(KeyExpr::compile("CPF+ATV_EXTER+DTOS(DT_LC)", cash_book_fields()).value());
}

double elapsed_ms(const timeval& a, const timeval& b) {
  return double(b.tv_sec - a.tv_sec) * 1e3 + double(b.tv_usec - a.tv_usec) / 1e3;
}

Status build_index(const CashBook& book, const KeyExpr& expr) {
  BenchFile file(kIndexPath);
  CdxBuilder builder(expr);
  builder.reserve(kEntries);
  for (std::size_t i = 0; i < kEntries; ++i) builder.add_record(book.record(i), static_cast<std::uint32_t>(i + 1));
  return builder.write(file, "ZEP509");
}

// What the user runs: `zepdb index ZEP509.dbf "CPF+ATV_EXTER+DTOS(DT_LC)"
// ZEP509.cdx` on a table of 1,000,000 entries.
void BM_BuildIndex(benchmark::State& state) {
  if (Status s = write_cash_book_table(); !s) {
    state.SkipWithError(s.message().c_str());
    return;
  }
  SystemClock clock;
  std::size_t peak = 0;
  double user_ms = 0, system_ms = 0;
  for (auto _ : state) {
    std::size_t before = g_heap_now.load();
    g_heap_peak = before;
    struct rusage r0 {}, r1 {};
    getrusage(RUSAGE_SELF, &r0);
    std::istringstream in;
    std::ostringstream out, err;
    int code = tools::zepdb::run({"index", kTablePath, "CPF+ATV_EXTER+DTOS(DT_LC)", kTableIndexPath}, in, out, err,
                                 posix_files(), clock);
    getrusage(RUSAGE_SELF, &r1);
    if (code != 0) state.SkipWithError(err.str().c_str());
    peak = std::max(peak, g_heap_peak.load() - before);
    user_ms += elapsed_ms(r0.ru_utime, r1.ru_utime);
    system_ms += elapsed_ms(r0.ru_stime, r1.ru_stime);
  }
  struct rusage ru {};
  getrusage(RUSAGE_SELF, &ru);
  state.counters["peak_heap_MB"] = static_cast<double>(peak) / (1 << 20);
  state.counters["peak_rss_MB"] = static_cast<double>(ru.ru_maxrss) / 1024;
  state.counters["user_ms"] = user_ms / double(state.iterations());
  state.counters["system_ms"] = system_ms / double(state.iterations());
}
BENCHMARK(BM_BuildIndex)->Unit(benchmark::kMillisecond)->Iterations(3);

// What a declaration save pays for the quick look at the index an exclusive
// open takes (a sound tree, one key per record): opening the 1,000,000-entry
// cash book exclusively with its structural index, and closing it.
void BM_ExclusiveOpenWithIndexCheck(benchmark::State& state) {
  SystemClock clock;
  if (Status s = write_cash_book_table(); !s) {
    state.SkipWithError(s.message().c_str());
    return;
  }
  std::istringstream in;
  std::ostringstream out, err;
  if (tools::zepdb::run({"index", kTablePath, "CPF+ATV_EXTER+DTOS(DT_LC)", kTableIndexPath}, in, out, err,
                        posix_files(), clock) != 0) {
    state.SkipWithError(err.str().c_str());
    return;
  }
  Engine engine(posix_files(), clock);
  bool mended = false;
  engine.set_notice([&](const std::string&) { mended = true; });
  for (auto _ : state) {
    WorkArea& a = engine.area(1);
    Status s = a.use(kTablePath, OpenOptions{true, false, ""});
    if (s && a.order_count() != 1) s = Status::invalid("the structural index did not open");
    if (s) s = a.close();
    if (!s) state.SkipWithError(s.message().c_str());
  }
  if (mended) state.SkipWithError("the index was rebuilt");
}
BENCHMARK(BM_ExclusiveOpenWithIndexCheck)->Unit(benchmark::kMillisecond);

void exact_seeks(benchmark::State& state, bool shared) {
  const CashBook& book = cash_book();
  KeyExpr expr = cash_book_key();
  if (Status s = build_index(book, expr); !s) {
    state.SkipWithError(s.message().c_str());
    return;
  }
  // The machine's files, as the program opens them: in shared use every
  // seek first looks at the tag header for other writers' changes.
  auto file = posix_files().open(kIndexPath, OpenMode{});
  if (!file) {
    state.SkipWithError(file.status().message().c_str());
    return;
  }
  auto index = CdxIndex::open(std::move(*file), cash_book_fields());
  if (!index) {
    state.SkipWithError(index.status().message().c_str());
    return;
  }
  (*index)->set_shared(shared);
  std::mt19937 rng(7);
  std::vector<std::string> sought;
  for (int i = 0; i < 100'000; ++i) sought.push_back(expr.evaluate(book.record(rng() % kEntries)));
  std::size_t found = 0;
  for (auto _ : state) {
    CdxCursor c;
    for (const std::string& key : sought) {
      Result<bool> f = (*index)->seek(c, key, SeekMode::kExact);
      found += f.is_ok() && *f;
    }
  }
  if (found != sought.size() * state.iterations()) state.SkipWithError("a key was not found");
  state.SetItemsProcessed(static_cast<std::int64_t>(found));
}

// New entries for records 1,000,001 on, each inserted into the open index.
void BM_100kInserts(benchmark::State& state) {
  const CashBook& book = cash_book();
  KeyExpr expr = cash_book_key();
  std::mt19937 rng(11);
  std::vector<std::string> keys;
  for (int i = 0; i < 100'000; ++i) keys.push_back(expr.evaluate(book.record(rng() % kEntries)));
  double user_ms = 0, system_ms = 0;
  for (auto _ : state) {
    state.PauseTiming();
    Status built = build_index(book, expr);
    // The machine's files, as the program opens them: in shared use every
  // seek first looks at the tag header for other writers' changes.
  auto file = posix_files().open(kIndexPath, OpenMode{});
  if (!file) {
    state.SkipWithError(file.status().message().c_str());
    return;
  }
  auto index = CdxIndex::open(std::move(*file), cash_book_fields());
    if (!built || !index) {
      state.SkipWithError("index not built");
      return;
    }
    state.ResumeTiming();
    struct rusage before {}, after {};
    getrusage(RUSAGE_SELF, &before);
    for (std::size_t i = 0; i < keys.size(); ++i) {
      Status s = (*index)->insert(keys[i], static_cast<std::uint32_t>(kEntries + 1 + i));
      if (!s) state.SkipWithError(s.message().c_str());
    }
    getrusage(RUSAGE_SELF, &after);
    user_ms += elapsed_ms(before.ru_utime, after.ru_utime);
    system_ms += elapsed_ms(before.ru_stime, after.ru_stime);
  }
  state.counters["user_ms"] = user_ms / double(state.iterations());
  state.counters["system_ms"] = system_ms / double(state.iterations());
}
BENCHMARK(BM_100kInserts)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_100kExactSeeks(benchmark::State& state) { exact_seeks(state, false); }
void BM_100kExactSeeksShared(benchmark::State& state) { exact_seeks(state, true); }
BENCHMARK(BM_100kExactSeeks)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_100kExactSeeksShared)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace runtime::table
