// The print stream and the PDF copy at the size of a large run: 1,000 pages
// of annex-like text (60 rows, normal and condensed lines, accents and box
// characters), written to and read from files on disk the way a print run
// does. Targets: the stream at 50 MB/s or more; the PDF at 1 ms a page or
// less with the process's peak memory at 64 MB or less (peak_MB).

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "printing/print_stream.h"
#include "printing/targets.h"
#include "runtime/codepage/cp860.h"

namespace zep::printing {
namespace {

constexpr int kPages = 1000;
const Pitch kPitch{"\x12", "\x0f"};

double peak_mb() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_maxrss) / 1024.0;
}

std::string folder() {
  static const std::string dir = [] {
    std::string templ = (std::filesystem::temp_directory_path() / "zep_print_bench_XXXXXX").string();
    if (::mkdtemp(templ.data()) == nullptr) std::abort();
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(folder(), ec);
    });
    return templ;
  }();
  return dir;
}

// One run's pages through a stream.
void write_pages(PrintStream& s) {
  using runtime::codepage::cp860;
  static const std::string title = cp860("DEMONSTRATIVO DA ATIVIDADE RURAL - Imóveis explorados ┌──┐");
  static const std::string line = cp860("│ 1 │ Fazenda São João       │ 123.456,78 │ 98.765,43 │ Açúcar │");
  for (int page = 0; page < kPages; ++page) {
    s.reset_position();
    s.write(0, 0, kPitch.normal);
    s.write(0, 10, title);
    s.write(1, 0, std::string(79, '-'));
    for (int row = 2; row < 60; ++row) {
      if (row % 2 == 0) {
        s.write(row, 0, kPitch.condensed);
        s.write(row, 1, line + line);
        s.write(row, 130, "X");
        s.write(row, 0, "CODIGO");
        s.write(row, 6, kPitch.normal);
      } else {
        s.write(row, 2, line);
      }
    }
    s.write(0, 0, "");
  }
}

void BM_StreamToFile(benchmark::State& state) {
  const std::string path = folder() + "/RELATOR.TXT";
  std::size_t bytes = 0;
  for (auto _ : state) {
    auto target = open_file_target(path, nullptr);
    if (!target) state.SkipWithError(target.status().message().c_str());
    PrintStream stream(**target);
    write_pages(stream);
    if (!stream.flush() || !(*target)->close()) state.SkipWithError("write failed");
    bytes += stream.count();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
  state.counters["pages"] = kPages;
}
BENCHMARK(BM_StreamToFile)->Unit(benchmark::kMillisecond);

void BM_PdfOfTheFile(benchmark::State& state) {
  // The run's file, written once through the stream; each iteration does
  // what closing a file target does: read the file back, write LISTA.pdf.
  const std::string path = folder() + "/LISTA.TXT";
  {
    auto target = open_file_target(path, nullptr);
    if (!target) std::abort();
    PrintStream stream(**target);
    write_pages(stream);
    if (!stream.flush() || !(*target)->close()) std::abort();
  }
  for (auto _ : state) {
    auto target = open_file_target(path, &kPitch, true);
    if (!target || !(*target)->close()) state.SkipWithError("PDF failed");
  }
  state.SetItemsProcessed(state.iterations() * kPages);
  // Seconds per page (1 ms is 0.001).
  state.counters["s_per_page"] = benchmark::Counter(static_cast<double>(state.iterations() * kPages),
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["peak_MB"] = peak_mb();
  state.counters["pdf_MB"] = static_cast<double>(std::filesystem::file_size(folder() + "/LISTA.pdf")) / 1e6;
}
BENCHMARK(BM_PdfOfTheFile)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace zep::printing
