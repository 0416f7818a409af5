// Bulk appends and the reading of a table this process holds (exclusive or
// under its file lock): the same bytes as record by record, what a process
// killed in the middle leaves, what other workstations see meanwhile.

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "runtime/table/internal/cdx_index.h"
#include "runtime/table/internal/mem_files.h"
#include "runtime/table/table.h"

namespace runtime::table {
namespace {

// Records of about a kilobyte, so that a bulk append writes a few times on
// its way (it writes every megabyte).
std::vector<FieldDesc> wide_fields() {
  return {{.name = "NOME", .type = FieldType::kChar, .length = 12},
          {.name = "N", .type = FieldType::kNumeric, .length = 6},
          {.name = "TEXTO", .type = FieldType::kChar, .length = 500},
          {.name = "MAIS", .type = FieldType::kChar, .length = 500}};
}

// What the n-th record appended holds (n from 1).
std::string name_of(int n) { return "R" + std::to_string(100000 - n * 7 % 5000); }

// A text field as read, without its trailing blanks.
std::string text(WorkArea& a, const char* name) {
  std::string t = std::get<std::string>(*a.get(name));
  t.erase(t.find_last_not_of(' ') + 1);
  return t;
}

Status fill(WorkArea& a, int n) {
  Status s = a.put("NOME", Value(name_of(n)));
  if (s) s = a.put("N", Value(double(n)));
  if (s) s = a.put("TEXTO", Value("texto " + std::to_string(n)));
  if (s) s = a.put("MAIS", Value(std::string(n % 3 ? "C" : "D")));
  if (s && n % 11 == 0) s = a.delete_record();
  return s;
}

// T.dbf with `first` records and its index T.cdx on NOME (kept with the table).
void make_table(Files& files, Clock& clock, int first) {
  Engine engine(files, clock);
  ASSERT_TRUE(engine.create_table("T.dbf", wide_fields()));
  WorkArea& a = engine.area(1);
  ASSERT_TRUE(a.use("T.dbf", OpenOptions{true, false, ""}));
  for (int n = 1; n <= first; ++n) {
    ASSERT_TRUE(a.append_blank());
    ASSERT_TRUE(fill(a, n));
  }
  ASSERT_TRUE(a.index_on("NOME", "T.cdx"));
  ASSERT_TRUE(a.close());
}

// Opens T (its index comes with it) as the case says and takes the file
// lock when shared.
void hold(WorkArea& a, bool exclusive) {
  ASSERT_TRUE(a.use("T.dbf", OpenOptions{exclusive, false, ""}));
  if (!exclusive) {
    ASSERT_TRUE(*a.lock_file());
  }
}

// Two workstations with T (of `first` records) open shared: a is ours.
struct TwoStations {
  explicit TwoStations(int first) {
    make_table(files, clock, first);
    EXPECT_TRUE(a.use("T.dbf", OpenOptions{false, false, ""}));
    EXPECT_TRUE(b.use("T.dbf", OpenOptions{false, false, ""}));
  }
  FixedClock clock{Date::from_ymd(2009, 3, 2), 0};
  MemFiles files;
  Engine mine{files, clock}, other{files, clock};
  WorkArea& a = mine.area(1);
  WorkArea& b = other.area(1);
};

TEST(BulkAppend, WritesTheSameBytesAsOneRecordAtATime) {
  FixedClock clock(Date::from_ymd(2009, 3, 2), 0);
  for (const bool exclusive : {true, false}) {
    SCOPED_TRACE(exclusive ? "exclusive" : "file lock");
    MemFiles one, bulk;
    make_table(one, clock, 5);
    make_table(bulk, clock, 5);
    for (MemFiles* files : {&one, &bulk}) {
      Engine engine(*files, clock);
      WorkArea& a = engine.area(1);
      hold(a, exclusive);
      if (files == &bulk) {
        ASSERT_TRUE(a.begin_bulk_append());
      }
      for (int n = 6; n <= 2600; ++n) {
        ASSERT_TRUE(a.append_blank());
        ASSERT_TRUE(fill(a, n));
        if (n == 2000) {  // going back to a record already written, and on
          ASSERT_TRUE(a.go_to(1500));
          ASSERT_TRUE(a.put("TEXTO", Value(std::string("mudado"))));
        }
      }
      ASSERT_TRUE(a.close());
    }
    EXPECT_TRUE(one.bytes("T.dbf") == bulk.bytes("T.dbf"));
    EXPECT_TRUE(one.bytes("T.cdx") == bulk.bytes("T.cdx"));
  }
}

// A bulk append is refused where the table is not this area's alone, and
// another workstation can neither append meanwhile nor see the records
// before they are written; afterwards it finds them by their keys.
TEST(BulkAppend, OtherWorkstationsSeeTheRecordsOnceWritten) {
  TwoStations s(5);
  WorkArea& a = s.a;
  WorkArea& b = s.b;
  EXPECT_EQ(a.begin_bulk_append().code(), StatusCode::kInvalid);  // no file lock
  ASSERT_TRUE(*a.lock_file());
  ASSERT_TRUE(a.begin_bulk_append());
  for (int n = 6; n <= 40; ++n) {
    ASSERT_TRUE(a.append_blank());
    ASSERT_TRUE(fill(a, n));
  }
  EXPECT_EQ(*a.reccount(), 40u);
  EXPECT_EQ(b.append_blank().code(), StatusCode::kLocked);
  EXPECT_EQ(*b.reccount(), 5u);
  ASSERT_TRUE(a.go_to(20));  // held records read back in record order
  EXPECT_EQ(std::get<double>(*a.get("N")), 20.0);
  ASSERT_TRUE(a.unlock());
  EXPECT_FALSE(a.bulk_appending());
  EXPECT_EQ(*b.reccount(), 40u);
  ASSERT_TRUE(b.set_order(1));
  for (int n : {6, 21, 40}) {
    ASSERT_TRUE(*b.seek(Value(name_of(n))));
    std::set<double> at_key;
    while (!b.eof() && text(b, "NOME") == name_of(n)) {
      at_key.insert(std::get<double>(*b.get("N")));
      ASSERT_TRUE(b.skip(1));
    }
    EXPECT_TRUE(at_key.count(n) || n % 11 == 0) << n;
  }
}

// Killed at every point of a bulk append: a shared reader (which mends
// nothing) finds the records it counts whole, and every key it meets points
// at a counted record holding that key; an exclusive open then gives every
// counted record its key.
TEST(BulkAppend, AKilledBulkAppendLeavesATableEveryEngineReads) {
  FixedClock clock(Date::from_ymd(2009, 3, 2), 0);
  MemFiles start;
  make_table(start, clock, 5);
  std::set<std::uint32_t> counts;
  for (long budget = 0;; budget += 193'000) {
    SCOPED_TRACE("killed after " + std::to_string(budget) + " bytes");
    MemFiles files;
    for (const char* name : {"T.dbf", "T.cdx"}) files.bytes(name) = start.bytes(name);
    bool finished = false;
    {
      Engine engine(files, clock);
      WorkArea& a = engine.area(1);
      ASSERT_TRUE(a.use("T.dbf", OpenOptions{true, false, ""}));
      files.write_budget = budget;
      Status s = a.begin_bulk_append();
      for (int n = 6; s && n <= 2600; ++n) {
        s = a.append_blank();
        if (s) s = fill(a, n);
      }
      if (s) s = a.end_bulk_append();
      finished = s.is_ok();
      files.write_budget = 0;  // killed: nothing more reaches the files
    }
    files.write_budget = -1;
    Engine engine(files, clock);
    engine.set_hide_deleted(false);
    WorkArea& a = engine.area(1);
    ASSERT_TRUE(a.use("T.dbf", OpenOptions{false, false, ""}));
    const std::uint32_t count = *a.reccount();
    counts.insert(count);
    for (std::uint32_t n = 1; n <= count; n += 37) {
      ASSERT_TRUE(a.go_to(n));
      ASSERT_EQ(text(a, "NOME"), name_of(static_cast<int>(n))) << "record " << n;
      ASSERT_EQ(std::get<double>(*a.get("N")), double(n));
    }
    ASSERT_TRUE(a.set_order(1));
    ASSERT_TRUE(a.go_top());
    std::set<std::uint32_t> keyed;
    while (!a.eof()) {
      ASSERT_LE(a.recno(), count);
      ASSERT_TRUE(keyed.insert(a.recno()).second) << "record " << a.recno() << " has two keys";
      ASSERT_TRUE(a.skip(1));
    }
    ASSERT_TRUE(a.close());
    ASSERT_TRUE(a.use("T.dbf", OpenOptions{true, false, ""}));  // mends the index
    ASSERT_TRUE(a.set_order(1));
    std::uint32_t in_order = 0;
    for (Status s = a.go_top(); !a.eof(); s = a.skip(1)) {
      ASSERT_TRUE(s);
      ASSERT_LE(++in_order, count);
    }
    EXPECT_EQ(in_order, count);
    if (finished) {
      EXPECT_EQ(count, 2600u);
      break;
    }
  }
  // Before the first write, after each megabyte, and the whole.
  EXPECT_GE(counts.size(), 4u);
  EXPECT_EQ(*counts.begin(), 5u);
}

// The other engine reads what a process killed in the middle of a bulk
// append left: the records written so far, each under its key.
TEST(BulkAppend, TheOtherEngineReadsWhatAKilledBulkAppendLeft) {
  const char* source = std::getenv("ZEP_SOURCE_DIR");
  const std::string xb = std::string(source ? source : ".") + "/../shared/tools/xbase/xb";
  if (!std::filesystem::exists(xb)) GTEST_SKIP() << "the other engine's xb is not in ../shared/tools/xbase";
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("zep_bulk_" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir / "out");
  const std::string table = (dir / "T.dbf").string();
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    FixedClock clock(Date::from_ymd(2009, 3, 2), 0);
    Engine engine(posix_files(), clock);
    WorkArea& a = engine.area(1);
    bool ok = engine.create_table(table, wide_fields()).is_ok() &&
              a.use(table, OpenOptions{true, false, ""}).is_ok() &&
              a.index_on("NOME", (dir / "T.cdx").string()).is_ok() && a.begin_bulk_append().is_ok();
    for (int n = 1; ok && n <= 1500; ++n) ok = a.append_blank().is_ok() && fill(a, n).is_ok();
    ::_exit(ok ? 0 : 1);  // killed: the last 400 or so records never written
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  const std::string command = xb + " dump " + table + " " + (dir / "out").string() + " " + (dir / "T.cdx").string() +
                              " >/dev/null 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0);
  auto lines = [&](const char* name) {
    std::ifstream in(dir / "out" / name);
    int n = 0;
    for (std::string line; std::getline(in, line);) n += line.empty() ? 0 : 1;
    return n;
  };
  const int records = lines("T.records.txt");
  EXPECT_GT(records, 1000);
  EXPECT_LT(records, 1500);
  EXPECT_EQ(lines("T.order.txt"), records + 1);  // its first line names the key
  std::filesystem::remove_all(dir);
}

// A disk that fills in the middle of a bulk append (here a file-size limit,
// which also stops a write part of the way): the commit fails with the
// system's reason and the file ends where its counted records do, so no
// later exclusive open counts in records nobody finished writing.
TEST(BulkAppend, AFullDiskLeavesNoRecordPastTheCount) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("zep_full_" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const std::string table = (dir / "T.dbf").string();
  FixedClock clock(Date::from_ymd(2009, 3, 2), 0);
  {
    Engine engine(posix_files(), clock);
    WorkArea& a = engine.area(1);
    ASSERT_TRUE(engine.create_table(table, wide_fields()));
    ASSERT_TRUE(a.use(table, OpenOptions{true, false, ""}));
    for (int n = 1; n <= 10; ++n) ASSERT_TRUE(a.append_blank().is_ok() && fill(a, n).is_ok());
    ASSERT_TRUE(a.close());
  }
  const std::uintmax_t before = std::filesystem::file_size(table);
  // Records written one at a time; records gathered and written together.
  for (const int batch : {1, 300}) {
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      Engine engine(posix_files(), clock);  // a refused write fails instead of ending the process
      WorkArea& a = engine.area(1);
      if (!a.use(table, OpenOptions{true, false, ""}).is_ok()) ::_exit(2);
      const rlimit limit{static_cast<rlim_t>(before + 500), static_cast<rlim_t>(before + 500)};
      if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(3);
      Status s = batch > 1 ? a.begin_bulk_append() : Status::ok();
      for (int n = 1; s && n <= std::max(batch, 5); ++n) {
        s = a.append_blank();
        if (s) s = fill(a, n);
        if (s && batch == 1) s = a.commit();
      }
      if (s) s = a.commit();
      if (s) ::_exit(4);
      ::_exit(s.message().find("[EFBIG]") != std::string::npos ? 0 : 5);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status)) << "batch " << batch;
    EXPECT_EQ(WEXITSTATUS(status), 0) << "batch " << batch;
    EXPECT_EQ(std::filesystem::file_size(table), before) << "batch " << batch;
    Engine engine(posix_files(), clock);
    WorkArea& a = engine.area(1);
    ASSERT_TRUE(a.use(table, OpenOptions{true, false, ""}));
    EXPECT_EQ(*a.reccount(), 10u) << "batch " << batch;
    ASSERT_TRUE(a.close());
  }
  std::filesystem::remove_all(dir);
}

