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

}  // namespace runtime::table
