// libFuzzer target: any bytes as a memo file; every block number must give a
// text or a Status, never a crash or an endless read.

#include <cstddef>
#include <cstdint>
#include <string>

#include "runtime/table/internal/dbt_memo.h"
#include "runtime/table/internal/mem_files.h"

using namespace runtime::table;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  MemFiles files;
  files.bytes("F.dbt").assign(reinterpret_cast<const char*>(data), size);
  auto memo = DbtMemo::open(files, "F.dbt", true);
  if (!memo) return 0;
  const std::uint32_t blocks = static_cast<std::uint32_t>(size / kMemoBlockSize) + 2;
  for (std::uint32_t b = 0; b <= blocks && b < 64; ++b) (void)(*memo)->read(b);
  if (size > 0) {
    auto at = (*memo)->write(std::string(data[0], 'a'), data[size - 1] % 4);
    if (at) (void)(*memo)->read(*at);
  }
  return 0;
}
