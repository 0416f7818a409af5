#include "runtime/table/internal/lock_scheme.h"

#include <gtest/gtest.h>

namespace runtime::table {
namespace {

bool covers(const LockRange& outer, const LockRange& inner) {
  return inner.offset >= outer.offset && inner.offset + inner.length <= outer.offset + outer.length;
}
bool overlaps(const LockRange& a, const LockRange& b) {
  return a.offset < b.offset + b.length && b.offset < a.offset + a.length;
}

TEST(LockScheme, OffsetsOfTheStructuralForm) {
  const LockGeometry g{true, 322, 551};
  EXPECT_EQ(open_mode_lock(), (LockRange{0x7FFFFFFF, 1}));
  EXPECT_EQ(append_lock(g), (LockRange{0x7FFFFFFE, 1}));
  EXPECT_EQ(record_lock(g, 1), (LockRange{0x7FFFFFFD, 1}));
  EXPECT_EQ(record_lock(g, 1000000), (LockRange{0x7FFFFFFE - 1000000, 1}));
  EXPECT_EQ(file_lock(g), (LockRange{0x77FFFFFF, 0x07FFFFFF}));
  EXPECT_EQ(index_lock(), (LockRange{0x7FFFFFFE, 1}));
}

TEST(LockScheme, OffsetsOfThePlainForm) {
  const LockGeometry g{false, 98, 21};
  EXPECT_EQ(append_lock(g), (LockRange{0x40000000, 1}));
  EXPECT_EQ(record_lock(g, 1), (LockRange{0x40000000 + 98, 1}));
  EXPECT_EQ(record_lock(g, 3), (LockRange{0x40000000 + 98 + 42, 1}));
}

TEST(LockScheme, TheFileLockCoversEveryRecordButNotAppendOrOpenMode) {
  for (bool structural : {true, false}) {
    const LockGeometry g{structural, 1000, 4000};
    const LockRange f = file_lock(g);
    for (std::uint32_t n : {1u, 2u, 77u, 100000u}) EXPECT_TRUE(covers(f, record_lock(g, n))) << n;
    EXPECT_FALSE(overlaps(f, append_lock(g)));
    EXPECT_FALSE(overlaps(f, open_mode_lock()));
    EXPECT_FALSE(overlaps(record_lock(g, 1), append_lock(g)));
    EXPECT_FALSE(overlaps(record_lock(g, 1), record_lock(g, 2)));
  }
}

}  // namespace
}  // namespace runtime::table
