#pragma once
// Files in memory for the tests and the fuzz targets, with faults on demand:
// reads that stop short, a disk that fills, writes that stop at a chosen
// byte (a process killed there), and byte-range and whole-file locks between
// handles that behave like open-file-description locks and flock (handles
// exclude each other, as processes do). Several handles on one path share
// its bytes.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "runtime/table/internal/files.h"

namespace runtime::table {

class MemFiles final : public Files {
 public:
  struct Lock {
    std::uint64_t offset, length;
    LockKind kind;
    int owner;
  };
  struct Data {
    std::string bytes;
    std::vector<Lock> locks;
    std::vector<Lock> open_locks;  // whole-file locks (offset and length unused)
  };

  Result<std::unique_ptr<File>> open(const std::string& path, OpenMode mode) override;
  bool exists(const std::string& path) override { return files_.count(path) != 0; }
  Status remove(const std::string& path) override;
  Status rename(const std::string& from, const std::string& to) override;

  // The bytes of a file (created empty when missing).
  std::string& bytes(const std::string& path);
  // Opens path for reading and writing, creating it when missing.
  std::unique_ptr<File> open_rw(const std::string& path);

  // Faults: reads return at most this many bytes in total from now on
  // (-1: no limit); writes fail once the file would pass this size (-1: none);
  // writes fail, writing nothing, once this many more bytes would have been
  // written in all (-1: no limit), as if the process had been killed there.
  long read_budget = -1;
  long disk_limit = -1;
  long write_budget = -1;
  int opens = 0;

 private:
  std::map<std::string, std::shared_ptr<Data>> files_;
  int next_owner_ = 1;
};

}  // namespace runtime::table
