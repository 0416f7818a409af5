#pragma once
// An in-memory File for the index tests and the fuzz target. Several handles
// may share one MemDisk, as processes share a file; the MemDisk can be told to
// fail writes or to read short, to see how the index takes it. Locks are
// one-byte exclusive locks, enough for the index's update lock.

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <string>

#include "runtime/table/internal/files.h"

namespace runtime::table {

struct MemDisk {
  std::string bytes;
  std::size_t fail_writes_after = static_cast<std::size_t>(-1);  // bytes written before writes fail
  std::size_t written = 0;
  bool short_reads = false;  // every read returns one byte less
  std::map<std::uint64_t, const void*> exclusive_locks;  // offset -> holder (one-byte locks)
};

class MemFile : public File {
 public:
  MemFile(std::shared_ptr<MemDisk> disk, std::string path) : disk_(std::move(disk)), path_(std::move(path)) {}
  ~MemFile() override {
    for (auto it = disk_->exclusive_locks.begin(); it != disk_->exclusive_locks.end();) {
      it = it->second == this ? disk_->exclusive_locks.erase(it) : std::next(it);
    }
  }

  Result<std::size_t> read_at(std::uint64_t offset, void* buf, std::size_t n) override {
    const std::string& b = disk_->bytes;
    if (offset >= b.size()) return std::size_t{0};
    std::size_t got = std::min<std::size_t>(n, b.size() - offset);
    if (disk_->short_reads && got > 0) --got;
    std::memcpy(buf, b.data() + offset, got);
    return got;
  }
  Status write_at(std::uint64_t offset, const void* buf, std::size_t n) override {
    if (disk_->written + n > disk_->fail_writes_after) return Status::io_error(path_ + ": disk full");
    disk_->written += n;
    if (disk_->bytes.size() < offset + n) disk_->bytes.resize(offset + n, '\0');
    std::memcpy(disk_->bytes.data() + offset, buf, n);
    return Status::ok();
  }
  Result<std::uint64_t> size() override { return std::uint64_t{disk_->bytes.size()}; }
  Status truncate(std::uint64_t size) override {
    disk_->bytes.resize(size, '\0');
    return Status::ok();
  }
  Status sync() override { return Status::ok(); }
  Result<bool> try_lock(std::uint64_t offset, std::uint64_t, LockKind) override {
    auto [it, inserted] = disk_->exclusive_locks.emplace(offset, this);
    return inserted || it->second == this;
  }
  Status unlock(std::uint64_t offset, std::uint64_t) override {
    auto it = disk_->exclusive_locks.find(offset);
    if (it != disk_->exclusive_locks.end() && it->second == this) disk_->exclusive_locks.erase(it);
    return Status::ok();
  }
  Result<bool> try_lock_open(LockKind) override { return true; }
  const std::string& path() const override { return path_; }

 private:
  std::shared_ptr<MemDisk> disk_;
  std::string path_;
};

}  // namespace runtime::table
