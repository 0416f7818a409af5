#pragma once
// Where a table's locks live: the byte ranges every engine sharing a folder
// agrees on. Nothing is written at these offsets; they lie far past the end
// of any real table and serve only as names for the locks.
//
// OPEN MODE (every table, and every index file opened with it)
//   byte 0x7FFFFFFF  shared lock while the table is open shared,
//                    exclusive lock while it is open exclusively;
//   the whole file   the same, as a BSD flock: the open-mode lock the other
//                    dBASE engines on these folders take and look at. Both
//                    are taken, so that an exclusive open on either side
//                    refuses the other's opens, and ours refuse theirs.
//
// TABLES WITH A STRUCTURAL COMPOUND INDEX (header byte 28, bit 0x01)
//   append lock    byte 0x7FFFFFFE
//   record n       byte 0x7FFFFFFE - n                 (n is 1-based)
//   file lock      bytes 0x77FFFFFF .. 0x7FFFFFFD      (0x07FFFFFF bytes just
//                  below the append byte, so it covers every record byte)
//
// OTHER TABLES (base 0x40000000)
//   append lock    byte 0x40000000
//   record n       byte 0x40000000 + header length + (n - 1) * record length,
//                  i.e. the base plus the record's offset in the file
//   file lock      bytes 0x40000001 .. 0x7FFFFFFE      (every record byte)
//
// INDEX FILES
//   byte 0x7FFFFFFE of the index file, exclusive while a process changes the
//   index, shared while a process reads it (as the other engines do: their
//   writers change nodes before the change counter, so a reader outside the
//   lock could meet half a change). See cdx_index.h.
//
// Why open-file-description locks (F_OFD_SETLK) and not classic fcntl locks:
// classic locks belong to the process, so two work areas of one process never
// exclude each other, and closing *any* descriptor of the file silently drops
// every lock the process holds on it (opening a second copy of a table and
// closing it would free the first copy's record locks). OFD locks belong to
// the open file: each work area opens its own, locks between areas conflict
// as between workstations, and closing one area leaves the others' locks.
//
// Invariants of the engine (numbers referred to in table.cpp):
//   (1) A record is written only by an area that holds its record lock, the
//       file lock, the append lock for a new record, or the table exclusively.
//   (2) An area holds at most one kind of lock set at a time: locking a record
//       first releases the area's other record locks; the file lock and the
//       record locks are all released by unlock, by close and by the next
//       append (which then holds only the new record's lock).
//   (3) The header's record count grows only under the append lock, and the
//       record it counts is on disk before the count is written.
//   (4) Buffered record changes reach the file before any lock that covers
//       them is released, and on commit and close.
//   (5) An index file is changed only under its index lock; any pages cached
//       from it are dropped once another process may have held that lock.
//   (6) An area opened exclusively takes no record, file or append locks: the
//       open-mode locks already keep every other process out.
//   (7) A table's open-mode locks are taken on both the byte and the whole
//       file (lock_open_mode in area.h), never on one alone.

#include <cstdint>

#include "runtime/base/status.h"
#include "runtime/table/internal/files.h"

namespace runtime::table {

struct LockRange {
  std::uint64_t offset = 0;
  std::uint64_t length = 0;
  friend bool operator==(const LockRange&, const LockRange&) = default;
};

struct LockGeometry {
  bool structural = true;          // header byte 28 bit 0x01
  std::uint32_t header_length = 0;
  std::uint32_t record_length = 0;
};

constexpr std::uint64_t kOpenModeByte = 0x7FFFFFFF;
constexpr std::uint64_t kStructuralAppendByte = 0x7FFFFFFE;
constexpr std::uint64_t kStructuralFileLockLength = 0x07FFFFFF;
constexpr std::uint64_t kPlainBase = 0x40000000;
constexpr std::uint64_t kIndexLockByte = 0x7FFFFFFE;

LockRange open_mode_lock();
LockRange append_lock(const LockGeometry& g);
// REQUIRES: recno >= 1.
LockRange record_lock(const LockGeometry& g, std::uint32_t recno);
LockRange file_lock(const LockGeometry& g);
LockRange index_lock();

// Takes both open-mode locks of a table or index file (invariant 7); false,
// holding neither, when another process's open excludes this one.
Result<bool> lock_open_mode(File& file, LockKind kind);

}  // namespace runtime::table
