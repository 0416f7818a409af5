#include "runtime/table/internal/dbt_memo.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace runtime::table {
namespace {

// Longest text we accept; a larger one is a damaged pointer or file.
constexpr std::size_t kMaxText = 16u << 20;

Status corrupt(const std::string& path, const std::string& what) {
  return Status::corrupt(path + ": damaged memo file: " + what);
}

std::uint32_t get_u32(const unsigned char* p) {
  return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 |
         std::uint32_t{p[3]} << 24;
}

}  // namespace

Result<std::unique_ptr<DbtMemo>> DbtMemo::open(Files& files, const std::string& path, bool writable) {
  auto opened = files.open(path, OpenMode{writable, false, false});
  if (!opened) return opened.status();
  std::unique_ptr<DbtMemo> m(new DbtMemo());
  m->file_ = std::move(*opened);
  auto next = m->next_free();
  if (!next) return next.status();
  return m;
}

Result<std::unique_ptr<DbtMemo>> DbtMemo::create(Files& files, const std::string& path) {
  auto opened = files.open(path, OpenMode{true, true, true});
  if (!opened) return opened.status();
  std::unique_ptr<DbtMemo> m(new DbtMemo());
  m->file_ = std::move(*opened);
  unsigned char h[kMemoBlockSize] = {};
  h[0] = 1;  // block 0 is the header
  h[16] = 0x03;
  if (Status s = m->file_->write_at(0, h, sizeof h); !s) return s;
  return m;
}

Result<std::uint32_t> DbtMemo::next_free() {
  unsigned char b[4];
  auto got = file_->read_at(0, b, 4);
  if (!got) return got.status();
  if (*got < 4) return corrupt(path(), "shorter than its header");
  std::uint32_t n = get_u32(b);
  // New texts go after the last block in use whatever a damaged header says:
  // a pointer inside the file would overwrite texts, one far past its end
  // would make a huge file.
  auto size = file_->size();
  if (!size) return size.status();
  const std::uint64_t end = (*size + kMemoBlockSize - 1) / kMemoBlockSize;
  if (n == 0 || std::uint64_t{n} * kMemoBlockSize < *size || n > end) {
    if (end >= 0xFFFFFFFFu) return corrupt(path(), "too large");
    n = static_cast<std::uint32_t>(std::max<std::uint64_t>(end, 1));
  }
  return n;
}

Result<std::string> DbtMemo::read(std::uint32_t block) {
  if (block == 0) return std::string();
  auto size = file_->size();
  if (!size) return size.status();
  std::uint64_t at = std::uint64_t{block} * kMemoBlockSize;
  if (at >= *size)
    return corrupt(path(), "text at block " + std::to_string(block) + " lies past the end of the file");
  std::string text;
  char buf[kMemoBlockSize];
  while (true) {
    auto got = file_->read_at(at, buf, sizeof buf);
    if (!got) return got.status();
    if (*got == 0)
      return corrupt(path(), "text at block " + std::to_string(block) + " has no end mark");
    const std::size_t before = text.size();
    text.append(buf, *got);
    // The mark may straddle two reads: look from one byte back.
    const std::size_t from = before == 0 ? 0 : before - 1;
    const std::size_t pos = text.find("\x1A\x1A", from);
    if (pos != std::string::npos) {
      text.resize(pos);
      return text;
    }
    if (text.size() > kMaxText)
      return corrupt(path(), "text at block " + std::to_string(block) + " has no end mark");
    at += *got;
  }
}

Result<std::uint32_t> DbtMemo::write(std::string_view text, std::uint32_t old_block) {
  if (text.find("\x1A\x1A") != std::string_view::npos)
    return Status::invalid(path() + ": a memo text cannot hold the end mark");
  std::string body(text);
  body += "\x1A\x1A";
  const std::uint32_t blocks = static_cast<std::uint32_t>((body.size() + kMemoBlockSize - 1) / kMemoBlockSize);
  auto next = next_free();
  if (!next) return next.status();
  if (old_block != 0 && old_block < *next) {
    auto old = read(old_block);
    if (old) {
      const std::size_t old_blocks = (old->size() + 2 + kMemoBlockSize - 1) / kMemoBlockSize;
      if (blocks <= old_blocks) {
        if (Status s = file_->write_at(std::uint64_t{old_block} * kMemoBlockSize, body.data(), body.size()); !s)
          return s;
        return old_block;
      }
    }
  }
  const std::uint32_t at = *next;
  body.resize(std::size_t{blocks} * kMemoBlockSize, '\0');
  if (Status s = file_->write_at(std::uint64_t{at} * kMemoBlockSize, body.data(), body.size()); !s) return s;
  unsigned char b[4];
  const std::uint32_t after = at + blocks;
  for (int i = 0; i < 4; ++i) b[i] = static_cast<unsigned char>(after >> (8 * i));
  if (Status s = file_->write_at(0, b, 4); !s) return s;
  return at;
}

}  // namespace runtime::table
