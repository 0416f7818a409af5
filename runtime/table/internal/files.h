#pragma once
// All disk access of the table engine goes through Files and File, so tests
// can swap in a file that reads short, fills the disk or holds a lock.
//
// Locks are byte ranges, shared or exclusive, and never wait: try_lock says at
// once whether the range was taken. The POSIX implementation uses
// open-file-description locks (F_OFD_SETLK): classic fcntl locks belong to the
// process, never conflict within it, and are all dropped when *any* descriptor
// of the file is closed; OFD locks belong to the open file, so two handles in
// one process exclude each other (as two workstations do) and closing one
// handle leaves the other's locks alone.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "runtime/base/status.h"

namespace runtime::table {

enum class LockKind { kShared, kExclusive };

class File {
 public:
  virtual ~File() = default;
  // Reads up to n bytes at offset; returns how many were read (fewer at the
  // end of the file).
  virtual Result<std::size_t> read_at(std::uint64_t offset, void* buf, std::size_t n) = 0;
  // Writes all n bytes or fails (a full disk is an I/O error naming the file).
  virtual Status write_at(std::uint64_t offset, const void* buf, std::size_t n) = 0;
  virtual Result<std::uint64_t> size() = 0;
  virtual Status truncate(std::uint64_t size) = 0;
  // Makes written bytes durable (fdatasync).
  virtual Status sync() = 0;
  // Takes [offset, offset + len) at once or answers false; never waits.
  virtual Result<bool> try_lock(std::uint64_t offset, std::uint64_t len, LockKind kind) = 0;
  virtual Status unlock(std::uint64_t offset, std::uint64_t len) = 0;
  // The whole-file lock other dBASE engines hold for as long as they have a
  // table or index open (BSD flock): shared in shared use, exclusive in
  // exclusive use. Taken at once or answers false; never waits. Independent
  // of the byte ranges; held by this handle until it is closed.
  virtual Result<bool> try_lock_open(LockKind kind) = 0;
  virtual const std::string& path() const = 0;
  // Copies n bytes at offset out of a read-only view of the file's first
  // kPeekBytes, which the system keeps in step with every writer, without a
  // system call: shared readers look at headers before every operation.
  // False when the file has no such view (network file systems, where views
  // are not kept in step; test files) or the range lies outside it; the
  // caller then uses read_at. Bytes past the end of the file read as zeros.
  static constexpr std::size_t kPeekBytes = 4096;
  virtual bool peek(std::uint64_t offset, void* buf, std::size_t n) {
    (void)offset, (void)buf, (void)n;
    return false;
  }
};

struct OpenMode {
  bool write = true;      // false: read only
  bool create = false;    // create when missing
  bool truncate = false;  // empty an existing file
};

class Files {
 public:
  virtual ~Files() = default;
  virtual Result<std::unique_ptr<File>> open(const std::string& path, OpenMode mode) = 0;
  virtual bool exists(const std::string& path) = 0;
  virtual Status remove(const std::string& path) = 0;
  virtual Status rename(const std::string& from, const std::string& to) = 0;
};

// The machine's files (POSIX, OFD locks). Lives for the whole program.
Files& posix_files();

}  // namespace runtime::table