// Reading a held table: records read ahead, index pages read without the
// read lock; whatever another workstation changed between two holds is
// read afresh, and the area's own changes are read back.
TEST(HeldReading, SeesChangesMadeBetweenHoldsAndItsOwn) {
  TwoStations s(60);
  WorkArea& a = s.a;
  WorkArea& b = s.b;
  ASSERT_TRUE(a.set_order(1));
  auto walk = [&] {  // every record in key order and in record order (a bounded walk)
    std::vector<std::string> seen;
    for (Status s = a.go_top(); s && !a.eof() && seen.size() < 500; s = a.skip(1)) seen.push_back(text(a, "NOME"));
    EXPECT_TRUE(a.set_order(0));
    for (Status s = a.go_top(); s && !a.eof() && seen.size() < 500; s = a.skip(1)) seen.push_back(text(a, "TEXTO"));
    EXPECT_TRUE(a.set_order(1));
    return seen;
  };
  ASSERT_TRUE(*a.lock_file());
  const std::vector<std::string> first = walk();
  ASSERT_TRUE(a.go_to(29));
  ASSERT_TRUE(a.go_to(30));  // one after the other: the records after 30 come with it
  ASSERT_TRUE(a.unlock());
  // Meanwhile: record 30 gets a new text and a key before all others; a
  // record is appended.
  ASSERT_TRUE(b.go_to(30));
  ASSERT_TRUE(*b.lock_record());
  ASSERT_TRUE(b.put("NOME", Value(std::string("A0"))));
  ASSERT_TRUE(b.put("TEXTO", Value(std::string("outro"))));
  ASSERT_TRUE(b.append_blank());
  ASSERT_TRUE(b.put("NOME", Value(std::string("ZZ"))));
  ASSERT_TRUE(b.unlock());
  ASSERT_TRUE(*a.lock_file());
  const std::vector<std::string> second = walk();
  ASSERT_EQ(second.size(), first.size() + 2);
  EXPECT_EQ(second.front(), "A0");
  EXPECT_EQ(second[first.size() / 2], "ZZ");  // the last key
  EXPECT_EQ(std::count(second.begin(), second.end(), "outro"), 1);
  // Its own change of a record it read ahead is read back.
  ASSERT_TRUE(a.set_order(0));
  ASSERT_TRUE(a.go_to(40));
  ASSERT_TRUE(a.put("TEXTO", Value(std::string("meu"))));
  ASSERT_TRUE(a.go_to(41));
  ASSERT_TRUE(a.go_to(40));
  EXPECT_EQ(text(a, "TEXTO"), "meu");
  ASSERT_TRUE(a.unlock());
  ASSERT_TRUE(b.go_to(40));
  EXPECT_EQ(text(b, "TEXTO"), "meu");
}

// Under its file lock no other workstation can change the table, so its
// index is read without the read lock: a writer of the index elsewhere (here
// a handle holding the index's update byte) does not hold it up.
TEST(HeldReading, TheIndexIsReadWithoutTheReadLock) {
  TwoStations s(30);
  std::unique_ptr<File> writer = s.files.open_rw("T.cdx");
  ASSERT_TRUE(*writer->try_lock(kCdxUpdateLockOffset, 1, LockKind::kExclusive));
  ASSERT_TRUE(s.a.set_order(1));
  ASSERT_TRUE(*s.a.lock_file());
  std::set<std::uint32_t> seen;
  for (Status st = s.a.go_top(); !s.a.eof() && seen.size() < 100; st = s.a.skip(1)) {
    ASSERT_TRUE(st) << st.message();
    seen.insert(s.a.recno());
  }
  EXPECT_EQ(seen.size(), 30u - 2u);  // 11 and 22 are deleted
  ASSERT_TRUE(*s.a.seek(Value(name_of(7))));
  EXPECT_EQ(s.a.recno(), 7u);
}

}  // namespace
}  // namespace runtime::table
