#pragma once
// A dBASE III memo file (.DBT): texts in 512-byte blocks. Integers are
// little-endian.
//
// BLOCK 0 (header)
//   offset size  meaning
//    0      4    next free block number (uint32): where the next text goes
//    4     12    reserved (other engines keep a block size or a name here;
//                dBASE III blocks are always 512 bytes and we ignore it)
//   16      1    0x03, the dBASE III mark (written, not required)
//   17    495    reserved, zero
// TEXTS
//   A text starts at the first byte of its block n (offset n * 512) and runs
//   over as many blocks as it needs, ended by 0x1A 0x1A. The record's memo
//   field holds n; 0 or blanks mean the record has no text. The last block
//   need not be padded to 512 bytes.
// A text is never rewritten in place unless the new one fits the blocks of the
// old; otherwise it goes to the free blocks at the end (the old ones are
// left unused, as dBASE III does, until the table is copied).

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "runtime/base/status.h"
#include "runtime/table/internal/files.h"

namespace runtime::table {

constexpr std::uint32_t kMemoBlockSize = 512;

class DbtMemo {
 public:
  static Result<std::unique_ptr<DbtMemo>> open(Files& files, const std::string& path, bool writable);
  static Result<std::unique_ptr<DbtMemo>> create(Files& files, const std::string& path);

  const std::string& path() const { return file_->path(); }
  // The text at block (without the end mark); "" for block 0. A block past
  // the end or a text without its end mark gives kCorrupt naming the file.
  Result<std::string> read(std::uint32_t block);
  // Stores text and answers its block: in the old text's blocks when it fits
  // there (old_block 0: none), else after the last. The text must not hold
  // 0x1A 0x1A. REQUIRES: the caller keeps other writers out (append lock).
  Result<std::uint32_t> write(std::string_view text, std::uint32_t old_block);

 private:
  DbtMemo() = default;
  Result<std::uint32_t> next_free();
  std::unique_ptr<File> file_;
};

}  // namespace runtime::table
