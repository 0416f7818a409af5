#include "runtime/table/internal/lock_scheme.h"

#include <cassert>

namespace runtime::table {

LockRange open_mode_lock() { return {kOpenModeByte, 1}; }

LockRange append_lock(const LockGeometry& g) {
  return {g.structural ? kStructuralAppendByte : kPlainBase, 1};
}

LockRange record_lock(const LockGeometry& g, std::uint32_t recno) {
  assert(recno >= 1);
  if (g.structural) return {kStructuralAppendByte - recno, 1};
  return {kPlainBase + g.header_length + std::uint64_t{recno - 1} * g.record_length, 1};
}

LockRange file_lock(const LockGeometry& g) {
  if (g.structural)
    return {kStructuralAppendByte - kStructuralFileLockLength, kStructuralFileLockLength};
  return {kPlainBase + 1, kOpenModeByte - kPlainBase - 1};
}

LockRange index_lock() { return {kIndexLockByte, 1}; }

Result<bool> lock_open_mode(File& file, LockKind kind) {
  const LockRange om = open_mode_lock();
  Result<bool> got = file.try_lock(om.offset, om.length, kind);
  if (!got || !*got) return got;
  got = file.try_lock_open(kind);
  if (!got || !*got) (void)file.unlock(om.offset, om.length);
  return got;
}

}  // namespace runtime::table
