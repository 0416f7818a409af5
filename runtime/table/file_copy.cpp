#include "runtime/table/file_copy.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "runtime/base/sha256.h"

namespace runtime::table {
namespace {

constexpr std::size_t kChunk = 1 << 20;
constexpr std::size_t kFlagsOffset = 28;
constexpr std::uint8_t kStructuralCdx = 0x01;

std::uint32_t u32_at(const std::uint8_t* p) {
  return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24;
}
std::uint16_t u16_at(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }

// Reads the file in chunks, lets `edit` change the first chunk (the
// header) and hands every chunk to `sink`; checks the header's sizes.
Result<TableFileSummary> stream(Files& files, const std::string& path, bool clear_index_mark,
                                const std::function<Status(std::uint64_t, const std::uint8_t*, std::size_t)>& sink) {
  Result<std::unique_ptr<File>> in = files.open(path, OpenMode{.write = false});
  if (!in) return in.status();
  Result<std::uint64_t> size = (*in)->size();
  if (!size) return size.status();
  TableFileSummary summary;
  summary.bytes = *size;
  std::vector<std::uint8_t> buf(kChunk);
  Sha256 sum;
  for (std::uint64_t at = 0; at < *size;) {
    const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(kChunk, *size - at));
    Result<std::size_t> got = (*in)->read_at(at, buf.data(), want);
    if (!got) return got.status();
    if (*got != want) return Status::io_error(path + ": the file shrank while it was read");
    if (at == 0) {
      if (want < 32) return Status::corrupt(path + ": too short for a table header");
      summary.records = u32_at(buf.data() + 4);
      const std::uint64_t needed = std::uint64_t{u16_at(buf.data() + 8)} +
                                   std::uint64_t{summary.records} * u16_at(buf.data() + 10);
      if (needed > *size) return Status::corrupt(path + ": shorter than its header's records");
      if (clear_index_mark) buf[kFlagsOffset] &= static_cast<std::uint8_t>(~kStructuralCdx);
    }
    sum.update(buf.data(), want);
    if (sink)
      if (Status st = sink(at, buf.data(), want); !st) return st;
    at += want;
  }
  if (*size == 0) return Status::corrupt(path + ": an empty file");
  summary.sha256 = sum.hex();
  return summary;
}

}  // namespace

Result<TableFileSummary> copy_table_file(Files& files, const std::string& from, const std::string& to) {
  Result<std::unique_ptr<File>> out = files.open(to, OpenMode{.write = true, .create = true, .truncate = true});
  if (!out) return out.status();
  File& file = **out;
  Result<TableFileSummary> summary =
      stream(files, from, true, [&](std::uint64_t at, const std::uint8_t* p, std::size_t n) { return file.write_at(at, p, n); });
  if (!summary) return summary;
  if (Status st = file.sync(); !st) return st;
  return summary;
}

Result<TableFileSummary> summarise_table_file(Files& files, const std::string& path) {
  return stream(files, path, false, {});
}

}  // namespace runtime::table
