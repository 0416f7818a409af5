#include "runtime/table/internal/posix_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

namespace runtime::table {
namespace {

class PosixFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() / ("zep_pf_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
    path_ = (dir_ / "T.dbf").string();
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::unique_ptr<File> open(bool create = false) {
    auto f = posix_files().open(path_, OpenMode{true, create, false});
    EXPECT_TRUE(f) << f.status().message();
    return f ? std::move(*f) : nullptr;
  }
  std::filesystem::path dir_;
  std::string path_;
};

TEST_F(PosixFilesTest, ReadsWritesAndReportsMissingFiles) {
  auto missing = posix_files().open(path_, OpenMode{});
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.status().code(), StatusCode::kNotFound);
  EXPECT_NE(missing.status().message().find("T.dbf"), std::string::npos);
  auto f = open(true);
  ASSERT_TRUE(f->write_at(10, "abc", 3));
  EXPECT_EQ(*f->size(), 13u);
  char buf[8] = {};
  EXPECT_EQ(*f->read_at(11, buf, 8), 2u);  // short at the end
  EXPECT_EQ(std::string(buf, 2), "bc");
  ASSERT_TRUE(f->truncate(4));
  EXPECT_EQ(*f->size(), 4u);
  EXPECT_TRUE(posix_files().exists(path_));
  ASSERT_TRUE(posix_files().rename(path_, path_ + "2"));
  EXPECT_FALSE(posix_files().exists(path_));
  ASSERT_TRUE(posix_files().remove(path_ + "2"));
}

TEST_F(PosixFilesTest, LocksOfTwoHandlesExcludeEachOther) {
  auto a = open(true);
  auto b = open();
  EXPECT_TRUE(*a->try_lock(0x7FFFFFFF, 1, LockKind::kShared));
  EXPECT_TRUE(*b->try_lock(0x7FFFFFFF, 1, LockKind::kShared));
  EXPECT_FALSE(*b->try_lock(0x7FFFFFFF, 1, LockKind::kExclusive));
  EXPECT_TRUE(*a->try_lock(0x7FFFFFF0, 1, LockKind::kExclusive));
  EXPECT_FALSE(*b->try_lock(0x77FFFFFF, 0x07FFFFFF, LockKind::kExclusive));
  ASSERT_TRUE(a->unlock(0x7FFFFFF0, 1));
  EXPECT_TRUE(*b->try_lock(0x77FFFFFF, 0x07FFFFFF, LockKind::kExclusive));
}

TEST_F(PosixFilesTest, ClosingAnotherHandleKeepsTheLocks) {
  // The trap of classic fcntl locks: closing any descriptor drops them all.
  auto holder = open(true);
  ASSERT_TRUE(*holder->try_lock(100, 1, LockKind::kExclusive));
  { auto other = open(); }
  auto rival = open();
  EXPECT_FALSE(*rival->try_lock(100, 1, LockKind::kExclusive));
  holder.reset();
  EXPECT_TRUE(*rival->try_lock(100, 1, LockKind::kExclusive));
}

// Shared readers look at headers through peek: it must show what another
// handle wrote at once, and a file another program cuts under the view must
// give a failed peek (the caller then reads and finds it damaged), never a
// crash.
TEST_F(PosixFilesTest, PeekFollowsOtherWritersAndSurvivesACutFile) {
  auto reader = open(true);
  auto writer = open();
  ASSERT_TRUE(writer->write_at(0, std::string(3072, 'a').data(), 3072));
  char buf[12] = {};
  ASSERT_TRUE(reader->peek(0x600, buf, 12));
  EXPECT_EQ(std::string(buf, 12), std::string(12, 'a'));
  ASSERT_TRUE(writer->write_at(0x600, "counter=0002", 12));
  ASSERT_TRUE(reader->peek(0x600, buf, 12));
  EXPECT_EQ(std::string(buf, 12), "counter=0002");
  EXPECT_FALSE(reader->peek(File::kPeekBytes - 4, buf, 12));  // outside the view

  ASSERT_TRUE(writer->truncate(100));  // the page still exists: zeros past the end
  ASSERT_TRUE(reader->peek(0x600, buf, 4));
  EXPECT_EQ(std::string(buf, 4), std::string(4, '\0'));

  ASSERT_TRUE(writer->truncate(0));  // nothing left under the view
  EXPECT_FALSE(reader->peek(0, buf, 4));
  EXPECT_FALSE(reader->peek(0, buf, 4));
  EXPECT_EQ(*reader->read_at(0, buf, 4), 0u);
}

TEST_F(PosixFilesTest, KnowsTheFileSystemOfAFolder) {
  auto magic = filesystem_magic(dir_.string());
  ASSERT_TRUE(magic) << magic.status().message();
  EXPECT_NE(*magic, 0u);
  EXPECT_FALSE(filesystem_magic((dir_ / "none" / "x").string()));
}

TEST(PosixFiles, KnowsNetworkFileSystems) {
  for (std::uint64_t m : {0x6969u, 0x517Bu, 0xFF534D42u, 0xFE534D42u, 0x01021997u, 0x65735546u})
    EXPECT_TRUE(is_network_filesystem(m)) << m;
  for (std::uint64_t m : {0xEF53u, 0x01021994u, 0x9123683Eu, 0x58465342u})  // ext4 tmpfs btrfs xfs
    EXPECT_FALSE(is_network_filesystem(m)) << m;
}

}  // namespace
}  // namespace runtime::table
