#pragma once
// Whole table files as plain bytes: the copies a backup makes and the
// checks it runs on them. A copy is the table file byte for byte, but for
// the header's mark of a structural compound index (byte 28, bit 0): the
// copy travels without its index files, and another engine would refuse a
// table whose marked index is missing. The engine rebuilds the index when
// the copy is next opened by this program.
//
// Only the header's first 12 bytes are read here (see internal/dbf_file.h):
//   4  4  records in the table (little-endian)
//   8  2  header length
//  10  2  record length

#include <cstdint>
#include <string>

#include "runtime/base/status.h"
#include "runtime/table/internal/files.h"

namespace runtime::table {

struct TableFileSummary {
  std::uint64_t bytes = 0;
  std::uint32_t records = 0;  // the header's count
  std::string sha256{};       // of every byte, as hex
};

// Copies `from` into the new file `to` (replacing one) and makes it
// durable; answers the summary of the bytes written. kCorrupt when `from`
// is not a table (too short for its header or its records).
Result<TableFileSummary> copy_table_file(Files& files, const std::string& from, const std::string& to);

// Reads `path` whole: its summary, kCorrupt as above.
Result<TableFileSummary> summarise_table_file(Files& files, const std::string& path);

}  // namespace runtime::table
