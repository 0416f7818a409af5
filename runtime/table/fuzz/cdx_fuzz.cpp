// libFuzzer target: an index file of arbitrary bytes is opened, walked both
// ways, searched, checked and changed. Any crash, hang or sanitizer report is
// a bug; Status errors are the expected answer to damage.
// Built and run by tools/fuzz_cdx.sh.

#include <cstddef>
#include <cstdint>
#include <string>

#include "runtime/table/internal/cdx_index.h"
#include "runtime/table/internal/mem_files.h"

using runtime::Status;
using runtime::table::CdxCursor;
using runtime::table::CdxIndex;
using runtime::table::KeyType;
using runtime::table::MemFiles;
using runtime::table::SeekMode;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  MemFiles disk;
  disk.bytes("FUZZ.cdx").assign(reinterpret_cast<const char*>(data), size);
  KeyType type = size > 0 && (data[size - 1] & 1) ? KeyType::kNumeric : KeyType::kCharacter;
  auto index = CdxIndex::open_raw(disk.open_rw("FUZZ.cdx"), type);
  if (!index) return 0;
  CdxIndex& ix = **index;
  const bool shared = size > 1 && (data[size - 2] & 1);
  ix.set_shared(shared);
  CdxCursor c;
  int steps = 0;
  for (Status s = ix.top(c); s && c.on_key() && steps < 100000; s = ix.next(c)) ++steps;
  steps = 0;
  for (Status s = ix.bottom(c); s && c.on_key() && steps < 100000; s = ix.prev(c)) ++steps;
  std::string key(ix.key_length(), 'A');
  (void)ix.seek(c, std::string_view(key).substr(0, 1), SeekMode::kSoft);
  (void)ix.find(c, key, 1);
  (void)ix.check();
  if (shared) {
    auto locked = ix.try_lock_for_update();
    if (!locked || !*locked) return 0;
  }
  for (std::uint32_t r = 1; r <= 40; ++r) {
    key[r % key.size()] = static_cast<char>('A' + r % 7);
    if (!ix.insert(key, r * 13)) break;
  }
  (void)ix.remove(key, 40 * 13);
  if (shared) (void)ix.unlock_after_update();
  (void)ix.check();
  // What a second handle reads back after the changes.
  auto again = CdxIndex::open_raw(disk.open_rw("FUZZ.cdx"), type);
  if (again) {
    steps = 0;
    for (Status s = (*again)->top(c); s && c.on_key() && steps < 100000; s = (*again)->next(c)) ++steps;
  }
  return 0;
}
