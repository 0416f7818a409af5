#pragma once
// One order of a work area: a compound index file holding one tag, its key
// expression compiled against the table, and the index lock that guards its
// updates. The work area drives it; the index itself lives in cdx_index.
//
// Sharing: pages cached from the file are trusted only while this process
// holds the index lock or the table exclusively; otherwise each lookup starts
// from the file again (invariant (5) of lock_scheme.h).

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "runtime/base/clock.h"
#include "runtime/base/status.h"
#include "runtime/base/value.h"
#include "runtime/table/internal/dbf_file.h"
#include "runtime/table/internal/files.h"

namespace runtime::table {

class Order {
 public:
  // Opens an existing index file for the table.
  // shared: other processes may change the file (the table is not ours alone).
  static Result<std::unique_ptr<Order>> open(Files& files, const std::string& path, DbfFile& dbf,
                                             bool shared);
  // Builds path afresh from every record of dbf (deleted ones too), under the
  // index lock when shared.
  static Result<std::unique_ptr<Order>> build(Files& files, const std::string& path,
                                              std::string_view expression, DbfFile& dbf, bool shared,
                                              Clock& clock);
  ~Order();

  const std::string& path() const;
  const std::string& expression() const;
  bool numeric() const;  // numeric or date key (8-byte stored form)
  std::string key_of(std::string_view record) const;
  Result<std::string> seek_key(const Value& v) const;

  // Update bracket: takes the index lock (waiting briefly) unless exclusive.
  Status begin_update(bool exclusive, Clock& clock);
  Status end_update(bool exclusive);
  Status insert(const std::string& key, std::uint32_t recno);
  Status remove(const std::string& key, std::uint32_t recno);
  // Rebuilds from every record of dbf.
  Status rebuild(Files& files, DbfFile& dbf, bool exclusive, Clock& clock);

  // Cursor answers: a record number, 0 for none. `held`: the table is open
  // exclusively or under this process's file lock, so no other process can
  // be changing the index (it is read without the read lock).
  Result<std::uint32_t> first(bool held);
  Result<std::uint32_t> last(bool held);
  // The record after (or before) the entry (key, recno). Stepping on from
  // the entry the last answer stood on needs no descent from the root.
  Result<std::uint32_t> step(const std::string& key, std::uint32_t recno, bool forward, bool held);
  // The first entry whose key is not below key (compared on key's length).
  Result<std::uint32_t> seek(const std::string& key, bool held);
  // The quick look an exclusive open takes (it reads the index once, not
  // the table): a sound tree holding one key for each of records 1..records.
  // False, not an error, when it fails.
  Result<bool> sound(std::uint32_t records);
  // Every entry in key order, as stored (for dumps and checks).
  Result<std::vector<std::pair<std::string, std::uint32_t>>> entries();
  // Shows a stored key: text as it is, numbers and dates as numbers.
  std::string show_key(std::string_view key) const;

 private:
  Order();
  struct Rep;
  std::unique_ptr<Rep> rep_;
};

}  // namespace runtime::table
